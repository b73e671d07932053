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

// An import that left a movement out is a warning, whatever it stored.
export function importWarns(result: BankImportResult): boolean {
  return result.not_imported_count > 0;
}

// The import's first line: what it stored, that a movement was left out, or
// that the account held every movement of the file already (a file with
// nothing to store otherwise is refused).
export function importHeadline(result: BankImportResult): string {
  const missing = result.not_imported_count;
  if (missing > 0) {
    const stored = result.imported_count > 0 ? `${result.imported_count} transaksi diimpor` : 'Tidak ada mutasi baru';
    return `⚠ ${stored}, ${missing} mutasi tidak diimpor`;
  }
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

// The movements left out, each at its line; those past the named ones counted.
export function unreadLines(count: number, lines: SkippedLine[]): string[] {
  const named = lines.map(skippedLineText);
  return count > lines.length ? [...named, `… dan ${count - lines.length} baris lain`] : named;
}

// What to do about a movement left out: the same file again adds only what is missing.
export const MEND_ADVICE =
  'Periksa baris itu di file. Setelah diperbaiki, impor lagi file yang sama: hanya mutasi yang belum ada yang ditambahkan.';

export const REFUSED_HEADLINE = '⚠ File tidak diimpor';

// The balances the file states, which its movements made.
export function balanceLine(balance: StatementBalance): string {
  return `✓ Saldo di file cocok dengan mutasinya: saldo awal ${moneyText(balance.opening_balance)}, saldo akhir ${moneyText(balance.closing_balance)}`;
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
