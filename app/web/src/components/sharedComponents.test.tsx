import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { initialAppState, useAppStore } from '../store/appStore';
import { AccountSelect } from './AccountSelect';
import { ErrorBoundary } from './ErrorBoundary';
import { OfflineBanner } from './OfflineBanner';
import { Skeleton } from './Skeleton';
import { ToastStack } from './ToastStack';

beforeEach(() => {
  localStorage.clear();
  useAppStore.setState(initialAppState());
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function Failing({ error }: { error: unknown }): never {
  throw error;
}

describe('ErrorBoundary', () => {
  it.each([
    ['an error with a message', new Error('Cannot read properties of undefined'), 'Cannot read properties of undefined'],
    ['a bare text', 'rusak', 'Kesalahan tidak diketahui'],
    ['an error with an empty message', new Error(''), 'Kesalahan tidak diketahui'],
  ])('shows %s in the failure panel and logs it', (_, error, shown) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(
      <ErrorBoundary>
        <Failing error={error} />
      </ErrorBoundary>,
    );
    expect(screen.getByText('Terjadi Kesalahan')).toBeInTheDocument();
    expect(screen.getByText(shown)).toBeInTheDocument();
    expect(log.mock.calls.some((call) => call[0] === 'App Error:')).toBe(true);
  });

  it('"Coba Lagi" draws the children again and then calls onReset', () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    let fail = true;
    const onReset = vi.fn(() => {
      fail = false;
    });
    function Screen() {
      if (fail) throw new Error('gagal');
      return <p>layar</p>;
    }
    render(
      <ErrorBoundary onReset={onReset}>
        <Screen />
      </ErrorBoundary>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Coba Lagi' }));
    expect(onReset).toHaveBeenCalledTimes(1);
    expect(screen.getByText('layar')).toBeInTheDocument();
  });
});

describe('ToastStack', () => {
  it('adds no element for an empty list', () => {
    const { container } = render(<ToastStack />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows notices oldest first, coloured by type, and removes one on click', () => {
    render(<ToastStack />);
    act(() => {
      useAppStore.getState().addToast('Tersimpan', 'success');
      useAppStore.getState().addToast('<b>bukan html</b>', 'warning');
    });
    const [first, second] = screen.getAllByRole('status');
    expect(first).toHaveTextContent('Tersimpan');
    expect(first.style.background).toBe('var(--color-secondary)');
    expect(second.textContent).toBe('<b>bukan html</b>');
    expect(second.style.background).toBe('var(--color-primary)');
    fireEvent.click(first);
    expect(useAppStore.getState().toasts.map((toast) => toast.message)).toEqual(['<b>bukan html</b>']);
  });
});

describe('OfflineBanner', () => {
  it('shows the strip only while offline', () => {
    render(<OfflineBanner />);
    expect(screen.queryByText(/Offline/)).toBeNull();
    act(() => useAppStore.getState().setOnline(false));
    expect(screen.getByText('Offline — Fitur AI dan sinkronisasi tidak tersedia')).toBeInTheDocument();
  });
});

describe('Skeleton', () => {
  it.each([
    [{}, '100%', '20px'],
    [{ width: 0, height: 0 }, '100%', '20px'],
    [{ width: '70%', height: 28 }, '70%', '28px'],
  ])('with %j is %s by %s', (props, width, height) => {
    const { container } = render(<Skeleton {...props} />);
    const block = container.firstElementChild as HTMLElement;
    expect([block.style.width, block.style.height]).toEqual([width, height]);
  });

  it('lets the caller\'s style win', () => {
    const { container } = render(<Skeleton style={{ borderRadius: 6, marginTop: 4 }} />);
    expect((container.firstElementChild as HTMLElement).style.borderRadius).toBe('6px');
  });
});

describe('AccountSelect', () => {
  it('offers "— Pilih Akun —" first and hands back the chosen id', () => {
    const onChange = vi.fn();
    render(
      <AccountSelect
        accounts={[{ id: 'a1', organization_id: 'o', code: '5-1000', name: 'Beban Gaji', account_type: 'expense', parent_id: null, is_active: true }]}
        value="a1"
        onChange={onChange}
      />,
    );
    const options = screen.getAllByRole('option').map((option) => option.textContent);
    expect(options).toEqual(['— Pilih Akun —', '5-1000 — Beban Gaji']);
    fireEvent.change(screen.getByRole('combobox'), { target: { value: '' } });
    expect(onChange).toHaveBeenCalledWith('');
  });
});
