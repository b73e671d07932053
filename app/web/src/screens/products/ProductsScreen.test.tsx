import { describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import * as XLSX from '@e965/xlsx';
import ProductsScreen from './ProductsScreen';
import { dialogAnswering, installFakeBridge, refuse, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests } from '../../test/screenTest';
import { getSyncQueue } from '../../services/syncQueue';
import { pullApplied } from '../../test/pulled';
import type { Product } from '../../services/products';

let bridge: FakeBridge;

function product(name: string, quantity: number, extra: Partial<Product> = {}): Product {
  return {
    id: `p-${name}`,
    organization_id: 'org-1',
    name,
    sku: null,
    category: null,
    unit: 'pcs',
    average_cost: 1000,
    selling_price: 0,
    quantity_on_hand: quantity,
    is_active: true,
    ...extra,
  };
}

const summary = { total_products: 2, out_of_stock: 1, low_stock: 0, total_inventory_value: 1500000.5 };

function shop(products: Product[], handlers: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  bridge = installFakeBridge({
    list_products: () => products,
    get_product_summary: () => summary,
    ...handlers,
  });
  render(<ProductsScreen />);
}

function xlsxBytes(rows: unknown[][]): number[] {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), 'Produk');
  return Array.from(new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer));
}

const rowOf = (name: string) => screen.getByText(name).closest('tr')!;
const bodyRows = () => document.querySelectorAll('tbody tr');

const { alert } = frameScreenTests({ cloud: true });

describe('product list', () => {
  it('shows the figures, the stock labels and the money of each product', async () => {
    shop([
      product('Nol', 0),
      product('Tiga', 3, { sku: 'SKU-3', category: 'Tas', selling_price: 350000, average_cost: 1234.5678 }),
      product('Empat setengah', 4.5),
      product('Lima', 5),
      product('Minus', -2),
    ]);
    await screen.findByText('Tiga');
    expect(screen.getByText('5 produk terdaftar')).toBeInTheDocument();
    expect(screen.getByText('Rp 1.500.000,5')).toBeInTheDocument();
    const labels = ['Nol', 'Tiga', 'Empat setengah', 'Lima', 'Minus'].map((n) => within(rowOf(n)).getByText(/Habis|Rendah|Tersedia/));
    expect(labels.map((l) => l.textContent)).toEqual(['Habis', 'Rendah', 'Rendah', 'Tersedia', 'Habis']);
    expect(labels[0]).toHaveClass('badge-liability');
    expect(labels[1]).toHaveClass('badge-warning');
    expect(labels[3]).toHaveClass('badge-revenue');
    const three = within(rowOf('Tiga'));
    expect(three.getByText('SKU-3')).toBeInTheDocument();
    expect(three.getByText('Rp 1.234,57')).toBeInTheDocument();
    expect(three.getByText('Rp 350.000')).toBeInTheDocument();
    expect(within(rowOf('Nol')).getAllByText('-')).toHaveLength(3);
    expect(bridge.argsOf('list_products')).toEqual([{ organizationId: 'org-1' }]);
  });

  it('pages by 20 and goes back to page 1 when the search changes; the search reaches the SKU in any case', async () => {
    const many = Array.from({ length: 45 }, (_, i) => product(`Barang ${String(i + 1).padStart(2, '0')}`, 10));
    many[44] = { ...many[44], sku: 'KODE-XY' };
    shop(many);
    await screen.findByText('Barang 01');
    expect(screen.getByText('1-20 dari 45')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '3' }));
    expect(screen.getByText('41-45 dari 45')).toBeInTheDocument();
    expect(bodyRows()).toHaveLength(5);
    fireEvent.change(screen.getByPlaceholderText('Cari produk, SKU, atau kategori...'), { target: { value: 'barang 1' } });
    expect(screen.getByText('Barang 10')).toBeInTheDocument();
    expect(screen.queryByText(/dari/)).toBeNull();
    fireEvent.change(screen.getByPlaceholderText('Cari produk, SKU, atau kategori...'), { target: { value: 'kode-x' } });
    expect(bodyRows()).toHaveLength(1);
    expect(screen.getByText('Barang 45')).toBeInTheDocument();
    fireEvent.change(screen.getByPlaceholderText('Cari produk, SKU, atau kategori...'), { target: { value: 'tidak ada' } });
    expect(screen.getByText('Tidak ditemukan')).toBeInTheDocument();
  }, 20_000);

  it('shows names as text, never as markup, and offers to add the first product', async () => {
    shop([product('<b>Tebal</b>', 1)]);
    expect(await screen.findByText('<b>Tebal</b>')).toBeInTheDocument();
    cleanup();
    shop([]);
    expect(await screen.findByText('Belum ada produk')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /Stock Opname/ })).toBeDisabled();
  });

  it('deactivates after the question and queues the removal for the other installations, and not without it', async () => {
    const questions: Record<string, unknown>[] = [];
    shop([product('Tas Ransel', 3)], { delete_product: () => null, 'plugin:dialog|message': dialogAnswering(true, questions) });
    fireEvent.click(within(await screen.findByRole('row', { name: /Tas Ransel/ })).getByRole('button', { name: 'Hapus' }));
    await waitFor(() => expect(bridge.argsOf('delete_product')).toEqual([{ productId: 'p-Tas Ransel' }]));
    expect(questions[0]).toMatchObject({
      message: 'Hapus produk "Tas Ransel"? Produk akan dinonaktifkan.',
      title: 'Konfirmasi',
      kind: 'warning',
    });
    await waitFor(() => expect(bridge.argsOf('list_products')).toHaveLength(2));
    expect(bridge.argsOf('get_product_mutations')).toHaveLength(0);
    // The removal alone: a stock or price moved elsewhere meanwhile is never sent back.
    expect(getSyncQueue()).toMatchObject([{ entity_type: 'product', entity_id: 'p-Tas Ransel', action: 'update', data: { is_active: 0 } }]);
    expect(getSyncQueue()[0].data).toEqual({ is_active: 0 });

    bridge.on('plugin:dialog|message', dialogAnswering(false));
    fireEvent.click(within(screen.getByRole('row', { name: /Tas Ransel/ })).getByRole('button', { name: 'Hapus' }));
    await waitFor(() => expect(bridge.argsOf('plugin:dialog|message')).toHaveLength(2));
    expect(bridge.argsOf('delete_product')).toHaveLength(1);
    expect(getSyncQueue()).toHaveLength(1);
  });

  it('queues nothing when the removal is refused', async () => {
    shop([product('Tas Ransel', 3)], { delete_product: refuse('database is locked'), 'plugin:dialog|message': dialogAnswering(true) });
    fireEvent.click(within(await screen.findByRole('row', { name: /Tas Ransel/ })).getByRole('button', { name: 'Hapus' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: database is locked'));
    expect(getSyncQueue()).toEqual([]);
  });
});

describe('create and edit', () => {
  it('creates with empty texts and a zero price sent as null, queues the product with its opening and returns to the list', async () => {
    const created = product('   ', 25, { id: 'p-new', average_cost: 850000 });
    const opening = { id: 'm-1', product_id: 'p-new', quantity: 25, unit_cost: 850000, enters_average: 1, kind: 'opening', created_at: 'T' };
    const record = { ...created, stock_movements: [opening] };
    shop([], {
      create_product: () => created,
      get_product_sync_payload: () => ({ entity_type: 'product', entity_id: 'p-new', action: 'create', data: record, timestamp: 'T' }),
    });
    fireEvent.click((await screen.findAllByRole('button', { name: '+ Tambah Produk' }))[0]);
    const save = screen.getByRole('button', { name: 'Simpan' });
    expect(save).toBeDisabled();
    fireEvent.change(screen.getByPlaceholderText('Nama produk'), { target: { value: '   ' } });
    fireEvent.change(screen.getByLabelText('Harga Beli (Rp)'), { target: { value: '850.000' } });
    fireEvent.change(screen.getByLabelText('Stok Awal'), { target: { value: '25' } });
    fireEvent.change(screen.getByLabelText('Satuan'), { target: { value: 'pasang' } });
    expect(save).toBeEnabled();
    fireEvent.click(save);
    await screen.findByText('Produk & Inventaris');
    expect(bridge.argsOf('create_product')).toEqual([
      {
        input: {
          organization_id: 'org-1',
          name: '   ',
          sku: null,
          category: null,
          unit: 'pasang',
          initial_cost: 850000,
          selling_price: null,
          initial_quantity: 25,
        },
      },
    ]);
    expect(bridge.argsOf('get_product_sync_payload')).toEqual([{ productId: 'p-new' }]);
    expect(getSyncQueue()).toMatchObject([{ entity_type: 'product', entity_id: 'p-new', action: 'create', data: record }]);
    await waitFor(() => expect(bridge.argsOf('list_products')).toHaveLength(2));
    fireEvent.click(screen.getAllByRole('button', { name: '+ Tambah Produk' })[0]);
    expect(screen.getByPlaceholderText('Nama produk')).toHaveValue('');
    expect(screen.getByLabelText('Satuan')).toHaveValue('pcs');
  });

  it('edits: empty SKU left out of the input but null in the queue, a price of 0 queued as 0, nothing else queued', async () => {
    const listed = product('Kaos', 10, { sku: 'SKU-2', category: 'Pakaian', selling_price: 350000, average_cost: 150000 });
    shop([listed], { update_product: () => null });
    fireEvent.click(within(await screen.findByRole('row', { name: /Kaos/ })).getByRole('button', { name: 'Edit' }));
    expect(screen.getByText('Edit Produk')).toBeInTheDocument();
    expect(screen.queryByLabelText('Harga Beli (Rp)')).toBeNull();
    expect(screen.getByLabelText('Harga Jual (Rp)')).toHaveValue('350.000');
    fireEvent.change(screen.getByPlaceholderText('SKU-001'), { target: { value: '' } });
    fireEvent.change(screen.getByLabelText('Harga Jual (Rp)'), { target: { value: '' } });
    fireEvent.change(screen.getByPlaceholderText('Nama produk'), { target: { value: 'Kaos Polo' } });
    fireEvent.click(screen.getByRole('button', { name: 'Perbarui' }));
    await screen.findByText('Produk & Inventaris');
    expect(bridge.argsOf('update_product')).toEqual([{ input: { id: 'p-Kaos', name: 'Kaos Polo', unit: 'pcs', category: 'Pakaian' } }]);
    expect(getSyncQueue()).toMatchObject([
      {
        entity_type: 'product',
        entity_id: 'p-Kaos',
        action: 'update',
      },
    ]);
    // Only what the edit changed: a stock or cost moved elsewhere meanwhile is never sent back.
    expect(getSyncQueue()[0].data).toEqual({ name: 'Kaos Polo', sku: null, selling_price: 0 });
  });

  it('sends a price with a fraction back as it was listed when an edit leaves it alone', async () => {
    shop([product('Beras', 10, { unit: 'kg', selling_price: 12500.5 })], { update_product: () => null });
    fireEvent.click(within(await screen.findByRole('row', { name: /Beras/ })).getByRole('button', { name: 'Edit' }));
    expect(screen.getByLabelText('Harga Jual (Rp)')).toHaveValue('12.500,5');
    fireEvent.change(screen.getByPlaceholderText('Nama produk'), { target: { value: 'Beras Pulen' } });
    fireEvent.click(screen.getByRole('button', { name: 'Perbarui' }));
    await screen.findByText('Produk & Inventaris');
    expect(bridge.argsOf('update_product')).toEqual([{ input: { id: 'p-Beras', name: 'Beras Pulen', unit: 'kg', selling_price: 12500.5 } }]);
    expect(getSyncQueue().map((r) => r.data)).toEqual([{ name: 'Beras Pulen' }]);
  });

  it('keeps the form and says why when the back end refuses', async () => {
    shop([], { create_product: refuse('FOREIGN KEY constraint failed') });
    fireEvent.click((await screen.findAllByRole('button', { name: '+ Tambah Produk' }))[0]);
    fireEvent.change(screen.getByPlaceholderText('Nama produk'), { target: { value: 'Gula' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: FOREIGN KEY constraint failed'));
    expect(screen.getByPlaceholderText('Nama produk')).toHaveValue('Gula');
    expect(getSyncQueue()).toEqual([]);
  });
});

// 50.000 over 3 units: the average cost showed "Rp 16.666,667".
describe('average cost', () => {
  const figure = (label: string) => screen.getByText(label).nextSibling;

  it('shows at most two decimals in the list and the detail, and the stock value from the cost as stored', async () => {
    shop([product('Kopi', 3, { average_cost: 50000 / 3, selling_price: 20000 })], { get_product_mutations: () => [] });
    const row = within(await screen.findByText('Kopi').then((name) => name.closest('tr')!));
    expect(row.getByText('Rp 16.666,67')).toBeInTheDocument();
    fireEvent.click(screen.getByText('Kopi'));
    expect(await screen.findByText('Harga Beli Rata-rata')).toBeInTheDocument();
    expect(figure('Harga Beli Rata-rata')).toHaveTextContent(/^Rp 16\.666,67$/);
    // 3 × 16.666,666…, not 3 × 16.666,67.
    expect(figure('Nilai Persediaan')).toHaveTextContent(/^Rp 50\.000$/);
  });
});

// A purchase another installation made showed only once the screen was left.
describe('a pull while the screen is open', () => {
  function books() {
    const state = {
      products: [product('Kopi', 10, { average_cost: 15000 })],
      movements: [{ date: '2025-03-01', description: 'Stok awal', quantity_change: 10, source_type: 'purchase' }],
    };
    shop([], {
      list_products: () => state.products,
      get_product_mutations: () => state.movements,
    });
    return () => {
      state.products = [product('Kopi', 15, { average_cost: 50000 / 3 })];
      state.movements = [{ date: '2025-03-10', description: 'Pembelian BILL-0001', quantity_change: 5, source_type: 'purchase' }, ...state.movements];
    };
  }

  it('shows the new stock and average cost in the list', async () => {
    const arrive = books();
    const row = () => within(screen.getByText('Kopi').closest('tr')!);
    expect(await screen.findByText('Rp 15.000')).toBeInTheDocument();
    arrive();
    pullApplied();
    expect(await row().findByText('Rp 16.666,67')).toBeInTheDocument();
    expect(row().getByText('15')).toBeInTheDocument();
  });

  it('shows the new figures and movement in the open detail', async () => {
    const arrive = books();
    fireEvent.click(await screen.findByText('Kopi'));
    expect(await screen.findByText('Stok awal')).toBeInTheDocument();
    arrive();
    pullApplied();
    expect(await screen.findByText('Pembelian BILL-0001')).toBeInTheDocument();
    expect(screen.getByText('Harga Beli Rata-rata').nextSibling).toHaveTextContent('Rp 16.666,67');
    expect(screen.getByText('15 pcs')).toBeInTheDocument();
  });
});

describe('detail', () => {
  it('shows the figures and the movement history', async () => {
    shop([product('Beras', 2.5, { average_cost: 1000.5, selling_price: 12000, unit: 'kg' })], {
      get_product_mutations: () => [
        { date: '2025-03-10', description: 'Faktur INV-0001', quantity_change: -2, source_type: 'sale' },
        { date: '2025-03-01', description: 'Pembelian B-1', quantity_change: 4.5, source_type: 'purchase' },
      ],
    });
    fireEvent.click(await screen.findByText('Beras'));
    expect(await screen.findByText('SKU: - · kg · Kategori: -')).toBeInTheDocument();
    expect(screen.getByText('2.5 kg')).toBeInTheDocument();
    expect(screen.getByText('Rp 2.501,25')).toBeInTheDocument();
    expect(within(screen.getByText('Faktur INV-0001').closest('tr')!).getByText('Keluar')).toHaveClass('badge-liability');
    const purchase = within(screen.getByText('Pembelian B-1').closest('tr')!);
    expect(purchase.getByText('Masuk')).toHaveClass('badge-asset');
    expect(purchase.getByText('+4.5')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '← Kembali' }));
    expect(await screen.findByText('Produk & Inventaris')).toBeInTheDocument();
  });
});

describe('stock count', () => {
  it('sends every row, a cleared count as 0, and shows the result', async () => {
    shop([product('Gula', 10), product('Teh', 4.5)], {
      stock_opname: () => ({ adjusted: 2, unchanged: 0, journal_entry_id: 'je-1' }),
    });
    await screen.findByText('Gula');
    fireEvent.click(screen.getByRole('button', { name: /Stock Opname/ }));
    const gula = screen.getByLabelText('Stok fisik Gula');
    expect(gula).toHaveValue('10');
    expect(screen.getByLabelText('Stok fisik Teh')).toHaveValue('4,5');
    expect(within(rowOf('Teh')).getByText('-')).toBeInTheDocument();
    fireEvent.change(gula, { target: { value: '' } });
    expect(within(rowOf('Gula')).getByText('-10')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Stok fisik Teh'), { target: { value: '4' } });
    expect(within(rowOf('Teh')).getByText('-0,5')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Stok fisik Teh'), { target: { value: '5,5' } });
    expect(within(rowOf('Teh')).getByText('+1')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Opname' }));
    expect(await screen.findByText('Hasil Stock Opname')).toBeInTheDocument();
    expect(bridge.argsOf('stock_opname')).toEqual([
      {
        input: {
          organization_id: 'org-1',
          items: [
            { product_id: 'p-Gula', physical_count: 0 },
            { product_id: 'p-Teh', physical_count: 5.5 },
          ],
        },
      },
    ]);
    expect(screen.getByText('Jurnal penyesuaian telah dibuat.')).toBeInTheDocument();
    expect(screen.getByText(/Tidak berubah: 0 produk/)).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Kembali ke Produk' }));
    expect(await screen.findByText('Produk & Inventaris')).toBeInTheDocument();
  });

  it("starts every count at the books' figure, a stock of nothing or below it included", async () => {
    shop([product('Gula', 0), product('Kopi', -2), product('Teh', 1234.5)]);
    await screen.findByText('Gula');
    fireEvent.click(screen.getByRole('button', { name: /Stock Opname/ }));
    expect(screen.getByLabelText('Stok fisik Gula')).toHaveValue('0');
    expect(screen.getByLabelText('Stok fisik Kopi')).toHaveValue('-2');
    expect(screen.getByLabelText('Stok fisik Teh')).toHaveValue('1.234,5');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.change(screen.getByLabelText('Stok fisik Kopi'), { target: { value: '3' } });
    expect(within(rowOf('Kopi')).getByText('+5')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Stok fisik Gula'), { target: { value: '' } });
    expect(screen.getByLabelText('Stok fisik Gula')).toHaveValue('');
    expect(within(rowOf('Gula')).getByText('-')).toBeInTheDocument();
  });

  it('keeps the table when the count is refused', async () => {
    shop([product('Gula', 10)], { stock_opname: refuse('Produk p-Gula tidak ditemukan') });
    await screen.findByText('Gula');
    fireEvent.click(screen.getByRole('button', { name: /Stock Opname/ }));
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Opname' }));
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal: Produk p-Gula tidak ditemukan'));
    expect(screen.getByLabelText('Stok fisik Gula')).toBeInTheDocument();
  });
});

describe('import', () => {
  const status = () => screen.getByRole('status');

  it('reads the chosen spreadsheet, sends its first sheet as text and reports the counts', async () => {
    shop([product('Gula', 10)], {
      'plugin:dialog|open': () => '/home/u/produk.xlsx',
      read_file_bytes: () =>
        xlsxBytes([
          ['nama', 'sku', 'kategori', 'satuan', 'harga_beli', 'harga_jual', 'stok_awal'],
          ['Kaos Polo Ukuran L', 'SKU-002', 'Pakaian', 'pcs', 150000, 350000, 100],
        ]),
      import_products_csv: () => ({
        imported: 3,
        skipped: 2,
        errors: [
          'Baris 4: Kuantitas tidak valid: 2.5 (gunakan koma untuk desimal: 2,5)',
          'Baris 7: Jumlah tidak valid: 0.5 (gunakan koma untuk desimal: 0,5)',
        ],
      }),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Import Excel/ }));
    // Every refused row is named, not the first alone.
    await waitFor(() =>
      expect(status().textContent).toBe(
        'Berhasil import 3 produk. 2 dilewati. Error: Baris 4: Kuantitas tidak valid: 2.5 (gunakan koma untuk desimal: 2,5)\n' +
          'Baris 7: Jumlah tidak valid: 0.5 (gunakan koma untuk desimal: 0,5)',
      ),
    );
    expect(bridge.argsOf('plugin:dialog|open')[0]).toMatchObject({
      filters: [{ name: 'Excel/CSV', extensions: ['xlsx', 'xls', 'csv'] }],
      multiple: false,
    });
    expect(bridge.argsOf('read_file_bytes')).toEqual([{ path: '/home/u/produk.xlsx' }]);
    expect(bridge.argsOf('import_products_csv')).toEqual([
      {
        input: {
          organization_id: 'org-1',
          csv_content: 'nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\nKaos Polo Ukuran L,SKU-002,Pakaian,pcs,150000,350000,100',
        },
      },
    ]);
    await waitFor(() => expect(bridge.argsOf('get_product_summary')).toHaveLength(2));

    bridge.on('import_products_csv', () => ({ imported: 1, skipped: 0, errors: [] }));
    fireEvent.click(screen.getByRole('button', { name: /Import Excel/ }));
    await waitFor(() => expect(status()).toHaveTextContent(/^Berhasil import 1 produk\.$/));
  });

  it('does nothing when the dialog is cancelled', async () => {
    shop([], { 'plugin:dialog|open': () => null });
    fireEvent.click(await screen.findByRole('button', { name: /Import Excel/ }));
    await waitFor(() => expect(bridge.argsOf('plugin:dialog|open')).toHaveLength(1));
    expect(screen.queryByRole('status')).toBeNull();
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['list_products', 'get_product_summary', 'plugin:dialog|open']);
  });

  it.each([
    ['an empty first sheet', xlsxBytes([]), 'Gagal: File CSV kosong', true],
    ['a sheet with only the header', xlsxBytes([['nama', 'sku']]), 'Gagal: File tidak berisi baris data produk.', false],
    ['a file that is no spreadsheet', [0x89, 0x50, 0x4e, 0x47, 0, 0, 0, 0], 'Gagal: File bukan spreadsheet Excel (xlsx, xls) atau CSV.', false],
    ['an empty file', [], 'Gagal: File kosong.', false],
  ])('refuses %s with a notice and imports nothing', async (_name, bytes, notice, reachesBackEnd) => {
    shop([], {
      'plugin:dialog|open': () => '/tmp/f.xlsx',
      read_file_bytes: () => bytes,
      import_products_csv: refuse('File CSV kosong'),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Import Excel/ }));
    await waitFor(() => expect(status()).toHaveTextContent(notice));
    expect(bridge.argsOf('import_products_csv')).toHaveLength(reachesBackEnd ? 1 : 0);
    expect(screen.getByRole('button', { name: /Import Excel/ })).toBeEnabled();
  });

  it('says so when the file cannot be read', async () => {
    shop([], {
      'plugin:dialog|open': () => '/tmp/hilang.xlsx',
      read_file_bytes: refuse('Gagal baca file: No such file or directory (os error 2)'),
    });
    fireEvent.click(await screen.findByRole('button', { name: /Import Excel/ }));
    await waitFor(() => expect(status()).toHaveTextContent('Gagal: Gagal baca file: No such file or directory (os error 2)'));
  });
});

describe('template', () => {
  // The window's save dialog ends each download of the page with `outcome`.
  function downloadsEnding(outcome: string): string[] {
    Object.assign(URL, { createObjectURL: vi.fn(() => 'blob:template'), revokeObjectURL: vi.fn() });
    const downloads: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push(this.download);
      setTimeout(() => window.dispatchEvent(new CustomEvent('bukira-download', { detail: outcome })));
    });
    return downloads;
  }

  it('hands the workbook to the web view as a download and says what to do next once it is saved', async () => {
    const downloads = downloadsEnding('saved');
    shop([]);
    fireEvent.click(await screen.findByRole('button', { name: /Template/ }));
    expect(await screen.findByText('Template berhasil diunduh. Isi data lalu import kembali.')).toBeInTheDocument();
    expect(downloads).toEqual(['template_produk.xlsx']);
  });

  it.each(['cancelled', 'failed'])('says nothing when the save ends %s, and drops the notice of an earlier one', async (outcome) => {
    downloadsEnding('saved');
    shop([]);
    fireEvent.click(await screen.findByRole('button', { name: /Template/ }));
    await screen.findByText('Template berhasil diunduh. Isi data lalu import kembali.');
    const downloads = downloadsEnding(outcome);
    fireEvent.click(screen.getByRole('button', { name: /Template/ }));
    await waitFor(() => expect(downloads).toEqual(['template_produk.xlsx']));
    // The outcome arrives after the download has started.
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(screen.queryByRole('status')).toBeNull();
  });
});
