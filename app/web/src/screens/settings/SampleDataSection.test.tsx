import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import SampleDataSection from './SampleDataSection';
import { dialogAnswering, installFakeBridge, refuse, resetStore, testOrganization } from '../../test/bridgeFake';

// The first drawing of the settings' pieces is slow on a busy machine.
vi.setConfig({ testTimeout: 20_000 });

const fetchMock = vi.fn();

beforeEach(() => {
  resetStore({ organization: testOrganization });
  fetchMock.mockReset();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  delete window.webkit;
});

const importButton = () => screen.getByRole('button', { name: 'Import Data Sampel' });
const choose = (id: string) => fireEvent.change(screen.getByRole('combobox', { name: 'Skenario' }), { target: { value: id } });

describe('sample-data section', () => {
  it('offers the three scenarios and loads the chosen one after the warning', async () => {
    const questions: Record<string, unknown>[] = [];
    const bridge = installFakeBridge({
      'plugin:dialog|message': dialogAnswering(true, questions),
      import_sample_json: () => 'Berhasil import data sampel: 9 kontak, 7 produk, 67 jurnal, 28 faktur, 13 tagihan, 38 transaksi bank.',
    });
    fetchMock.mockResolvedValue(new Response('{"meta":1}'));
    render(<SampleDataSection />);
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual([
      '— Pilih skenario —',
      '🏪 Toko Sejahtera — Perdagangan (Rp 394 jt/thn)',
      '🍜 Warung Bu Yelsa — Kuliner (Rp 333 jt/thn)',
      '💻 CV Solusi Digital — Jasa IT (Rp 409 jt/thn)',
    ]);
    expect(importButton()).toBeDisabled();
    choose('toko-perdagangan');
    fireEvent.click(importButton());

    const reply = await screen.findByText(/^Berhasil import data sampel/);
    expect(reply).toHaveStyle({ color: 'var(--color-success)' });
    expect(questions[0]).toMatchObject({
      title: 'Import Data Sampel',
      kind: 'warning',
      message:
        'Semua data transaksi yang ada akan DIHAPUS dan diganti dengan data sampel.\n\nOrganisasi dan daftar akun tetap tersimpan.\n\nLanjutkan?',
    });
    expect(fetchMock).toHaveBeenCalledWith('/sample-data/toko-perdagangan.json');
    expect(bridge.argsOf('import_sample_json')).toEqual([{ jsonContent: '{"meta":1}' }]);
    // The choice stays, and choosing the empty entry disables the button again.
    expect(importButton()).toBeEnabled();
    choose('');
    expect(importButton()).toBeDisabled();
  });

  it('changes nothing when the warning is declined', async () => {
    const bridge = installFakeBridge({ 'plugin:dialog|message': dialogAnswering(false) });
    render(<SampleDataSection />);
    choose('jasa-konsultan');
    fireEvent.click(importButton());
    fireEvent.click(screen.getByRole('button', { name: 'Hapus Data Sampel' }));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['plugin:dialog|message', 'plugin:dialog|message']);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each([
    { button: 'Hapus Data Sampel', cmd: 'remove_sample_data', title: 'Hapus Data Sampel' },
    { button: 'Reset Semua Data', cmd: 'reset_all_data', title: 'Reset Semua Data' },
  ])('$button asks first and shows a failure in the danger colour', async ({ button, cmd, title }) => {
    const questions: Record<string, unknown>[] = [];
    installFakeBridge({ 'plugin:dialog|message': dialogAnswering(true, questions), [cmd]: refuse('FOREIGN KEY constraint failed') });
    render(<SampleDataSection />);
    fireEvent.click(screen.getByRole('button', { name: button }));
    const line = await screen.findByText('Gagal: FOREIGN KEY constraint failed');
    expect(line).toHaveStyle({ color: 'var(--color-danger)' });
    expect(questions[0]).toMatchObject({ title, kind: 'warning' });
  });

  it('seeds the demo business without asking', async () => {
    installFakeBridge({ seed_sample_data: () => 'Data sampel sudah ada. Hapus dulu jika ingin seed ulang.' });
    render(<SampleDataSection />);
    fireEvent.click(screen.getByRole('button', { name: 'Buat Data Demo' }));
    expect(await screen.findByText('Data sampel sudah ada. Hapus dulu jika ingin seed ulang.')).toBeInTheDocument();
  });
});
