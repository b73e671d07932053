// Rules of the bank screen: its money text, the naming of skipped statement
// lines, the chart accounts a bank account may be tied to, and the ranking of
// journal entries for a statement line.
import { formatNumber, formatRupiah } from '../../components/money';
import type { Account } from '../../services/accounts';
import type { BankTransaction, SkippedLine } from '../../services/bank';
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

export interface RankedCandidate {
  entry: JournalEntry;
  total: number;
  matches: boolean;
}

// Amount matches first, then the nearest date; the list's own order (highest
// entry number first) among equals. Only the first fifteen are shown.
export function rankCandidates(entries: JournalEntry[], line: BankTransaction): RankedCandidate[] {
  return entries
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
