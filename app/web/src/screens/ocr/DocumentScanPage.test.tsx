import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import DocumentScanPage from './DocumentScanPage';
import { fileNameOf, scanMoney } from './scanRules';
import { installFakeBridge, resetStore, testOrganization, type FakeBridge } from '../../test/bridgeFake';
import { captureStartupConfig } from '../../services/config';

let token: string | null = 'tok-1';
vi.mock(import('../../services/cloudAccount'), async (importOriginal) => ({ ...(await importOriginal()), getToken: () => token }));

let bridge: FakeBridge;
let chosen: string | null;
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  token = 'tok-1';
  chosen = '/home/ani/nota.png';
  window.__BUKIRA_CONFIG__ = { cloudUrl: 'https://cloud.bukira.test', version: '0.2.9', websiteUrl: '', automation: false };
  captureStartupConfig();
  resetStore({ organization: testOrganization });
  bridge = installFakeBridge({ 'plugin:dialog|open': () => chosen, read_file_bytes: () => [1, 2, 3] });
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  delete window.webkit;
});

const pick = () => fireEvent.click(screen.getByRole('button', { name: /Pilih Gambar/ }));

describe('DocumentScanPage', () => {
  it('shows the extracted data with a table of items', async () => {
    fetchMock.mockResolvedValue(
      new Response(
        JSON.stringify({
          success: true,
          ai_available: true,
          vendor: 'Toko Sumber',
          date: '2025-03-01',
          total: 152500.6,
          items: [
            { description: 'Kertas', quantity: 0, unit_price: 50000, amount: null },
            { description: 'Tinta', quantity: null, unit_price: null, amount: 102500 },
          ],
          raw_text: null,
        }),
        { status: 200 },
      ),
    );
    render(<DocumentScanPage />);
    pick();
    expect(await screen.findByText('Hasil Ekstraksi')).toBeInTheDocument();
    expect(screen.getByText('nota.png')).toBeInTheDocument();
    expect(screen.getByText('Toko Sumber')).toBeInTheDocument();
    expect(screen.getByText('Rp 152.501')).toBeInTheDocument();
    const rows = screen.getAllByRole('row').map((row) => row.textContent);
    expect(rows).toEqual(['ItemQtyHargaJumlah', 'Kertas0Rp 50.000-', 'Tinta--Rp 102.500']);
    expect(bridge.argsOf('plugin:dialog|open')[0]).toMatchObject({
      filters: [{ name: 'Gambar', extensions: ['jpg', 'jpeg', 'png', 'webp', 'gif'] }],
      multiple: false,
    });
  });

  it('shows failures in the warning card and keeps everything when the dialog is cancelled', async () => {
    fetchMock.mockResolvedValue(new Response('{"success":false,"message":""}', { status: 200 }));
    render(<DocumentScanPage />);
    pick();
    expect(await screen.findByText('Tidak ada data yang bisa diekstrak.')).toBeInTheDocument();
    chosen = null;
    pick();
    await waitFor(() => expect(bridge.argsOf('plugin:dialog|open')).toHaveLength(2));
    expect(screen.getByText('Tidak ada data yang bisa diekstrak.')).toBeInTheDocument();
    expect(screen.getByText('nota.png')).toBeInTheDocument();

    chosen = 'C:\\Users\\ani\\nota.jpg';
    bridge.on('read_file_bytes', () => {
      throw 'Gagal baca file: Access is denied';
    });
    pick();
    expect(await screen.findByText('Gagal: Gagal baca file: Access is denied')).toBeInTheDocument();
    expect(screen.getByText('C:\\Users\\ani\\nota.jpg')).toBeInTheDocument();
  });

  it('helpers', () => {
    expect(scanMoney(null)).toBe('-');
    expect(scanMoney(1234.5)).toBe('Rp 1.235');
    expect(fileNameOf('/a/b/c.png')).toBe('c.png');
    expect(fileNameOf('c.png')).toBe('c.png');
  });
});
