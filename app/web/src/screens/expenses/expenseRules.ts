// Rules of the expenses screen.
import { readAmount } from '../../components/amount';

export const PAGE_SIZE = 20;

// The amount typed in the form: 0 while the text is empty or does not read.
export function amountOf(text: string): number {
  const reading = readAmount(text);
  return reading.ok ? reading.value : 0;
}

export function canSave(description: string, amount: number, saving: boolean): boolean {
  return description !== '' && amount > 0 && !saving;
}

export function pageOf<T>(items: T[], page: number): T[] {
  return items.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);
}

export function totalOf(items: { amount: number }[]): number {
  return items.reduce((sum, item) => sum + item.amount, 0);
}
