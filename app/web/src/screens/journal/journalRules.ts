// Rules of the manual entry form, kept apart from the screen so they can be
// checked case by case.

import { differToTheSen, formatRupiah, toSen } from '../../components/money';

export interface FormLine {
  id: number;
  accountId: string;
  description: string;
  debit: number;
  credit: number;
}

export const PAGE_SIZE = 20;

export function initialLines(): FormLine[] {
  return [
    { id: 1, accountId: '', description: '', debit: 0, credit: 0 },
    { id: 2, accountId: '', description: '', debit: 0, credit: 0 },
  ];
}

export interface Totals {
  debit: number;
  credit: number;
}

// Totals count every line, with or without an account.
export function totals(lines: { debit: number; credit: number }[]): Totals {
  return lines.reduce((sum, line) => ({ debit: sum.debit + line.debit, credit: sum.credit + line.credit }), { debit: 0, credit: 0 });
}

export type BalanceState =
  | { kind: 'balanced'; text: string }
  | { kind: 'empty'; text: string }
  | { kind: 'unbalanced'; text: string };

// Balanced as the books balance an entry, to the sen: what they would
// refuse is never shown as balanced.
export function balanceState({ debit, credit }: Totals): BalanceState {
  if (!differToTheSen(debit, credit) && debit > 0) return { kind: 'balanced', text: '✓ Seimbang' };
  if (debit === 0 && credit === 0) return { kind: 'empty', text: 'Masukkan nilai debit dan kredit' };
  return { kind: 'unbalanced', text: `✕ Selisih: ${formatRupiah(toSen(Math.abs(debit - credit)))}` };
}

// Which side an account class normally takes: revenue, equity and liability
// accounts grow on the credit side, assets and expenses on the debit side.
export function sideHints(accountCode: string | undefined, debit: number, credit: number): { debit: string | null; credit: string | null } {
  const code = accountCode ?? '';
  const creditNormal = ['4-', '3-', '2-'].some((prefix) => code.startsWith(prefix));
  const debitNormal = ['1-', '5-'].some((prefix) => code.startsWith(prefix));
  return {
    debit: debit > 0 && creditNormal ? 'Saran: isi di Kredit' : null,
    credit: credit > 0 && debitNormal ? 'Saran: isi di Debit' : null,
  };
}

// Lines sent to the back end: those with an account and an amount, in form order.
export function entryLines(lines: FormLine[]): { account_id: string; debit_amount: number; credit_amount: number }[] {
  return lines
    .filter((line) => line.accountId !== '' && (line.debit > 0 || line.credit > 0))
    .map((line) => ({ account_id: line.accountId, debit_amount: line.debit, credit_amount: line.credit }));
}

// The line that a chosen account suggestion fills, or -1 when every line has an account.
export function suggestionTarget(lines: FormLine[], position: string | null): number {
  const open = (line: FormLine) => line.accountId === '';
  const firstOpen = lines.findIndex(open);
  let preferred = -1;
  if (position === 'debit') {
    preferred = lines.findIndex((line) => open(line) && line.credit === 0);
  } else if (position === 'kredit') {
    preferred = lines.findIndex((line, index) => open(line) && line.debit === 0 && index > 0);
  }
  return preferred >= 0 ? preferred : firstOpen;
}

export function voidQuestion(entryNumber: number, description: string): string {
  return (
    `Batalkan jurnal #${entryNumber} "${description}"?\n\n` +
    'Jurnal akan ditandai BATAL dan dibuat jurnal koreksi otomatis (reversal).\n\n' +
    'Audit trail tetap tersimpan.'
  );
}

export function warningsMessage(warnings: string[]): string {
  return `⚠️ Peringatan:\n${warnings.join('\n')}\n\nJurnal tetap tersimpan.`;
}
