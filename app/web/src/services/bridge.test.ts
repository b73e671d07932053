import { waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, sendStartupCalls } from '../test/bridgeFake';
import { invoke } from './bridge';

afterEach(() => {
  delete window.webkit;
});

describe('invoke', () => {
  // A window whose bridge answers every call with `reply` (a JSON text) or
  // rejects it with an Error carrying `refusal`, as WebKit does.
  function windowAnswering(answer: { reply?: string; refusal?: string }) {
    const posted: { cmd: string; args: string }[] = [];
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async (message) => {
            posted.push(message);
            if (answer.refusal !== undefined) throw new Error(answer.refusal);
            return answer.reply as string;
          },
        },
      },
    };
    return posted;
  }

  it.each([
    ['null', null],
    ['[{"id":"a","parent_id":null}]', [{ id: 'a', parent_id: null }]],
    ['"paid"', 'paid'],
    ['1500000.0', 1500000],
    ['true', true],
    ['{"name":"Kopi \\"Enak\\"","catatan":"baris\\nbaru"}', { name: 'Kopi "Enak"', catatan: 'baris\nbaru' }],
  ])('resolves with the reply %s parsed', async (reply, value) => {
    windowAnswering({ reply });
    await expect(invoke('get_organization')).resolves.toEqual(value);
  });

  it('sends the arguments as their JSON text, an empty object when none are given', async () => {
    const posted = windowAnswering({ reply: 'null' });
    await invoke('list_contacts', { organizationId: 'o', search: 'Toko "Maju"', contactType: null });
    await invoke('get_organization');
    expect(posted).toEqual([
      { cmd: 'list_contacts', args: '{"organizationId":"o","search":"Toko \\"Maju\\"","contactType":null}' },
      { cmd: 'get_organization', args: '{}' },
    ]);
  });

  it.each([
    'Command nosuch not found',
    'invalid args `organizationId` for command `list_accounts`: command list_accounts missing required key organizationId',
    'Saldo kas tidak cukup: Rp 1.500.000 "tersedia"',
    'poisoned lock: another task failed inside',
  ])('rejects with the plain error text %s', async (refusal) => {
    windowAnswering({ refusal });
    await expect(invoke('list_accounts', { organizationId: 'o' })).rejects.toBe(refusal);
  });

  it('rejects outside the desktop window', async () => {
    await expect(invoke('get_organization')).rejects.toBe('Aplikasi desktop tidak tersedia');
  });
});

describe('start-up calls', () => {
  afterEach(() => {
    delete window.__BUKIRA_STARTUP_CALLS__;
  });

  it('hands each early answer to the first identical call only, a refusal as its plain text', async () => {
    const posted: { cmd: string; args: string }[] = [];
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async (message) => {
            posted.push(message);
            return JSON.stringify(`fresh ${message.cmd}`);
          },
        },
      },
    };
    const refused = Promise.reject(new Error('database is locked'));
    refused.catch(() => undefined);
    window.__BUKIRA_STARTUP_CALLS__ = [
      { cmd: 'get_organization', args: '{}', answer: Promise.resolve('{"id":"early"}') },
      { cmd: 'list_accounts', args: '{"organizationId":"o"}', answer: refused },
    ];

    await expect(invoke('get_organization')).resolves.toEqual({ id: 'early' });
    await expect(invoke('get_organization')).resolves.toBe('fresh get_organization');
    await expect(invoke('list_accounts', { organizationId: 'x' })).resolves.toBe('fresh list_accounts');
    await expect(invoke('list_accounts', { organizationId: 'o' })).rejects.toBe('database is locked');
    await expect(invoke('list_accounts', { organizationId: 'o' })).resolves.toBe('fresh list_accounts');
    expect(posted).toEqual([
      { cmd: 'get_organization', args: '{}' },
      { cmd: 'list_accounts', args: '{"organizationId":"x"}' },
      { cmd: 'list_accounts', args: '{"organizationId":"o"}' },
    ]);
    expect(window.__BUKIRA_STARTUP_CALLS__).toEqual([]);
  });

  it.each([
    ['no organisation', null, ['plugin:secrets|get', 'get_organization']],
    ['an organisation', { id: 'org-1' }, ['plugin:secrets|get', 'get_organization', 'list_accounts']],
  ])('the start-up script asks for the token and the organisation, with %s', async (_, organization, commands) => {
    const bridge = installFakeBridge({
      'plugin:secrets|get': () => null,
      get_organization: () => organization,
      list_accounts: () => [],
    });
    sendStartupCalls();
    await waitFor(() => expect(bridge.calls.map((call) => call.cmd)).toEqual(commands));
    expect(bridge.argsOf('plugin:secrets|get')).toEqual([{ key: 'bukira-token' }]);
    if (organization) expect(bridge.argsOf('list_accounts')).toEqual([{ organizationId: 'org-1' }]);
    expect(window.__BUKIRA_STARTUP_CALLS__?.map((call) => call.cmd)).toEqual(commands);
  });

  it('the start-up script sends nothing outside the desktop window', () => {
    sendStartupCalls();
    expect(window.__BUKIRA_STARTUP_CALLS__).toBeUndefined();
  });
});
