// The desktop shell's secret store (the system's Secret Service).
import { invoke } from './bridge';

// The texts with which the shell says that no secret store exists at all, as
// opposed to one that exists and failed.
const UNAVAILABLE = new Set(['Secret Service tidak tersedia', 'Aplikasi desktop tidak tersedia']);

export function isSecretStoreUnavailable(error: unknown): boolean {
  return typeof error === 'string' && UNAVAILABLE.has(error);
}

export function getSecret(key: string): Promise<string | null> {
  return invoke<string | null>('plugin:secrets|get', { key });
}

export async function setSecret(key: string, value: string): Promise<void> {
  await invoke<null>('plugin:secrets|set', { key, value });
}

export async function deleteSecret(key: string): Promise<void> {
  await invoke<null>('plugin:secrets|delete', { key });
}
