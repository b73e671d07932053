// The desktop shell's updater: the feed and the signing key come from the
// shell's own configuration, so the page passes neither.
import { invoke } from './bridge';

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  notes?: string | null;
  date?: string | null;
  available: boolean;
}

export function checkForUpdate(): Promise<UpdateInfo | null> {
  return invoke<UpdateInfo | null>('plugin:updater|check', {});
}

// Does not come back on success: the shell starts the installer and exits.
export async function downloadAndInstall(): Promise<void> {
  await invoke<null>('plugin:updater|download_and_install', {});
}

export function updateAlertText(update: UpdateInfo): string {
  const notes = update.notes ? update.notes : 'Versi baru Bukira tersedia.';
  return `Update wajib: v${update.version}\n\n${notes}\n\nApp akan di-update sekarang.`;
}

// Every offered update is installed: the alert only informs. Failures reach
// the developer console and nothing else.
export async function runUpdateCheck(alert: (text: string) => void = (text) => window.alert(text)): Promise<void> {
  try {
    const update = await checkForUpdate();
    if (!update || update.available === false) return;
    alert(updateAlertText(update));
    await downloadAndInstall();
  } catch (error) {
    console.log('Update check skipped:', error);
  }
}
