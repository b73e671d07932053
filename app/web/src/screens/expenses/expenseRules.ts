// Rules of the expenses screen.

export const PAGE_SIZE = 20;

export function canSave(description: string, amount: number, saving: boolean): boolean {
  return description !== '' && amount > 0 && !saving;
}

export const EXPENSE_NO_VALUE = 'Biaya harus memiliki nilai';

// Why the form cannot be saved for its amount, as the books refuse it.
export function amountReason(amount: number): string | null {
  return amount > 0 ? null : EXPENSE_NO_VALUE;
}

export function pageOf<T>(items: T[], page: number): T[] {
  return items.slice((page - 1) * PAGE_SIZE, page * PAGE_SIZE);
}

export function totalOf(items: { amount: number }[]): number {
  return items.reduce((sum, item) => sum + item.amount, 0);
}
