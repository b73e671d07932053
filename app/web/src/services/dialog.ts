// Native dialogs of the desktop shell.
import { invoke } from './bridge';

export type DialogKind = 'info' | 'warning' | 'error';

export interface AskOptions {
  title: string;
  kind: DialogKind;
}

// The native Yes/No message box: true exactly when the user answers Yes.
export async function askYesNo(message: string, options: AskOptions): Promise<boolean> {
  const answer = await invoke<boolean>('plugin:dialog|message', {
    message,
    title: options.title,
    kind: options.kind,
    buttons: 'YesNo',
  });
  return answer === true;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

// The native file-open dialog: the chosen path, or null when cancelled.
export function openFileDialog(options: { title?: string; filters?: FileFilter[] } = {}): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|open', { ...options, multiple: false, directory: false });
}

// The native file-save dialog: the chosen path, or null when cancelled.
export function saveFileDialog(
  options: { title?: string; defaultPath?: string; filters?: FileFilter[] } = {},
): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', options);
}

export type DownloadOutcome = 'saved' | 'cancelled' | 'failed';

// How the window's save of the page's next download ended. The window asks
// where to save every download of the page and reports the end as the event
// "bukira-download"; it tells a failure to the user itself.
export function nextDownloadOutcome(): Promise<DownloadOutcome> {
  return new Promise((resolve) => {
    window.addEventListener('bukira-download', (event) => resolve((event as CustomEvent<DownloadOutcome>).detail), { once: true });
  });
}
