import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import OnboardingWizard from './OnboardingWizard';
import { installFakeBridge, refuse, testOrganization } from '../../test/bridgeFake';

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.webkit;
});

const primary = () => screen.getByRole('button', { name: /Lanjut|Mulai Menggunakan/ });

describe('onboarding wizard', () => {
  it('walks three steps and sends the name as typed with the chosen type', async () => {
    const bridge = installFakeBridge({ create_organization: () => testOrganization });
    const onComplete = vi.fn();
    render(<OnboardingWizard onComplete={onComplete} />);

    expect(primary()).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Nama Usaha *'), { target: { value: '  ' } });
    expect(primary()).toBeEnabled();
    fireEvent.change(screen.getByLabelText('Nama Usaha *'), { target: { value: ' Toko "Maju" ' } });
    fireEvent.click(primary());

    expect(screen.getByText('Jenis Usaha Anda')).toBeInTheDocument();
    expect(screen.getAllByRole('button', { pressed: false }).map((card) => card.querySelector('strong')?.textContent)).toEqual([
      'Jasa',
      'Perdagangan',
      'Makanan & Minuman',
      'Industri Kreatif',
    ]);
    expect(primary()).toBeDisabled();
    fireEvent.click(screen.getByText('Jasa'));
    fireEvent.click(screen.getByText('Makanan & Minuman'));
    expect(screen.getByRole('button', { pressed: true })).toHaveTextContent('Makanan & Minuman');
    fireEvent.click(primary());

    expect(screen.getByText('Daftar Akun Siap!')).toBeInTheDocument();
    expect(screen.getByText('Toko "Maju"', { normalizer: (text) => text, exact: false })).toBeInTheDocument();
    expect(screen.getByText('Makanan & Minuman')).toBeInTheDocument();
    expect(screen.getByText('📁 Beban (Gaji, Sewa, Listrik, dll)')).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Kembali' }));
    fireEvent.click(screen.getByRole('button', { name: 'Kembali' }));
    expect(screen.getByLabelText('Nama Usaha *')).toHaveValue(' Toko "Maju" ');
    fireEvent.click(primary());
    expect(screen.getByRole('button', { pressed: true })).toHaveTextContent('Makanan & Minuman');
    fireEvent.click(primary());

    fireEvent.click(primary());
    await waitFor(() => expect(onComplete).toHaveBeenCalledTimes(1));
    expect(bridge.argsOf('create_organization')).toEqual([{ input: { name: ' Toko "Maju" ', business_type: 'makanan' } }]);
  });

  it('logs a failed creation and completes all the same', async () => {
    installFakeBridge({ create_organization: refuse('disk I/O error') });
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onComplete = vi.fn();
    render(<OnboardingWizard onComplete={onComplete} />);
    fireEvent.change(screen.getByLabelText('Nama Usaha *'), { target: { value: 'Bengkel' } });
    fireEvent.click(primary());
    fireEvent.click(screen.getByText('Jasa'));
    fireEvent.click(primary());
    fireEvent.click(primary());
    await waitFor(() => expect(onComplete).toHaveBeenCalledTimes(1));
    expect(log).toHaveBeenCalledWith('Failed to create organization:', 'disk I/O error');
    expect(screen.getByText('Daftar Akun Siap!')).toBeInTheDocument();
  });
});
