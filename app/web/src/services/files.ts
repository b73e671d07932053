// Files the user picked, read by the back end (the page cannot read them).
import { invoke } from './bridge';

// The whole file as bytes.
export async function readFileBytes(path: string): Promise<Uint8Array> {
  return Uint8Array.from(await invoke<number[]>('read_file_bytes', { path }));
}

// The whole file as UTF-8 text.
export function readFileText(path: string): Promise<string> {
  return invoke<string>('read_file_text', { path });
}
