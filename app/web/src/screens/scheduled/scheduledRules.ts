// Rules of the recurring-transactions form.

export { EXPENSE_CATEGORIES as EXPENSE_ACCOUNTS } from '../../components/expenseCategories';

// Days 1 to 28 only: every month has them, so a schedule never skips a month.
export const DAY_OPTIONS: number[] = Array.from({ length: 28 }, (_, index) => index + 1);

// The first day of the current month in local time.
export function firstOfMonth(now: Date = new Date()): string {
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-01`;
}

// The amount field's text turned into a number; an empty field gives 0.
export function parseAmountField(text: string): number {
  if (text.trim() === '') return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

export function canSave(description: string, amount: number, saving: boolean): boolean {
  return description !== '' && amount > 0 && !saving;
}

