// A page signed in to a cloud account, for tests of what is queued for the
// cloud: a cloud address, and a sign-in whose reply carries `token`. A fake
// bridge, when one is installed, answers the secret store's writes; without
// one the token is kept in browser storage. `signOutOfCloud` undoes both.
import { apiLogin, apiLogout } from '../services/cloudAccount';
import { captureStartupConfig } from '../services/config';
import { installFakeBridge, type FakeBridge } from './bridgeFake';

export const TEST_CLOUD = 'https://cloud.bukira.test';

export async function signInToCloud(bridge?: FakeBridge, token = 'tok'): Promise<void> {
  window.__BUKIRA_CONFIG__ = { cloudUrl: TEST_CLOUD };
  captureStartupConfig();
  bridge?.on('plugin:secrets|set', () => null);
  bridge?.on('plugin:secrets|delete', () => null);
  const fetch = globalThis.fetch;
  globalThis.fetch = async () => new Response(JSON.stringify({ token, user: { name: 'Sari' } }), { status: 200 });
  try {
    await apiLogin('sari@toko.id', 'rahasia');
  } finally {
    globalThis.fetch = fetch;
  }
}

export function signOutOfCloud(): void {
  apiLogout();
  delete window.__BUKIRA_CONFIG__;
  captureStartupConfig();
}

// A fake bridge answering what a synchronisation cycle asks of the engine
// (no run entries, nothing waiting, the pushed rows heard, an apply that
// takes nothing in), with `handlers` added or put in their place.
export function installCycleBridge(handlers: Parameters<typeof installFakeBridge>[0] = {}): FakeBridge {
  return installFakeBridge({
    apply_remote_changes: () => ({ applied: 0, skipped: 0, errors: [] }),
    get_waiting_remote_changes: () => ({ count: 0, first_reason: null }),
    take_run_entries: () => [],
    mark_records_pushed: () => null,
    ...handlers,
  });
}
