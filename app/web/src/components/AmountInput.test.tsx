// The money and quantity fields of the forms, typed key by key as people
// type them: each sends exactly the amount it shows, money takes what the
// books take (two decimals) and refuses a third inline instead of sending the
// amount typed before it, and a save held back by a form worth nothing says
// why in the books' words.
import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import SalesScreen from '../screens/sales/SalesScreen';
import PurchasesScreen from '../screens/purchases/PurchasesScreen';
import ClosingScreen from '../screens/closing/ClosingScreen';
import ExpensesScreen from '../screens/expenses/ExpensesScreen';
import ProductsScreen from '../screens/products/ProductsScreen';
import AssetsScreen from '../screens/assets/AssetsScreen';
import { AMOUNT_CEILING_MESSAGE, AMOUNT_SEN_MESSAGE, COUNT_WHOLE_MESSAGE } from './amount';
import { defaultAccounts, installFakeBridge, type FakeBridge } from '../test/bridgeFake';
import { frameScreenTests, testContact } from '../test/screenTest';

frameScreenTests({ now: new Date(2025, 2, 15, 10, 0), store: { accounts: defaultAccounts } });

const document = (kind: 'invoice' | 'bill') => ({
  id: `${kind}-1`,
  organization_id: 'org-1',
  [`${kind}_number`]: kind === 'invoice' ? 'INV-0001' : 'BILL-0001',
  contact_id: 'c-1',
  contact_name: 'Bu Sari',
  date: '2025-03-10',
  due_date: '2025-04-09',
  status: 'unpaid',
  total_amount: 5000000,
  category: 'expense',
  notes: null,
  lines: [],
  created_at: '2025-03-15T08:00:00+00:00',
});

function documentBridge(kind: 'invoice' | 'bill'): FakeBridge {
  const list = kind === 'invoice' ? 'list_invoices' : 'list_bills';
  return installFakeBridge({
    [list]: () => [document(kind)],
    list_contacts: () => [testContact('c-1', 'Bu Sari', 'both')],
    list_products: () => [],
    [`create_${kind}`]: () => document(kind),
    [`get_${kind}_detail`]: () => ({ [kind]: document(kind), payments: [], total_paid: 0, remaining: 5000000 }),
    [`record_${kind}_payment`]: () => 'partial',
  });
}

interface AmountForm {
  open: () => Promise<FakeBridge>;
  field: () => HTMLElement;
  saveButton: () => HTMLElement;
  // The amount the form sent, read from the command's arguments.
  sent: (bridge: FakeBridge) => unknown;
  // What else the form needs before it saves the typed amount.
  complete?: (typed: string) => Promise<void>;
}

// A new document with one row described "Jasa"; `prepare` fills the row's other number field.
function documentLine(kind: 'invoice' | 'bill', field: 'Qty' | 'Harga (Rp)', prepare?: () => Promise<void>): AmountForm {
  const Screen = kind === 'invoice' ? SalesScreen : PurchasesScreen;
  return {
    open: async () => {
      const bridge = documentBridge(kind);
      render(<Screen />);
      fireEvent.click(await screen.findByRole('button', { name: kind === 'invoice' ? '+ Faktur Baru' : '+ Tagihan Baru' }));
      fireEvent.change(screen.getByLabelText(kind === 'invoice' ? 'Pelanggan *' : 'Supplier *'), { target: { value: 'c-1' } });
      fireEvent.change(screen.getByPlaceholderText('Deskripsi'), { target: { value: 'Jasa' } });
      await prepare?.();
      return bridge;
    },
    field: () => screen.getByLabelText(field),
    saveButton: () => screen.getByRole('button', { name: kind === 'invoice' ? 'Simpan Faktur' : 'Simpan Tagihan' }),
    sent: (bridge) => {
      const [line] = (bridge.argsOf(`create_${kind}`)[0].input as { lines: { quantity: number; unit_price: number }[] }).lines;
      return field === 'Qty' ? line.quantity : line.unit_price;
    },
  };
}

function payment(kind: 'invoice' | 'bill'): AmountForm {
  const Screen = kind === 'invoice' ? SalesScreen : PurchasesScreen;
  return {
    open: async () => {
      const bridge = documentBridge(kind);
      render(<Screen />);
      fireEvent.click(await screen.findByText(kind === 'invoice' ? 'INV-0001' : 'BILL-0001'));
      await screen.findByLabelText('Jumlah (Rp)');
      return bridge;
    },
    field: () => screen.getByLabelText('Jumlah (Rp)'),
    saveButton: () => screen.getByRole('button', { name: kind === 'invoice' ? 'Terima' : 'Bayar' }),
    sent: (bridge) => (bridge.argsOf(`record_${kind}_payment`)[0].input as { amount: number }).amount,
  };
}

// An adjustment whose credit line mirrors the typed debit, so that it balances.
function adjustment(): AmountForm {
  return {
    open: async () => {
      const bridge = installFakeBridge({
        get_closing_checklist: () => ({ period_start: '2025-03-01', period_end: '2025-03-31', items: [], all_resolved: true }),
        list_adjustment_entries: () => [],
        list_accounts: () => defaultAccounts,
        create_adjustment_entry: () => 'adj-1',
      });
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      render(<ClosingScreen />);
      fireEvent.click(await screen.findByRole('button', { name: /Tambah Penyesuaian/ }));
      fireEvent.change(screen.getByLabelText('Keterangan'), { target: { value: 'Sewa dibayar dimuka' } });
      fireEvent.change(screen.getByLabelText('Akun penyesuaian 1'), { target: { value: 'acc-5-1001' } });
      fireEvent.change(screen.getByLabelText('Akun penyesuaian 2'), { target: { value: 'acc-1-6000' } });
      return bridge;
    },
    field: () => screen.getByLabelText('Debit penyesuaian 1'),
    saveButton: () => screen.getByRole('button', { name: 'Simpan Penyesuaian' }),
    sent: (bridge) => (bridge.argsOf('create_adjustment_entry')[0].input as { lines: { debit_amount: number }[] }).lines[0].debit_amount,
    complete: (typed) => typeKeys(screen.getByLabelText('Kredit penyesuaian 2'), typed),
  };
}

function expenseAmount(): AmountForm {
  return {
    open: async () => {
      const bridge = installFakeBridge({ list_expenses: () => [], create_expense: () => ({ id: 'exp-1' }) });
      render(<ExpensesScreen />);
      fireEvent.click(await screen.findByRole('button', { name: '+ Catat Biaya' }));
      fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'Bayar listrik' } });
      return bridge;
    },
    field: () => screen.getByLabelText('Jumlah (Rp) *'),
    saveButton: () => screen.getByRole('button', { name: 'Simpan Biaya' }),
    sent: (bridge) => (bridge.argsOf('create_expense')[0].input as { amount: number }).amount,
  };
}

const newProductFields = { 'Harga Jual (Rp)': 'selling_price', 'Harga Beli (Rp)': 'initial_cost', 'Stok Awal': 'initial_quantity' } as const;

function newProduct(field: keyof typeof newProductFields): AmountForm {
  return {
    open: async () => {
      const bridge = installFakeBridge({ list_products: () => [], get_product_summary: () => null, create_product: () => ({ id: 'p-1' }) });
      render(<ProductsScreen />);
      fireEvent.click((await screen.findAllByRole('button', { name: '+ Tambah Produk' }))[0]);
      fireEvent.change(screen.getByLabelText('Nama Produk *'), { target: { value: 'Beras' } });
      return bridge;
    },
    field: () => screen.getByLabelText(field),
    saveButton: () => screen.getByRole('button', { name: 'Simpan' }),
    sent: (bridge) => (bridge.argsOf('create_product')[0].input as Record<string, unknown>)[newProductFields[field]],
  };
}

function stockCount(): AmountForm {
  const product = { id: 'p-1', organization_id: 'org-1', name: 'Beras', sku: null, category: null, unit: 'kg', average_cost: 12000, selling_price: 0, quantity_on_hand: 10, is_active: true };
  return {
    open: async () => {
      const bridge = installFakeBridge({
        list_products: () => [product],
        get_product_summary: () => null,
        stock_opname: () => ({ adjusted: 1, unchanged: 0, journal_entry_id: 'je-1' }),
      });
      render(<ProductsScreen />);
      await screen.findByText('Beras');
      fireEvent.click(screen.getByRole('button', { name: /Stock Opname/ }));
      return bridge;
    },
    field: () => screen.getByLabelText('Stok fisik Beras'),
    saveButton: () => screen.getByRole('button', { name: 'Simpan Opname' }),
    sent: (bridge) => (bridge.argsOf('stock_opname')[0].input as { items: { physical_count: number }[] }).items[0].physical_count,
  };
}

const newAssetFields = { 'Nilai Perolehan (Rp)': 'acquisition_cost', 'Masa Manfaat (bulan)': 'useful_life_months' } as const;

function newAsset(field: keyof typeof newAssetFields): AmountForm {
  return {
    open: async () => {
      const bridge = installFakeBridge({ list_fixed_assets: () => [], create_fixed_asset: () => ({ id: 'a-1' }) });
      render(<AssetsScreen />);
      fireEvent.click(await screen.findByRole('button', { name: /Tambah Aset Pertama/ }));
      fireEvent.change(screen.getByLabelText('Nama'), { target: { value: 'Mobil Operasional' } });
      // An asset saves only with a cost.
      if (field !== 'Nilai Perolehan (Rp)') await typeKeys(screen.getByLabelText('Nilai Perolehan (Rp)'), '12.000.000');
      return bridge;
    },
    field: () => screen.getByLabelText(field),
    saveButton: () => screen.getByRole('button', { name: 'Simpan Aset' }),
    sent: (bridge) => (bridge.argsOf('create_fixed_asset')[0].input as Record<string, unknown>)[newAssetFields[field]],
  };
}

async function typeKeys(field: HTMLElement, text: string) {
  const user = userEvent.setup();
  await user.clear(field);
  await user.type(field, text);
}

const pricedAt = (text: string) => async () => typeKeys(screen.getByLabelText('Harga (Rp)'), text);

describe('amount fields of the forms', { timeout: 30_000 }, () => {
  it.each([
    { name: 'an invoice price', form: documentLine('invoice', 'Harga (Rp)'), typed: '6.000', shown: '6.000', value: 6000 },
    { name: 'an invoice price', form: documentLine('invoice', 'Harga (Rp)'), typed: '1.500.000', shown: '1.500.000', value: 1500000 },
    { name: 'an invoice price', form: documentLine('invoice', 'Harga (Rp)'), typed: '12.500,50', shown: '12.500,50', value: 12500.5 },
    { name: 'an invoice quantity', form: documentLine('invoice', 'Qty', pricedAt('1.000')), typed: '1,5', shown: '1,5', value: 1.5 },
    { name: 'a bill price', form: documentLine('bill', 'Harga (Rp)'), typed: '12.500,50', shown: '12.500,50', value: 12500.5 },
    { name: 'a bill quantity', form: documentLine('bill', 'Qty', pricedAt('8.000')), typed: '0,25', shown: '0,25', value: 0.25 },
    { name: 'an invoice payment', form: payment('invoice'), typed: '6.000', shown: '6.000', value: 6000 },
    { name: 'a bill payment', form: payment('bill'), typed: '690.000', shown: '690.000', value: 690000 },
    { name: 'an adjustment debit', form: adjustment(), typed: '1.500', shown: '1.500', value: 1500 },
    { name: 'an adjustment debit', form: adjustment(), typed: '1.500.000', shown: '1.500.000', value: 1500000 },
    { name: 'an expense', form: expenseAmount(), typed: '1500000', shown: '1.500.000', value: 1500000 },
    { name: 'an expense', form: expenseAmount(), typed: '750.000', shown: '750.000', value: 750000 },
    { name: 'a selling price', form: newProduct('Harga Jual (Rp)'), typed: '12.500,50', shown: '12.500,50', value: 12500.5 },
    { name: 'a purchase price', form: newProduct('Harga Beli (Rp)'), typed: '1.500.000', shown: '1.500.000', value: 1500000 },
    { name: 'an opening stock', form: newProduct('Stok Awal'), typed: '2,75', shown: '2,75', value: 2.75 },
    { name: 'a physical count', form: stockCount(), typed: '1.250,5', shown: '1.250,5', value: 1250.5 },
    { name: 'an asset cost', form: newAsset('Nilai Perolehan (Rp)'), typed: '12.000.000', shown: '12.000.000', value: 12000000 },
    // Money to the sen, as the books take it.
    { name: 'an invoice payment', form: payment('invoice'), typed: '1.000.000,01', shown: '1.000.000,01', value: 1000000.01 },
    { name: 'a bill payment', form: payment('bill'), typed: '0,01', shown: '0,01', value: 0.01 },
    { name: 'an adjustment debit', form: adjustment(), typed: '1.234,56', shown: '1.234,56', value: 1234.56 },
    { name: 'an expense', form: expenseAmount(), typed: '100,10', shown: '100,10', value: 100.1 },
    { name: 'an asset cost', form: newAsset('Nilai Perolehan (Rp)'), typed: '12.000.000,50', shown: '12.000.000,50', value: 12000000.5 },
  ])('$name typed $typed shows $shown and sends $value', async ({ form, typed, shown, value }) => {
    const bridge = await form.open();
    await typeKeys(form.field(), typed);
    expect(form.field()).toHaveValue(shown);
    await form.complete?.(typed);
    fireEvent.click(form.saveButton());
    await waitFor(() => expect(form.sent(bridge)).toBe(value));
  });

  it.each([
    { name: 'an invoice payment', form: payment('invoice') },
    { name: 'a bill payment', form: payment('bill') },
    { name: 'an adjustment debit', form: adjustment() },
    { name: 'an expense', form: expenseAmount() },
    { name: 'an asset cost', form: newAsset('Nilai Perolehan (Rp)') },
  ])('$name refuses 12.500,505, finer than a sen, inline and sends nothing', async ({ form }) => {
    const bridge = await form.open();
    await typeKeys(form.field(), '12.500,505');
    expect(form.field()).toHaveValue('12.500,505');
    expect(screen.getByRole('alert')).toHaveTextContent(AMOUNT_SEN_MESSAGE);
    expect(form.saveButton()).toBeDisabled();
    fireEvent.click(form.saveButton());
    expect(bridge.calls.filter(({ cmd }) => /^(record_|create_)/.test(cmd))).toEqual([]);
  });

  // Ten trillion rupiah is beyond what the books take, in every money field.
  it.each([
    { name: 'an invoice price', form: documentLine('invoice', 'Harga (Rp)') },
    { name: 'an invoice payment', form: payment('invoice') },
    { name: 'an expense', form: expenseAmount() },
    { name: 'an asset cost', form: newAsset('Nilai Perolehan (Rp)') },
  ])('$name refuses 10.000.000.000.000 inline and sends nothing', async ({ form }) => {
    const bridge = await form.open();
    await typeKeys(form.field(), '10.000.000.000.000');
    expect(screen.getByRole('alert')).toHaveTextContent(AMOUNT_CEILING_MESSAGE);
    expect(form.saveButton()).toBeDisabled();
    fireEvent.click(form.saveButton());
    expect(bridge.calls.filter(({ cmd }) => /^(record_|create_)/.test(cmd))).toEqual([]);
  });

  // Prices and quantities of goods take a decimal comma but never a sign: the books refuse a negative one.
  it.each([
    { name: 'a selling price', form: newProduct('Harga Jual (Rp)'), typed: '-5.000' },
    { name: 'an opening stock', form: newProduct('Stok Awal'), typed: '1,2,5' },
    { name: 'a physical count', form: stockCount(), typed: '-2' },
  ])('$name refuses $typed inline, even after a readable amount, and sends nothing', async ({ form, typed }) => {
    const bridge = await form.open();
    await typeKeys(form.field(), '8');
    expect(form.saveButton()).toBeEnabled();
    await typeKeys(form.field(), typed);
    expect(form.field()).toHaveValue(typed);
    expect(screen.getByRole('alert')).toHaveTextContent('Angka tidak valid.');
    expect(form.saveButton()).toBeDisabled();
    fireEvent.click(form.saveButton());
    expect(bridge.calls.filter(({ cmd }) => /^(create_|stock_opname)/.test(cmd))).toEqual([]);
  });

  // "16.5" kg was read as 165, "1.5" kg on an invoice as 15 and "24.5" months as 245, each saved as shown.
  it.each([
    { name: 'a physical count', form: stockCount(), typed: '16.5', message: 'Gunakan koma untuk desimal: 16,5', mended: '16,5', value: 16.5 },
    { name: 'an invoice quantity', form: documentLine('invoice', 'Qty', pricedAt('17.500')), typed: '1.5', message: 'Gunakan koma untuk desimal: 1,5', mended: '1,5', value: 1.5 },
    { name: 'a bill price', form: documentLine('bill', 'Harga (Rp)'), typed: '12.500.5', message: 'Gunakan koma untuk desimal: 12.500,5', mended: '12.500,5', value: 12500.5 },
    { name: 'an opening stock', form: newProduct('Stok Awal'), typed: '2.75', message: 'Gunakan koma untuk desimal: 2,75', mended: '2,75', value: 2.75 },
    { name: 'an invoice payment', form: payment('invoice'), typed: '1.5', message: 'Gunakan koma untuk desimal: 1,5', mended: '1,5', value: 1.5 },
    { name: 'an expense', form: expenseAmount(), typed: '7.5', message: 'Gunakan koma untuk desimal: 7,5', mended: '7.500', value: 7500 },
    { name: 'a useful life', form: newAsset('Masa Manfaat (bulan)'), typed: '24.5', message: COUNT_WHOLE_MESSAGE, mended: '24', value: 24 },
    { name: 'a useful life', form: newAsset('Masa Manfaat (bulan)'), typed: '24,5', message: COUNT_WHOLE_MESSAGE, mended: '36', value: 36 },
  ])('$name refuses $typed with "$message"; $mended then saves $value', async ({ form, typed, message, mended, value }) => {
    const bridge = await form.open();
    await typeKeys(form.field(), typed);
    expect(form.field()).toHaveValue(typed);
    expect(screen.getByRole('alert')).toHaveTextContent(message);
    expect(form.saveButton()).toBeDisabled();
    fireEvent.click(form.saveButton());
    expect(bridge.calls.filter(({ cmd }) => /^(record_|create_|stock_opname)/.test(cmd))).toEqual([]);

    await typeKeys(form.field(), mended);
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(form.saveButton());
    await waitFor(() => expect(form.sent(bridge)).toBe(value));
  });

  // "Simpan Faktur" and "Simpan Biaya" were greyed at Rp 0 with no reason.
  it.each([
    { name: 'an invoice', form: documentLine('invoice', 'Harga (Rp)'), reason: 'Faktur harus memiliki nilai' },
    { name: 'a bill', form: documentLine('bill', 'Harga (Rp)'), reason: 'Tagihan harus memiliki nilai' },
    { name: 'an expense', form: expenseAmount(), reason: 'Biaya harus memiliki nilai' },
  ])('$name worth nothing holds its save back and says why in the books\' words', async ({ form, reason }) => {
    await form.open();
    expect(form.saveButton()).toBeDisabled();
    expect(form.saveButton()).toHaveAccessibleDescription(reason);
    expect(screen.getByTestId('save-reason')).toHaveTextContent(reason);
    await typeKeys(form.field(), '1.500');
    expect(form.saveButton()).toBeEnabled();
    expect(screen.queryByTestId('save-reason')).toBeNull();
    expect(form.saveButton()).not.toHaveAccessibleDescription();
  });

  // A document's total is what the books will hold: its rows' sum to the sen.
  it.each([
    { name: 'thirds', quantity: '3', price: '333,333', total: 'Rp 1.000', reason: null },
    { name: 'a product binary arithmetic leaves below the half', quantity: '3', price: '333,335', total: 'Rp 1.000,01', reason: null },
    { name: 'less than a sen', quantity: '3', price: '0,001', total: 'Rp 0', reason: 'Faktur harus memiliki nilai' },
  ])('an invoice of $name totals $total', async ({ quantity, price, total, reason }) => {
    const form = documentLine('invoice', 'Harga (Rp)');
    await form.open();
    await typeKeys(screen.getByLabelText('Qty'), quantity);
    await typeKeys(form.field(), price);
    expect(screen.getByText(/^Total:/)).toHaveTextContent(`Total: ${total}`);
    if (reason) {
      expect(form.saveButton()).toBeDisabled();
      expect(form.saveButton()).toHaveAccessibleDescription(reason);
    } else {
      expect(form.saveButton()).toBeEnabled();
    }
  });

  it('lets a form save again once the row holding a refused amount is removed', async () => {
    const form = documentLine('invoice', 'Harga (Rp)', pricedAt('2.000'));
    const bridge = await form.open();
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Baris' }));
    await typeKeys(screen.getAllByLabelText('Harga (Rp)')[1], '1,2,3');
    expect(screen.getByRole('alert')).toHaveTextContent('Angka tidak valid.');
    expect(form.saveButton()).toBeDisabled();
    fireEvent.click(screen.getAllByRole('button', { name: 'Hapus baris' })[1]);
    expect(form.saveButton()).toBeEnabled();
    fireEvent.click(form.saveButton());
    await waitFor(() => expect(form.sent(bridge)).toBe(2000));
  });
});
