// What the desktop shell tells the page before it runs, and the cloud
// addresses derived from it.

export interface BukiraConfig {
  cloudUrl: string | null;
  version: string;
  websiteUrl: string;
  automation: boolean;
}

declare global {
  interface Window {
    __BUKIRA_CONFIG__?: Partial<BukiraConfig>;
  }
}

// The page's own version text; the sidebar and the settings header show it.
export const APP_VERSION = '0.2.9';

interface CloudAddresses {
  builtIn: string | null;
  base: string | null;
}

let addresses: CloudAddresses | null = null;

function nonEmpty(text: unknown): string | null {
  return typeof text === 'string' && text !== '' ? text : null;
}

function readLocal(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// Reads the injected configuration and the `bukira-api-url` override once;
// main.tsx calls it before anything is drawn, so a later change of the
// override takes effect at the next page load.
export function captureStartupConfig(): void {
  const builtIn = nonEmpty(window.__BUKIRA_CONFIG__?.cloudUrl);
  addresses = { builtIn, base: nonEmpty(readLocal('bukira-api-url')) ?? builtIn };
}

function current(): CloudAddresses {
  if (!addresses) captureStartupConfig();
  return addresses!;
}

// Base address of the account client and the background synchronisation:
// the override when set, else the built-in address; null means no cloud.
export function cloudBaseUrl(): string | null {
  return current().base;
}

// The cloud service's own address, which the organisation registration and
// the settings' cloud cards always use.
export function builtInCloudUrl(): string | null {
  return current().builtIn;
}

export function websiteUrl(): string | null {
  return nonEmpty(window.__BUKIRA_CONFIG__?.websiteUrl);
}

const LOOPBACK_HOSTS = new Set(['localhost', '[::1]']);

// Whether a sign-in token may be sent to this address: only over https, or
// over plain http to this machine itself. Anything else would put the token
// on the network in the clear.
export function mayCarryToken(url: string): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  if (parsed.protocol === 'https:') return true;
  if (parsed.protocol !== 'http:') return false;
  const host = parsed.hostname.toLowerCase();
  return LOOPBACK_HOSTS.has(host) || /^127\.\d{1,3}\.\d{1,3}\.\d{1,3}$/.test(host);
}
