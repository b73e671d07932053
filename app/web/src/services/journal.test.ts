// The wrappers of the chart of accounts and the journal: what they send and
// what they queue for synchronisation.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installFakeBridge, refuse } from '../test/bridgeFake';
import { signInToCloud, signOutOfCloud } from '../test/cloudSignIn';
import { createAccount } from './accounts';
import { createJournalEntry, listJournalEntries } from './journal';
import { getSyncQueue } from './syncQueue';

const account = { id: 'acc-9', organization_id: 'org-1', code: '5-1006', name: 'Beban Perawatan', account_type: 'expense', parent_id: null, is_active: true };
const input = { organization_id: 'org-1', date: '2025-03-05', description: 'Beli ATK', lines: [] };

beforeEach(() => localStorage.clear());
afterEach(() => signOutOfCloud());

describe('command wrappers', () => {
  it.each([
    { page: undefined, pageSize: undefined, sent: { page: null, pageSize: null } },
    { page: 0, pageSize: 0, sent: { page: null, pageSize: null } },
    { page: 2, pageSize: 20, sent: { page: 2, pageSize: 20 } },
  ])('lists page $page of size $pageSize as $sent', async ({ page, pageSize, sent }) => {
    const bridge = installFakeBridge({ list_journal_entries: () => [] });
    await listJournalEntries('org-1', page, pageSize);
    expect(bridge.argsOf('list_journal_entries')).toEqual([{ organizationId: 'org-1', ...sent }]);
  });

  it('queues a new account whole, and nothing when the back end refuses', async () => {
    const bridge = installFakeBridge({ create_account: () => account });
    await signInToCloud(bridge);
    await expect(createAccount({ organization_id: 'org-1', code: '5-1006', name: 'Beban Perawatan', account_type: 'expense' })).resolves.toEqual(account);
    expect(getSyncQueue()).toMatchObject([{ entity_type: 'account', entity_id: 'acc-9', action: 'create', data: account }]);

    bridge.on('create_account', refuse('CHECK constraint failed: account_type'));
    await expect(createAccount({ organization_id: 'org-1', code: 'x', name: 'y', account_type: 'Asset' })).rejects.toBe(
      'CHECK constraint failed: account_type',
    );
    expect(getSyncQueue()).toHaveLength(1);
  });

  it('resolves a new entry only after its payload is queued', async () => {
    const bridge = installFakeBridge({
      create_journal_entry: () => ({ id: 'je-5', warnings: [] }),
      get_journal_sync_payload: ({ journalEntryId }) => ({ entity_type: 'journal_entry', entity_id: journalEntryId, action: 'create', data: { n: 5 }, timestamp: 't' }),
    });
    await signInToCloud(bridge);
    await createJournalEntry(input);
    expect(bridge.argsOf('create_journal_entry')).toEqual([{ input }]);
    expect(getSyncQueue()).toMatchObject([{ entity_type: 'journal_entry', entity_id: 'je-5', action: 'create', data: { n: 5 } }]);
  });

  it('passes a refusal on unchanged and queues nothing', async () => {
    installFakeBridge({ create_journal_entry: refuse('Debit dan kredit tidak seimbang') });
    await expect(createJournalEntry(input)).rejects.toBe('Debit dan kredit tidak seimbang');
    expect(getSyncQueue()).toEqual([]);
  });
});
