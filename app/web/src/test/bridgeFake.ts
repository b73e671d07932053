// A stand-in for the desktop shell's command bridge in component tests: each
// command answers from a handler; a handler that throws rejects the call with
// that text, as the real bridge does. Arguments and answers cross as JSON
// text, as they do in the window.
import { act } from '@testing-library/react';
import startupCallsScript from '../../public/startup-calls.js?raw';
import { initialAppState, useAppStore, type AppFields } from '../store/appStore';

type Args = Record<string, unknown>;
type Handler = (args: Args) => unknown;

export interface FakeBridge {
  calls: { cmd: string; args: Args }[];
  on(cmd: string, handler: Handler): void;
  argsOf(cmd: string): Args[];
}

export function installFakeBridge(handlers: Record<string, Handler> = {}): FakeBridge {
  const table = new Map(Object.entries(handlers));
  const calls: FakeBridge['calls'] = [];
  delete window.__BUKIRA_STARTUP_CALLS__;
  window.webkit = {
    messageHandlers: {
      bukira: {
        postMessage: async (message) => {
          if (!('args' in message)) throw new Error('arguments sent in parts are not faked here');
          const { cmd } = message;
          const args = JSON.parse(message.args) as Args;
          calls.push({ cmd, args });
          const handler = table.get(cmd);
          if (!handler) throw new Error(`Command ${cmd} not found`);
          let reply: unknown;
          try {
            reply = await handler(args);
          } catch (error) {
            throw new Error(typeof error === 'string' ? error : String(error));
          }
          // A handler that returns nothing answers as a command that replies null.
          return JSON.stringify(reply ?? null);
        },
      },
    },
  };
  return {
    calls,
    on: (cmd, handler) => table.set(cmd, handler),
    argsOf: (cmd) => calls.filter((call) => call.cmd === cmd).map((call) => call.args),
  };
}

// Runs the page document's start-up calls script against the installed
// bridge, as the window does before the page's own script.
export function sendStartupCalls(): void {
  new Function(startupCallsScript)();
}

// Commands that refuse: `refuse("text")` as a handler.
export const refuse = (text: string) => () => {
  throw text;
};

// The native Yes/No box answering always the same, recording the questions.
export function dialogAnswering(answer: boolean, questions: Args[] = []): Handler {
  return (args) => {
    questions.push(args);
    return answer;
  };
}

export function resetStore(fields: Partial<AppFields> = {}): void {
  act(() => {
    useAppStore.setState({ ...initialAppState(), loading: false, initialized: true, ...fields });
  });
}

export const testOrganization = {
  id: 'org-1',
  name: 'Toko Sejahtera',
  business_type: 'dagang',
  fiscal_year_start: 1,
  currency: 'IDR',
  tax_regime: 'pph_final_05',
  onboarding_complete: true,
  created_at: '2025-03-01T00:00:00+00:00',
  updated_at: '2025-03-01T00:00:00+00:00',
};

const DEFAULT_CHART: [string, string, string][] = [
  ['1-1000', 'Kas', 'asset'],
  ['1-2000', 'Bank', 'asset'],
  ['1-3000', 'Piutang Usaha', 'asset'],
  ['1-4000', 'Persediaan', 'asset'],
  ['1-5000', 'Perlengkapan', 'asset'],
  ['1-6000', 'Aset Hak Guna', 'asset'],
  ['1-7000', 'Aset Tetap', 'asset'],
  ['2-1000', 'Utang Usaha', 'liability'],
  ['2-2000', 'Utang Bank', 'liability'],
  ['3-1000', 'Modal Pemilik', 'equity'],
  ['3-2000', 'Laba Ditahan', 'equity'],
  ['4-1000', 'Pendapatan Usaha', 'revenue'],
  ['4-2000', 'Pendapatan Lainnya', 'revenue'],
  ['5-1000', 'Beban Gaji', 'expense'],
  ['5-1001', 'Beban Sewa', 'expense'],
  ['5-1002', 'Beban Listrik', 'expense'],
  ['5-1003', 'Beban Perlengkapan', 'expense'],
  ['5-1004', 'Beban Transportasi', 'expense'],
  ['5-1005', 'Beban Telepon & Internet', 'expense'],
  ['5-2000', 'Harga Pokok Penjualan', 'expense'],
];

// The twenty accounts of a new organisation, with ids "acc-" and the code.
export const defaultAccounts = DEFAULT_CHART.map(([code, name, account_type]) => ({
  id: `acc-${code}`,
  organization_id: testOrganization.id,
  code,
  name,
  account_type,
  parent_id: null,
  is_active: true,
}));
