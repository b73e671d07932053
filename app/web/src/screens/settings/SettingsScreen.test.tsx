import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, testOrganization } from '../../test/bridgeFake';
import { initialAppState, useAppStore } from '../../store/appStore';
import SettingsScreen from './SettingsScreen';

beforeEach(() => {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function open(storedTheme?: string) {
  if (storedTheme !== undefined) localStorage.setItem('bukira-theme', storedTheme);
  useAppStore.setState({ ...initialAppState(), organization: testOrganization, user: { name: 'Sari', email: 'sari@toko.id' } });
  render(<SettingsScreen />);
}

const themeSwitch = () => screen.getByRole('switch', { name: 'Mode Gelap' });
const agreement = () => [
  localStorage.getItem('bukira-theme'),
  document.documentElement.dataset.theme,
  screen.queryByText('Aktif — tema gelap') ? 'dark' : 'light',
];

describe('SettingsScreen', () => {
  it('opens without a command or a request, with its header and the appearance card', () => {
    const bridge = installFakeBridge();
    const fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
    open();
    expect(screen.getByRole('heading', { level: 1, name: 'Pengaturan' })).toBeInTheDocument();
    expect(screen.getByText('Kelola akun, organisasi, dan preferensi Anda')).toBeInTheDocument();
    expect(screen.getByText('v0.2.9')).toBeInTheDocument();
    expect(screen.getAllByRole('heading', { level: 2 }).map((heading) => heading.textContent?.trim())).toEqual([
      'Akun & Organisasi',
      'Detail Organisasi',
      'Tampilan',
      'Sinkronisasi Cloud',
      'Tim & Undangan',
      'Zona Berbahaya',
    ]);
    expect(bridge.calls).toEqual([]);
    expect(fetchMock).not.toHaveBeenCalled();
  }, 20_000);

  it('with dark stored shows the switch on at once', () => {
    open('dark');
    expect(screen.getByText('Aktif — tema gelap')).toBeInTheDocument();
    expect(themeSwitch()).toHaveAttribute('aria-checked', 'true');
    expect((themeSwitch().firstElementChild as HTMLElement).style.left).toBe('25px');
    expect(themeSwitch().style.background).toBe('var(--color-primary)');
  });

  it.each(['light', 'dark'])('from %s, two clicks return with storage, attribute and card agreeing', (start) => {
    open(start);
    const other = start === 'light' ? 'dark' : 'light';
    fireEvent.click(themeSwitch());
    expect(agreement()).toEqual([other, other, other]);
    fireEvent.click(themeSwitch());
    expect(agreement()).toEqual([start, start, start]);
  });

  it('an unknown stored theme shows as light; the first click stores light, the second dark', () => {
    open('sepia');
    expect(screen.getByText('Nonaktif — tema terang')).toBeInTheDocument();
    fireEvent.click(themeSwitch());
    expect(agreement()).toEqual(['light', 'light', 'light']);
    fireEvent.click(themeSwitch());
    expect(agreement()).toEqual(['dark', 'dark', 'dark']);
  });
});
