// Rules of the bank screen: its money text, what an import tells of the
// lines it did not store and of the file's balances, the chart accounts a
// bank account may be tied to, and the ranking of journal entries for a
// statement line.
import { formatNumber, formatRupiah } from '../../components/money';
import type { Account } from '../../services/accounts';
import type { BankImportResult, BankTransaction, SkippedLine, StatementBalance } from '../../services/bank';
import type { JournalEntry } from '../../services/journal';

export const PAGE_SIZE = 20;
export const SHOWN_CANDIDATES = 15;

// "+Rp 500.000" for money in (and zero), "-Rp 250.000" for money out.
export function moneyText(amount: number): string {
  return `${amount >= 0 ? '+' : '-'}Rp ${formatNumber(Math.abs(amount))}`;
}

// "Baris 3: saldo awal, bukan mutasi", as the product import names its refused rows.
export function skippedLineText(skipped: SkippedLine): string {
  return `Baris ${skipped.line}: ${skipped.reason}`;
}

// The import's first line: what it stored, or that the account held every
// movement of the file already (a file with nothing to store otherwise is refused).
export function importHeadline(result: BankImportResult): string {
  if (result.imported_count === 0) {
    return `Tidak ada mutasi baru: ${result.already_imported_count} mutasi sudah diimpor sebelumnya`;
  }
  const skipped = result.skipped_count > 0 ? ` (${result.skipped_count} baris dilewati)` : '';
  return `✓ Berhasil impor ${result.imported_count} transaksi${skipped}`;
}

// The skipped lines that look like a movement, which the user must hear of,
// and the others: account information, balances, totals, lines already imported.
export function splitSkippedLines(lines: SkippedLine[]): { unread: SkippedLine[]; others: SkippedLine[] } {
  return { unread: lines.filter((line) => line.kind === 'movement'), others: lines.filter((line) => line.kind !== 'movement') };
}

// "1 mutasi tidak diimpor: Baris 16: …", the lines one after another as a
// refused file names them; those past the named ones counted.
export function unreadWarning(count: number, lines: SkippedLine[]): string {
  const rest = count > lines.length ? ` (dan ${count - lines.length} baris lain)` : '';
  return `${count} mutasi tidak diimpor: ${lines.map(skippedLineText).join('; ')}${rest}`;
}

// The file's closing balance beside what the imported movements give there.
export function balanceLine(balance: StatementBalance): string {
  return `Saldo akhir di file: ${moneyText(balance.closing_balance)} · Saldo dari mutasi yang diimpor: ${moneyText(balance.imported_balance)}`;
}

export function mismatchText(balance: StatementBalance): string | null {
  const mismatch = balance.first_mismatch;
  if (!mismatch) return null;
  return `Saldo tidak cocok mulai Baris ${mismatch.line}: file menulis ${moneyText(mismatch.file_balance)}, mutasi yang diimpor memberi ${moneyText(mismatch.imported_balance)}`;
}

// Cash and bank accounts of the chart: codes "1-1…" and "1-2…", in the store's order.
export function chartOptions(accounts: Account[]): Account[] {
  return accounts.filter((account) => account.code.startsWith('1-1') || account.code.startsWith('1-2'));
}

export function debitTotal(entry: JournalEntry): number {
  return entry.lines.reduce((sum, line) => sum + line.debit_amount, 0);
}

// Amounts that differ by less than one rupiah are the same.
export function amountsMatch(total: number, lineAmount: number): boolean {
  return Math.abs(total - Math.abs(lineAmount)) < 1;
}

function dayNumber(date: string): number {
  const [year, month, day] = date.split('-').map(Number);
  return Date.UTC(year, month - 1, day) / 86_400_000;
}

// Whole days between two "YYYY-MM-DD" dates; a date that does not read is
// farther than any other.
export function dayDistance(a: string, b: string): number {
  const distance = Math.abs(dayNumber(a) - dayNumber(b));
  return Number.isFinite(distance) ? distance : Number.POSITIVE_INFINITY;
}

// A voided entry and the reversal that voided it move nothing: neither is a match.
function matchable(entry: JournalEntry): boolean {
  return !entry.is_voided && entry.source_type !== 'reversal';
}

export interface RankedCandidate {
  entry: JournalEntry;
  total: number;
  matches: boolean;
}

// Amount matches first, then the nearest date; the list's own order (highest
// entry number first) among equals. Only the first fifteen are shown, voided
// entries and reversals never.
export function rankCandidates(entries: JournalEntry[], line: BankTransaction): RankedCandidate[] {
  return entries
    .filter(matchable)
    .map((entry, index) => {
      const total = debitTotal(entry);
      return { entry, total, matches: amountsMatch(total, line.amount), distance: dayDistance(entry.date, line.date), index };
    })
    .sort((a, b) => {
      if (a.matches !== b.matches) return a.matches ? -1 : 1;
      if (a.distance !== b.distance) return a.distance < b.distance ? -1 : 1;
      return a.index - b.index;
    })
    .slice(0, SHOWN_CANDIDATES)
    .map(({ entry, total, matches }) => ({ entry, total, matches }));
}

export function differenceQuestion(total: number, lineAmount: number): string {
  return `Jumlah jurnal (${formatRupiah(total)}) berbeda dengan transaksi bank (${formatRupiah(Math.abs(lineAmount))}).\n\nTetap cocokkan?`;
}
