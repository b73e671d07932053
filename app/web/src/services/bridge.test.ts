import { afterEach, describe, expect, it } from 'vitest';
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
