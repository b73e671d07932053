// Inline styles shared by the closing screen's parts.
export const muted = { color: 'var(--color-neutral-500)' } as const;
export const mono = { fontFamily: 'var(--font-mono)' } as const;
