import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import BankScreen from './BankScreen';
import {
  defaultAccounts,
  dialogAnswering,
  installFakeBridge,
  refuse,
  resetStore,
  testOrganization,
  type FakeBridge,
} from '../../test/bridgeFake';

let bridge: FakeBridge;
let alert: ReturnType<typeof vi.spyOn>;

const account = { id: 'ba-1', organization_id: 'org-1', account_id: 'acc-1-2000', name: 'BCA Utama', bank_name: 'BCA', account_number: null };
const summary = (fields: Record<string, number> = {}) => ({
  statement_balance: 485000,
  book_balance: 500000,
  difference: 15000,
  reconciled_count: 0,
  outstanding_count: 2,
  outstanding_amount: 485000,
  ...fields,
});
const line = (n: number, fields: Record<string, unknown> = {}) => ({
  id: `bt-${n}`,
  bank_account_id: 'ba-1',
  date: '2025-03-10',
  description: `Baris ${n}`,
  amount: -250000,
  reconciled: false,
  import_batch_id: 'batch-1',
  ...fields,
});
const journalEntry = (number: number, debit: number, date = '2025-03-10') => ({
  id: `je-${number}`,
  organization_id: 'org-1',
  entry_number: number,
  date,
  description: `Jurnal ${number}`,
  source_type: 'manual',
  source_id: null,
  lines: [{ id: 'l', account_id: 'a', account_name: null, account_code: null, debit_amount: debit, credit_amount: 0, description: null }],
  is_voided: false,
  warnings: [],
  created_at: '',
});

beforeEach(() => {
  resetStore({ organization: testOrganization, accounts: defaultAccounts });
  alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.webkit;
});

describe('bank accounts', { timeout: 20000 }, () => {
  it('shows the empty state without accounts, and creates the first one on a cash or bank account', async () => {
    bridge = installFakeBridge({
      list_bank_accounts: () => [],
      create_bank_account: () => account,
      get_reconciliation_summary: () => summary({ statement_balance: 0, book_balance: 0, difference: 0, outstanding_count: 0 }),
      list_bank_transactions: () => [],
    });
    render(<BankScreen />);
    expect(await screen.findByText('Belum ada rekening bank')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Impor Mutasi CSV' })).not.toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Rekening' }));
    const options = within(screen.getByLabelText('Akun COA *')).getAllByRole('option');
    expect(options.map((o) => o.textContent)).toEqual(['— Pilih Akun —', '1-1000 — Kas', '1-2000 — Bank']);
    expect(screen.getByRole('button', { name: 'Simpan' })).toBeDisabled();
    fireEvent.change(screen.getByLabelText('Nama Rekening *'), { target: { value: 'BCA Utama' } });
    fireEvent.change(screen.getByLabelText('Akun COA *'), { target: { value: 'acc-1-2000' } });
    bridge.on('list_bank_accounts', () => [account]);
    fireEvent.click(screen.getByRole('button', { name: 'Simpan' }));
    await waitFor(() => expect(bridge.argsOf('get_reconciliation_summary')).toEqual([{ bankAccountId: 'ba-1' }]));
    expect(bridge.argsOf('create_bank_account')).toEqual([
      { input: { organization_id: 'org-1', account_id: 'acc-1-2000', name: 'BCA Utama', bank_name: null, account_number: null } },
    ]);
    expect(await screen.findByText('Belum ada transaksi')).toBeInTheDocument();
    expect(screen.getByText('✓ Buku dan rekening koran sudah cocok.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'BCA Utama' })).toHaveClass('btn-primary');
    expect(screen.getByText('BCA')).toBeInTheDocument();
    expect(bridge.argsOf('list_bank_transactions')).toEqual([{ bankAccountId: 'ba-1', page: 1, pageSize: 20 }]);
  });

  it('says why an account was refused and keeps the form with what was typed', async () => {
    bridge = installFakeBridge({
      list_bank_accounts: () => [],
      create_bank_account: refuse('Akun tidak ditemukan'),
    });
    render(<BankScreen />);
    fireEvent.click(await screen.findByRole('button', { name: '+ Tambah Rekening' }));
    fireEvent.change(screen.getByLabelText('Nama Rekening *'), { target: { value: 'BCA Utama' } });
    fireEvent.change(screen.getByLabelText('Akun COA *'), { target: { value: 'acc-1-2000' } });
    fireEvent.click(screen.getByRole('button', { name: 'Simpan' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal: Akun tidak ditemukan'));
    expect(screen.getByLabelText('Nama Rekening *')).toHaveValue('BCA Utama');
    expect(screen.getByText('Belum ada rekening bank')).toBeInTheDocument();
  });

  it('shows the summary with its colours and pages the lines', async () => {
    bridge = installFakeBridge({
      list_bank_accounts: () => [account],
      get_reconciliation_summary: () => summary({ difference: 0.5 }),
      list_bank_transactions: ({ page }) =>
        page === 1 ? Array.from({ length: 20 }, (_, i) => line(i, { amount: i === 0 ? 500000 : -250000, reconciled: i === 1 })) : [line(99)],
    });
    render(<BankScreen />);
    const first = (await screen.findByText('Baris 0')).closest('tr')!;
    expect(within(first).getByText('+Rp 500.000')).toBeInTheDocument();
    expect(within(first).getByText('Belum')).toHaveClass('badge', 'badge-warning');
    const matched = screen.getByText('Baris 1').closest('tr')!;
    expect(within(matched).getByText('Cocok')).toHaveClass('badge', 'badge-revenue');
    expect(within(matched).getByRole('button', { name: 'Batal' })).toHaveAttribute('title', 'Batalkan rekonsiliasi');

    const card = screen.getByTestId('bank-summary');
    expect(within(card).getByText('+Rp 500.000')).toBeInTheDocument();
    expect(within(card).getByText('+Rp 485.000')).toBeInTheDocument();
    expect(within(card).getByText('+Rp 0,5')).toHaveStyle({ color: 'var(--color-secondary)' });
    expect(within(card).getByText('2 transaksi')).toHaveStyle({ color: 'var(--color-warning)' });
    expect(within(card).getByText(/Cocokkan transaksi yang belum ter-rekonsiliasi/)).toBeInTheDocument();

    expect(screen.getByRole('button', { name: 'Sebelumnya' })).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: 'Berikutnya' }));
    expect(await screen.findByText('Baris 99')).toBeInTheDocument();
    expect(screen.getByText('Halaman 2')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Berikutnya' })).toBeDisabled();
  });

  it('paints a difference of one rupiah red and hides the summary when it fails', async () => {
    bridge = installFakeBridge({
      list_bank_accounts: () => [account],
      get_reconciliation_summary: () => summary({ difference: -1 }),
      list_bank_transactions: () => [line(1)],
    });
    render(<BankScreen />);
    expect(await screen.findByText('-Rp 1')).toHaveStyle({ color: 'var(--color-danger)' });
    cleanup();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bridge = installFakeBridge({
      list_bank_accounts: () => [account],
      get_reconciliation_summary: refuse('Rekening bank tidak ditemukan'),
      list_bank_transactions: () => [line(1)],
    });
    render(<BankScreen />);
    expect(await screen.findByText('Baris 1')).toBeInTheDocument();
    expect(screen.queryByText('Ringkasan Rekonsiliasi')).not.toBeInTheDocument();
  });
});

describe('statement import', { timeout: 20000 }, () => {
  const reply = (fields: Record<string, unknown> = {}) => ({
    imported_count: 2,
    skipped_count: 0,
    transactions: [],
    skipped_lines: [],
    not_imported_count: 0,
    already_imported_count: 0,
    balance: null,
    ...fields,
  });
  const items = (testId: string) => within(screen.getByTestId(testId)).getAllByRole('listitem').map((item) => item.textContent);
  // The screen of one account without lines, a file chosen in the dialog and the import's answer.
  const importing = (answer: () => unknown, path = '/x.csv') => {
    bridge = installFakeBridge({
      list_bank_accounts: () => [account],
      get_reconciliation_summary: () => summary(),
      list_bank_transactions: () => [],
      'plugin:dialog|open': () => path,
      import_bank_statement: answer,
    });
    render(<BankScreen />);
  };

  it('asks for a CSV file, warns of the movements it could not read apart from the other skipped lines, and reloads', async () => {
    importing(
      () =>
        reply({
          skipped_count: 3,
          not_imported_count: 1,
          skipped_lines: [
            { line: 2, reason: 'saldo awal, bukan mutasi', kind: 'no_movement' },
            { line: 9, reason: 'angka 1.500.000,00 tidak sesuai format angka file ini (1,500,000.00)', kind: 'movement' },
            { line: 12, reason: 'sudah diimpor', kind: 'already_imported' },
          ],
        }),
      '/home/u/mutasi.CSV',
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Impor Mutasi CSV' }));
    // A movement left out: a warning, never "Berhasil".
    const warning = await screen.findByRole('alert');
    expect(within(warning).getByText('⚠ 2 transaksi diimpor, 1 mutasi tidak diimpor')).toBeInTheDocument();
    expect(screen.queryByText(/Berhasil impor/)).not.toBeInTheDocument();
    expect(items('bank-unread-lines')).toEqual(['Baris 9: angka 1.500.000,00 tidak sesuai format angka file ini (1,500,000.00)']);
    expect(within(warning).getByTestId('bank-import-advice')).toHaveTextContent(
      'Periksa baris itu di file. Setelah diperbaiki, impor lagi file yang sama: hanya mutasi yang belum ada yang ditambahkan.',
    );
    expect(items('bank-skipped-lines')).toEqual(['Baris 2: saldo awal, bukan mutasi', 'Baris 12: sudah diimpor']);
    expect(bridge.argsOf('plugin:dialog|open')[0]).toMatchObject({ multiple: false, filters: [{ name: 'CSV', extensions: ['csv'] }] });
    expect(bridge.argsOf('import_bank_statement')).toEqual([{ bankAccountId: 'ba-1', filePath: '/home/u/mutasi.CSV' }]);
    await waitFor(() => expect(bridge.argsOf('get_reconciliation_summary')).toHaveLength(2));

    // Past the lines the reply names, the rest are counted.
    bridge.on('import_bank_statement', () =>
      reply({ skipped_count: 3, skipped_lines: [1, 2].map((line) => ({ line, reason: 'kurang dari tiga kolom', kind: 'no_movement' })) }),
    );
    fireEvent.click(screen.getByRole('button', { name: 'Impor Mutasi CSV' }));
    await waitFor(() => expect(items('bank-skipped-lines')).toEqual(['Baris 1: kurang dari tiga kolom', 'Baris 2: kurang dari tiga kolom', '… dan 1 baris lain']));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(screen.getByText('✓ Berhasil impor 2 transaksi (3 baris dilewati)')).toBeInTheDocument();

    bridge.on('import_bank_statement', () => reply({ imported_count: 3 }));
    fireEvent.click(screen.getByRole('button', { name: 'Impor Mutasi CSV' }));
    expect(await screen.findByText('✓ Berhasil impor 3 transaksi')).toBeInTheDocument();
    expect(screen.queryByTestId('bank-skipped-lines')).not.toBeInTheDocument();

    // Cancelling the dialog changes nothing on screen.
    bridge.on('plugin:dialog|open', () => null);
    fireEvent.click(screen.getByRole('button', { name: 'Impor Mutasi CSV' }));
    await waitFor(() => expect(bridge.argsOf('plugin:dialog|open')).toHaveLength(4));
    expect(screen.getByText('✓ Berhasil impor 3 transaksi')).toBeInTheDocument();
    expect(bridge.argsOf('import_bank_statement')).toHaveLength(3);
  });

  it('says why a file was refused on the screen alone, and shows no result', async () => {
    const refusal =
      'Saldo di file tidak cocok dengan mutasinya di Baris 16: saldo turun Rp 1.000.000 (dari Rp 73.000.000 menjadi Rp 72.000.000), ' +
      'sedangkan mutasi yang terbaca di baris itu tidak ada; selisih Rp 1.000.000.';
    importing(() => reply());
    fireEvent.click(await screen.findByRole('button', { name: 'Impor Mutasi CSV' }));
    expect(await screen.findByText('✓ Berhasil impor 2 transaksi')).toBeInTheDocument();
    bridge.on('import_bank_statement', refuse(refusal));
    fireEvent.click(screen.getByRole('button', { name: 'Impor Mutasi CSV' }));
    const refused = await screen.findByRole('alert');
    expect(alert).not.toHaveBeenCalled();
    expect(screen.queryByText(/Berhasil impor/)).not.toBeInTheDocument();
    expect(within(refused).getByText('⚠ File tidak diimpor')).toBeInTheDocument();
    expect(within(refused).getByTestId('bank-import-refusal')).toHaveTextContent(refusal);
    expect(screen.getByRole('button', { name: 'Impor Mutasi CSV' })).toBeEnabled();

    // The next import that goes through takes its place.
    bridge.on('import_bank_statement', () => reply({ imported_count: 1 }));
    fireEvent.click(screen.getByRole('button', { name: 'Impor Mutasi CSV' }));
    expect(await screen.findByText('✓ Berhasil impor 1 transaksi')).toBeInTheDocument();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();

    // A dialog that fails shows nothing on the page: the alert says why.
    bridge.on('plugin:dialog|open', refuse('dialog tidak tersedia'));
    fireEvent.click(screen.getByRole('button', { name: 'Impor Mutasi CSV' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal impor: dialog tidak tersedia'));
  });

  it('tells that every movement was imported before, never that 0 were imported', async () => {
    importing(
      () =>
        reply({
          imported_count: 0,
          skipped_count: 2,
          already_imported_count: 2,
          skipped_lines: [2, 3].map((line) => ({ line, reason: 'sudah diimpor', kind: 'already_imported' })),
        }),
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Impor Mutasi CSV' }));
    expect(await screen.findByText('Tidak ada mutasi baru: 2 mutasi sudah diimpor sebelumnya')).toBeInTheDocument();
    expect(items('bank-skipped-lines')).toEqual(['Baris 2: sudah diimpor', 'Baris 3: sudah diimpor']);
    expect(screen.queryByText(/Berhasil impor/)).not.toBeInTheDocument();
  });

  it('says the file\'s balances agree with the movements it stored', async () => {
    importing(() => reply({ balance: { opening_balance: 1000000, closing_balance: 1485000.4 } }));
    fireEvent.click(await screen.findByRole('button', { name: 'Impor Mutasi CSV' }));
    expect(await screen.findByTestId('bank-import-balance')).toHaveTextContent(
      '✓ Saldo di file cocok dengan mutasinya: saldo awal +Rp 1.000.000, saldo akhir +Rp 1.485.000,4',
    );
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});

describe('matching', { timeout: 20000 }, () => {
  function matchingBridge(questions: Record<string, unknown>[], answer: boolean) {
    return installFakeBridge({
      list_bank_accounts: () => [account],
      get_reconciliation_summary: () => summary(),
      list_bank_transactions: () => [line(1), line(2, { reconciled: true })],
      list_journal_entries: () => [journalEntry(5, 100000, '2025-03-10'), journalEntry(4, 250000.99, '2025-03-01'), journalEntry(3, 249000, '2025-03-10')],
      reconcile_transaction: () => null,
      unreconcile_transaction: () => null,
      'plugin:dialog|message': dialogAnswering(answer, questions),
    });
  }

  it('ranks the entries, matches a close amount without asking and closes the panel', async () => {
    const questions: Record<string, unknown>[] = [];
    bridge = matchingBridge(questions, true);
    render(<BankScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Cocokkan' }));
    const panel = await screen.findByRole('dialog', { name: 'Cocokkan Transaksi' });
    expect(within(panel).getByText('2025-03-10 — Baris 1 — -Rp 250.000')).toBeInTheDocument();
    await within(panel).findByText('JE-4');
    const rows = within(panel).getAllByRole('row').slice(1);
    expect(rows.map((row) => row.firstChild?.textContent)).toEqual(['JE-4', 'JE-5', 'JE-3']);
    expect(rows[0]).toHaveAttribute('data-match', 'yes');
    expect(within(rows[0]).getByText('Rp 250.000,99')).toBeInTheDocument();
    expect(within(panel).getByText('💡 Baris hijau = jumlah cocok dengan transaksi bank')).toBeInTheDocument();
    expect(bridge.argsOf('list_journal_entries')).toEqual([{ organizationId: 'org-1', page: null, pageSize: null }]);

    fireEvent.click(within(rows[0]).getByRole('button', { name: 'Pilih' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(questions).toEqual([]);
    expect(bridge.argsOf('reconcile_transaction')).toEqual([{ bankTransactionId: 'bt-1', journalEntryId: 'je-4' }]);
  });

  it('asks before matching a different amount and stops on No', async () => {
    const questions: Record<string, unknown>[] = [];
    bridge = matchingBridge(questions, false);
    render(<BankScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Cocokkan' }));
    const panel = await screen.findByRole('dialog');
    fireEvent.click(within((await within(panel).findByText('JE-3')).closest('tr')!).getByRole('button', { name: 'Pilih' }));
    await waitFor(() => expect(questions).toHaveLength(1));
    expect(questions[0]).toMatchObject({
      title: 'Jumlah Berbeda',
      kind: 'warning',
      message: 'Jumlah jurnal (Rp 249.000) berbeda dengan transaksi bank (Rp 250.000).\n\nTetap cocokkan?',
    });
    expect(bridge.argsOf('reconcile_transaction')).toEqual([]);
    expect(screen.getByRole('dialog')).toBeInTheDocument();

    bridge.on('reconcile_transaction', refuse('FOREIGN KEY constraint failed'));
    bridge.on('plugin:dialog|message', dialogAnswering(true, questions));
    fireEvent.click(within(within(panel).getByText('JE-3').closest('tr')!).getByRole('button', { name: 'Pilih' }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal: FOREIGN KEY constraint failed'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Tutup' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it('undoes a match without asking', async () => {
    const questions: Record<string, unknown>[] = [];
    bridge = matchingBridge(questions, true);
    render(<BankScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Batal' }));
    await waitFor(() => expect(bridge.argsOf('unreconcile_transaction')).toEqual([{ bankTransactionId: 'bt-2' }]));
    await waitFor(() => expect(bridge.argsOf('get_reconciliation_summary')).toHaveLength(2));
    expect(questions).toEqual([]);
  });

  it('offers no voided entry and no reversal', async () => {
    bridge = matchingBridge([], true);
    bridge.on('list_journal_entries', () => [
      { ...journalEntry(8, 250000), source_type: 'reversal' },
      { ...journalEntry(7, 250000), is_voided: true, source_type: 'voided' },
      journalEntry(6, 250000),
      journalEntry(5, 100000),
    ]);
    render(<BankScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Cocokkan' }));
    const panel = await screen.findByRole('dialog');
    await within(panel).findByText('JE-6');
    expect(within(panel).getAllByRole('row').slice(1).map((row) => row.firstChild?.textContent)).toEqual(['JE-6', 'JE-5']);
  });

  it('shows "Tidak ada jurnal" when the journal cannot be read', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bridge = matchingBridge([], true);
    bridge.on('list_journal_entries', refuse('database is locked'));
    render(<BankScreen />);
    fireEvent.click(await screen.findByRole('button', { name: 'Cocokkan' }));
    expect(await screen.findByText('Tidak ada jurnal')).toBeInTheDocument();
  });
});
