import { waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge, sendStartupCalls } from '../test/bridgeFake';
import { invoke } from './bridge';

afterEach(() => {
  delete window.webkit;
});

describe('invoke', () => {
  it('resolves with the reply and rejects with the plain error text', async () => {
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async ({ cmd }) => {
            if (cmd === 'list_accounts') return [{ id: 'a' }];
            throw new Error('Command nosuch not found');
          },
        },
      },
    };
    await expect(invoke('list_accounts', { organizationId: 'o' })).resolves.toEqual([{ id: 'a' }]);
    await expect(invoke('nosuch')).rejects.toBe('Command nosuch not found');
  });
});

describe('start-up calls', () => {
  afterEach(() => {
    delete window.__BUKIRA_STARTUP_CALLS__;
  });

  it('hands each early answer to the first identical call only, a refusal as its plain text', async () => {
    const posted: { cmd: string; args: Record<string, unknown> }[] = [];
    window.webkit = {
      messageHandlers: {
        bukira: {
          postMessage: async (message) => {
            posted.push(message);
            return `fresh ${message.cmd}`;
          },
        },
      },
    };
    const refused = Promise.reject(new Error('database is locked'));
    refused.catch(() => undefined);
    window.__BUKIRA_STARTUP_CALLS__ = [
      { cmd: 'get_organization', args: '{}', answer: Promise.resolve('early organisation') },
      { cmd: 'list_accounts', args: '{"organizationId":"o"}', answer: refused },
    ];

    await expect(invoke('get_organization')).resolves.toBe('early organisation');
    await expect(invoke('get_organization')).resolves.toBe('fresh get_organization');
    await expect(invoke('list_accounts', { organizationId: 'x' })).resolves.toBe('fresh list_accounts');
    await expect(invoke('list_accounts', { organizationId: 'o' })).rejects.toBe('database is locked');
    await expect(invoke('list_accounts', { organizationId: 'o' })).resolves.toBe('fresh list_accounts');
    expect(posted).toEqual([
      { cmd: 'get_organization', args: {} },
      { cmd: 'list_accounts', args: { organizationId: 'x' } },
      { cmd: 'list_accounts', args: { organizationId: 'o' } },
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
