// Rules of the recurring-transactions form.

// Days 1 to 28 only: every month has them, so a schedule never skips a month.
export const DAY_OPTIONS: number[] = Array.from({ length: 28 }, (_, index) => index + 1);

// The first day of the current month in local time.
export function firstOfMonth(now: Date = new Date()): string {
  return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-01`;
}

export function canSave(description: string, amount: number, saving: boolean): boolean {
  return description !== '' && amount > 0 && !saving;
}

