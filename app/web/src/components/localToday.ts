// Today where the book is kept: the calendar day of this computer's own time
// zone, as year-month-day, the day the back end dates what it writes itself
// (a void's reversal, a count, the recurring entries). Every date a form
// proposes, the depreciation run's date and the closing screen's test of
// whether a month has ended read it. `daysAhead` counts calendar days on from
// today, as a due date does.
export function localToday(daysAhead = 0, now: Date = new Date()): string {
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate() + daysAhead);
  const two = (n: number) => String(n).padStart(2, '0');
  return `${String(day.getFullYear()).padStart(4, '0')}-${two(day.getMonth() + 1)}-${two(day.getDate())}`;
}
