// Today as the back end has it: the UTC calendar day as year-month-day. A new
// entry's date, the depreciation run's date and the closing screen's test of
// whether a month has ended all read it, so they agree with the back end.
export function todayUtc(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}
