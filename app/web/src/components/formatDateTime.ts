// A time stamp as the screens show it: "05 Mar 2025 14.30" in the id-ID
// convention, local time. An unreadable text is returned unchanged.
export function formatDateTime(text: string): string {
  try {
    const date = new Date(text);
    if (Number.isNaN(date.getTime())) throw new RangeError('Invalid time value');
    const day = date.toLocaleDateString('id-ID', { day: '2-digit', month: 'short', year: 'numeric' });
    const time = date.toLocaleTimeString('id-ID', { hour: '2-digit', minute: '2-digit' });
    return `${day} ${time}`;
  } catch {
    return text;
  }
}
