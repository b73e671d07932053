import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import JournalScreen from './JournalScreen';
import { getSyncQueue } from '../../services/syncQueue';
import type { JournalEntry } from '../../services/journal';
import { defaultAccounts, dialogAnswering, installFakeBridge, refuse, resetStore, testOrganization, type FakeBridge } from '../../test/bridgeFake';
import { signInToCloud, signOutOfCloud } from '../../test/cloudSignIn';
import { pullApplied } from '../../test/pulled';

function entry(number: number, overrides: Partial<JournalEntry> = {}): JournalEntry {
  return {
    id: `je-${number}`,
    organization_id: testOrganization.id,
    entry_number: number,
    date: '2025-03-05',
    description: `Entri ${number}`,
    source_type: 'manual',
    source_id: null,
    lines: [
      { id: `l-${number}-1`, account_id: 'acc-5-1002', account_name: 'Beban Listrik', account_code: '5-1002', debit_amount: 150000, credit_amount: 0, description: null },
      { id: `l-${number}-2`, account_id: 'acc-1-1000', account_name: 'Kas', account_code: '1-1000', debit_amount: 0, credit_amount: 150000, description: null },
    ],
    is_voided: false,
    warnings: [],
    created_at: '2025-03-05T01:00:00+00:00',
    ...overrides,
  };
}

let bridge: FakeBridge;
let alert: ReturnType<typeof vi.spyOn>;

function baseBridge(entries: JournalEntry[] = [entry(2), entry(1)]) {
  return installFakeBridge({
    list_journal_entries: () => entries,
    list_accounts: () => defaultAccounts,
    get_ai_suggestions: () => ({ suggestions: [], ai_available: false, provider: 'Lokal (Offline)' }),
    get_journal_sync_payload: ({ journalEntryId }) => ({ entity_type: 'journal_entry', entity_id: journalEntryId, action: 'create', data: { id: journalEntryId }, timestamp: 't' }),
  });
}

// Signed in to a cloud account: the screen's writes queue their changes.
beforeEach(async () => {
  localStorage.clear();
  await signInToCloud();
  resetStore({ organization: testOrganization, accounts: defaultAccounts, user: { name: 'Ani', email: 'ani@example.com' } });
  alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
});

afterEach(() => {
  cleanup();
  signOutOfCloud();
  vi.useRealTimers();
  alert.mockRestore();
  delete window.webkit;
});

async function openForm() {
  fireEvent.click(await screen.findByRole('button', { name: '+ Jurnal Baru' }));
}

function fillLine(index: number, accountId: string, debit: string, credit: string) {
  fireEvent.change(screen.getByLabelText(`Akun baris ${index}`), { target: { value: accountId } });
  fireEvent.change(screen.getByLabelText(`Debit baris ${index}`), { target: { value: debit } });
  fireEvent.change(screen.getByLabelText(`Kredit baris ${index}`), { target: { value: credit } });
}

describe('journal list', () => {
  it('loads the first page of 20 and marks voided entries', async () => {
    bridge = baseBridge([entry(3), entry(2, { is_voided: true, description: '[BATAL] Entri 2' }), entry(1)]);
    render(<JournalScreen />);
    expect(await screen.findByText('[BATAL] Entri 2')).toBeInTheDocument();
    expect(bridge.argsOf('list_journal_entries')[0]).toEqual({ organizationId: 'org-1', page: 1, pageSize: 20 });
    expect(screen.getByText('3 entri jurnal tercatat')).toBeInTheDocument();
    const voided = screen.getByText('[BATAL] Entri 2').closest('tr')!;
    expect(within(voided).getByText('BATAL')).toBeInTheDocument();
    expect(within(voided).queryByRole('button', { name: 'Batalkan' })).toBeNull();
    expect(screen.getAllByRole('button', { name: 'Batalkan' })).toHaveLength(2);
    expect(within(screen.getByText('Entri 3').closest('tr')!).getAllByText('150.000')).toHaveLength(2);
    expect(screen.getByRole('button', { name: 'Berikutnya' })).toBeDisabled();
  });

  it('pages on while a page is full', async () => {
    const full = Array.from({ length: 20 }, (_, i) => entry(40 - i));
    bridge = baseBridge(full);
    render(<JournalScreen />);
    const next = await screen.findByRole('button', { name: 'Berikutnya' });
    await waitFor(() => expect(next).toBeEnabled());
    expect(screen.getByRole('button', { name: 'Sebelumnya' })).toBeDisabled();
    fireEvent.click(next);
    await waitFor(() => expect(bridge.argsOf('list_journal_entries').at(-1)).toMatchObject({ page: 2, pageSize: 20 }));
    expect(screen.getByText('Halaman 2')).toBeInTheDocument();
  });

  it('shows the empty state for an organisation without entries', async () => {
    bridge = baseBridge([]);
    render(<JournalScreen />);
    expect(await screen.findByText('Belum ada jurnal')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: '+ Buat Jurnal Pertama' }));
    expect(screen.getByText('Jurnal Baru')).toBeInTheDocument();
  });
});

// An entry another installation posted showed only once the screen was left.
describe('a pull while the screen is open', () => {
  const rent = { ...defaultAccounts[0], id: 'acc-5-1009', code: '5-1009', name: 'Beban Sewa Gudang', account_type: 'expense' };

  it('shows the entry that arrived in the open list', async () => {
    const entries = [entry(1)];
    bridge = baseBridge(entries);
    render(<JournalScreen />);
    expect(await screen.findByText('Entri 1')).toBeInTheDocument();
    entries.unshift(entry(2, { description: 'Sewa gudang dari kasir' }));
    pullApplied();
    expect(await screen.findByText('Sewa gudang dari kasir')).toBeInTheDocument();
  });

  it('keeps the entry being typed, and offers the account that arrived', async () => {
    bridge = baseBridge();
    render(<JournalScreen />);
    await openForm();
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'Listrik Maret' } });
    fillLine(1, 'acc-5-1002', '150.000', '');
    bridge.on('list_accounts', () => [...defaultAccounts, rent]);
    pullApplied();
    await waitFor(() => expect(within(screen.getByLabelText('Akun baris 2')).getByText('5-1009 — Beban Sewa Gudang')).toBeInTheDocument());
    expect(screen.getByLabelText('Keterangan *')).toHaveValue('Listrik Maret');
    expect(screen.getByLabelText('Akun baris 1')).toHaveValue('acc-5-1002');
    expect(screen.getByLabelText('Debit baris 1')).toHaveValue('150.000');
  });
});

describe('voiding', () => {
  it('asks first, voids, queues the voided entry and its reversal, and reloads', async () => {
    bridge = baseBridge();
    const questions: Record<string, unknown>[] = [];
    bridge.on('plugin:dialog|message', dialogAnswering(true, questions));
    bridge.on('delete_journal_entry', () => {
      const reversal = entry(3, { source_type: 'reversal', source_id: 'je-2' });
      bridge.on('list_journal_entries', () => [reversal, entry(2, { source_type: 'voided', is_voided: true }), entry(1)]);
      return { reversal_entry_id: 'je-3', document_type: null, document_id: null };
    });
    render(<JournalScreen />);
    const row = (await screen.findByText('Entri 2')).closest('tr')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Batalkan' }));
    await waitFor(() => expect(bridge.argsOf('delete_journal_entry')).toEqual([{ journalEntryId: 'je-2' }]));
    expect(questions[0]).toMatchObject({
      title: 'Batalkan Jurnal',
      kind: 'warning',
      message:
        'Batalkan jurnal #2 "Entri 2"?\n\nJurnal akan ditandai BATAL dan dibuat jurnal koreksi otomatis (reversal).\n\nAudit trail tetap tersimpan.',
    });
    // The first page, and the same page again after the void; the reply named the reversal.
    await waitFor(() => expect(bridge.argsOf('list_journal_entries')).toHaveLength(2));
    expect(await screen.findByText('BATAL')).toBeInTheDocument();
    expect(getSyncQueue().map(({ entity_type, entity_id, action }) => [entity_type, entity_id, action])).toEqual([
      ['journal_entry', 'je-2', 'create'],
      ['journal_entry', 'je-3', 'create'],
    ]);
  });

  it('changes nothing when the answer is No', async () => {
    bridge = baseBridge();
    bridge.on('plugin:dialog|message', dialogAnswering(false));
    render(<JournalScreen />);
    fireEvent.click((await screen.findAllByRole('button', { name: 'Batalkan' }))[0]);
    await waitFor(() => expect(bridge.argsOf('plugin:dialog|message')).toHaveLength(1));
    expect(bridge.argsOf('delete_journal_entry')).toHaveLength(0);
    expect(getSyncQueue()).toEqual([]);
  });

  it("shows the back end's refusal and queues nothing", async () => {
    bridge = baseBridge();
    bridge.on('plugin:dialog|message', dialogAnswering(true));
    bridge.on('delete_journal_entry', refuse('Tidak bisa membatalkan jurnal pada periode yang sudah ditutup.'));
    render(<JournalScreen />);
    fireEvent.click((await screen.findAllByRole('button', { name: 'Batalkan' }))[0]);
    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal: Tidak bisa membatalkan jurnal pada periode yang sudah ditutup.'));
    expect(getSyncQueue()).toEqual([]);
  });
});

describe('entry form', () => {
  it('reads amounts with thousands dots and sen, refuses a third decimal and shows the balance line', async () => {
    bridge = baseBridge();
    render(<JournalScreen />);
    await openForm();
    const indicator = screen.getByText('Masukkan nilai debit dan kredit');
    expect(indicator).toHaveClass('balance-indicator');
    expect(indicator).not.toHaveClass('balanced');

    fireEvent.change(screen.getByLabelText('Debit baris 1'), { target: { value: '1250000' } });
    expect(screen.getByLabelText('Debit baris 1')).toHaveValue('1.250.000');
    fireEvent.change(screen.getByLabelText('Debit baris 1'), { target: { value: '1.250.000,50' } });
    expect(screen.getByLabelText('Debit baris 1')).toHaveValue('1.250.000,50');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByTestId('debit-total')).toHaveTextContent('1.250.000,5');
    fireEvent.change(screen.getByLabelText('Debit baris 1'), { target: { value: '1.250.000,505' } });
    expect(screen.getByLabelText('Debit baris 1')).toHaveValue('1.250.000,505');
    expect(screen.getByRole('alert')).toHaveTextContent('Paling banyak dua angka di belakang koma.');
    expect(screen.getByTestId('debit-total')).toHaveTextContent('1.250.000,5');
    fireEvent.change(screen.getByLabelText('Debit baris 1'), { target: { value: '1.250.000' } });
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.change(screen.getByLabelText('Kredit baris 2'), { target: { value: '1249999' } });
    expect(screen.getByText('✕ Selisih: Rp 1')).toHaveClass('balance-indicator', 'unbalanced');

    fireEvent.change(screen.getByLabelText('Kredit baris 2'), { target: { value: '1250000' } });
    expect(screen.getByText('✓ Seimbang')).toHaveClass('balance-indicator', 'balanced');
    expect(screen.getByTestId('debit-total')).toHaveTextContent('1.250.000');

    fireEvent.change(screen.getByLabelText('Kredit baris 2'), { target: { value: '' } });
    expect(screen.getByLabelText('Kredit baris 2')).toHaveValue('');
  });

  it('enables saving only when balanced with a description', async () => {
    bridge = baseBridge();
    render(<JournalScreen />);
    await openForm();
    fillLine(1, 'acc-5-1003', '100000', '');
    fillLine(2, 'acc-1-1000', '', '100000');
    const save = screen.getByRole('button', { name: 'Simpan Jurnal' });
    expect(save).toBeDisabled();
    expect(screen.getByText('Isi keterangan dulu')).toBeInTheDocument();
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'Beli ATK' } });
    expect(save).toBeEnabled();
    expect(screen.queryByText('Isi keterangan dulu')).toBeNull();
  });

  it('hints the usual side of an account class', async () => {
    bridge = baseBridge();
    render(<JournalScreen />);
    await openForm();
    fillLine(1, 'acc-4-1000', '5000', '');
    fillLine(2, 'acc-1-1000', '', '5000');
    expect(screen.getByText('Saran: isi di Kredit')).toBeInTheDocument();
    expect(screen.getByText('Saran: isi di Debit')).toBeInTheDocument();
  });

  it('adds lines and never removes below two', async () => {
    bridge = baseBridge();
    render(<JournalScreen />);
    await openForm();
    expect(screen.getByLabelText('Hapus baris 1')).toBeDisabled();
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Baris' }));
    expect(screen.getByLabelText('Hapus baris 3')).toBeEnabled();
    fireEvent.click(screen.getByLabelText('Hapus baris 3'));
    expect(screen.queryByLabelText('Akun baris 3')).toBeNull();
    expect(screen.getByLabelText('Hapus baris 2')).toBeDisabled();
  });

  it('saves the lines with accounts, queues the entry, shows warnings and clears the form', async () => {
    bridge = baseBridge();
    bridge.on('create_journal_entry', ({ input }) => ({
      ...entry(3),
      ...(input as object),
      warnings: ['Saldo Kas (1-1000) menjadi negatif: Rp -100000'],
    }));
    render(<JournalScreen />);
    await openForm();
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'Beli ATK' } });
    fireEvent.change(screen.getByLabelText('Tanggal'), { target: { value: '2025-03-07' } });
    fillLine(1, 'acc-5-1003', '100000', '');
    fillLine(2, 'acc-1-1000', '', '100000');
    fireEvent.click(screen.getByRole('button', { name: '+ Tambah Baris' }));
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Jurnal' }));

    await waitFor(() => expect(screen.getByText('Jurnal')).toBeInTheDocument());
    expect(bridge.argsOf('create_journal_entry')[0]).toEqual({
      input: {
        organization_id: 'org-1',
        date: '2025-03-07',
        description: 'Beli ATK',
        lines: [
          { account_id: 'acc-5-1003', debit_amount: 100000, credit_amount: 0 },
          { account_id: 'acc-1-1000', debit_amount: 0, credit_amount: 100000 },
        ],
      },
    });
    expect(alert).toHaveBeenCalledWith('⚠️ Peringatan:\nSaldo Kas (1-1000) menjadi negatif: Rp -100000\n\nJurnal tetap tersimpan.');
    expect(getSyncQueue()).toEqual([expect.objectContaining({ entity_type: 'journal_entry', entity_id: 'je-3', action: 'create' })]);

    fireEvent.click(screen.getByRole('button', { name: '+ Jurnal Baru' }));
    expect(screen.getByLabelText('Keterangan *')).toHaveValue('');
    expect(screen.getByLabelText('Tanggal')).toHaveValue('2025-03-07');
    expect(screen.getByLabelText('Debit baris 1')).toHaveValue('');
    expect(screen.queryByLabelText('Akun baris 3')).toBeNull();
  });

  it('keeps what was typed when the back end refuses', async () => {
    bridge = baseBridge();
    bridge.on('create_journal_entry', refuse('Debit dan kredit tidak seimbang'));
    render(<JournalScreen />);
    await openForm();
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: '<b>Beli</b> ATK' } });
    fillLine(1, 'acc-5-1003', '100000', '');
    fillLine(2, '', '', '100000');
    fireEvent.click(screen.getByRole('button', { name: 'Simpan Jurnal' }));

    await waitFor(() => expect(alert).toHaveBeenCalledWith('Gagal menyimpan: Debit dan kredit tidak seimbang'));
    expect(bridge.argsOf('create_journal_entry')[0]).toMatchObject({ input: { lines: [{ account_id: 'acc-5-1003' }] } });
    expect(screen.getByLabelText('Keterangan *')).toHaveValue('<b>Beli</b> ATK');
    expect(screen.getByLabelText('Debit baris 1')).toHaveValue('100.000');
    expect(screen.getByLabelText('Kredit baris 2')).toHaveValue('100.000');
    expect(getSyncQueue()).toEqual([]);
  });
});

describe('account suggestions', () => {
  const suggestion = { account_id: 'acc-5-1002', account_code: '5-1002', account_name: 'Beban Listrik', confidence: 0.85, reasoning: null, position: 'debit' };

  it('asks once, 500 ms after the third character, and fills a line', async () => {
    vi.useFakeTimers();
    bridge = baseBridge();
    bridge.on('get_ai_suggestions', () => ({ suggestions: [suggestion], ai_available: false, provider: 'Lokal (Offline)' }));
    render(<JournalScreen />);
    await act(async () => undefined);
    fireEvent.click(screen.getByRole('button', { name: '+ Jurnal Baru' }));
    const description = screen.getByLabelText('Keterangan *');

    fireEvent.change(description, { target: { value: 'Li' } });
    await act(async () => vi.advanceTimersByTime(1000));
    expect(bridge.argsOf('get_ai_suggestions')).toHaveLength(0);

    fireEvent.change(description, { target: { value: 'Lis' } });
    await act(async () => vi.advanceTimersByTime(300));
    fireEvent.change(description, { target: { value: 'List' } });
    await act(async () => vi.advanceTimersByTime(499));
    expect(bridge.argsOf('get_ai_suggestions')).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(1));
    expect(bridge.argsOf('get_ai_suggestions')).toEqual([{ organizationId: 'org-1', description: 'List' }]);

    const choice = screen.getByRole('button', { name: /5-1002 — Beban Listrik/ });
    expect(choice).toHaveTextContent('D');
    expect(choice).toHaveTextContent('85%');
    fireEvent.click(choice);
    expect(screen.getByLabelText('Akun baris 1')).toHaveValue('acc-5-1002');
    await act(async () => vi.advanceTimersByTime(50));
    expect(document.activeElement).toBe(screen.getByLabelText('Debit baris 1'));

    fireEvent.change(description, { target: { value: 'Li' } });
    expect(screen.queryByText(/Saran AI/)).toBeNull();
  });

  it('hides the panel when the command fails', async () => {
    vi.useFakeTimers();
    bridge = baseBridge();
    render(<JournalScreen />);
    await act(async () => undefined);
    fireEvent.click(screen.getByRole('button', { name: '+ Jurnal Baru' }));
    bridge.on('get_ai_suggestions', () => ({ suggestions: [suggestion], ai_available: false, provider: 'x' }));
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'Listrik' } });
    await act(async () => vi.advanceTimersByTime(500));
    expect(screen.getByText(/Saran AI/)).toBeInTheDocument();
    bridge.on('get_ai_suggestions', refuse('Command get_ai_suggestions not found'));
    fireEvent.change(screen.getByLabelText('Keterangan *'), { target: { value: 'Listrik kantor' } });
    await act(async () => vi.advanceTimersByTime(500));
    expect(screen.queryByText(/Saran AI/)).toBeNull();
  });
});
