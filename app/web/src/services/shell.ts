// The desktop shell's "open": hands a web address to the system's browser.
import { invoke } from './bridge';

export async function openExternal(path: string): Promise<void> {
  await invoke<null>('plugin:shell|open', { path });
}
