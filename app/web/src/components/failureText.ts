// The line a screen shows when a call fails: "Gagal: " and the reason, which
// is the bridge's error text or the message of an error the page raised.
export function failureText(error: unknown): string {
  return `Gagal: ${error instanceof Error ? error.message : String(error)}`;
}
