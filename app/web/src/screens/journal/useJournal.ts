import { useCallback, useEffect, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { useReloadOnPull } from '../../store/reloadOnPull';
import type { Organization } from '../../services/organization';
import { deleteJournalEntry, listJournalEntries, type JournalEntry } from '../../services/journal';
import { askYesNo } from '../../services/dialog';
import { PAGE_SIZE, voidQuestion } from './journalRules';

// A page of the journal, newest first, and the voiding of an entry. The
// accounts of the store are read afresh with every page.
export function useJournal(organization: Organization | null) {
  const refreshAccounts = useAppStore((s) => s.refreshAccounts);
  const [entries, setEntries] = useState<JournalEntry[]>([]);
  const [page, setPage] = useState(1);

  const loadPage = useCallback(async () => {
    if (!organization) return;
    try {
      setEntries(await listJournalEntries(organization.id, page, PAGE_SIZE));
    } catch (error) {
      console.error('Failed to load entries:', error);
      setEntries([]);
    }
  }, [organization, page]);

  useEffect(() => {
    if (!organization) return;
    void refreshAccounts();
    void loadPage();
  }, [organization, refreshAccounts, loadPage]);
  // The store reads the accounts again itself.
  useReloadOnPull(() => void loadPage());

  // A new entry stands on the first page.
  const showFirstPage = async () => {
    if (page === 1) await loadPage();
    else setPage(1);
  };

  const voidEntry = async (entry: JournalEntry) => {
    try {
      const yes = await askYesNo(voidQuestion(entry.entry_number, entry.description), { title: 'Batalkan Jurnal', kind: 'warning' });
      if (!yes) return;
      await deleteJournalEntry(entry.id);
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await loadPage();
  };

  return { entries, page, setPage, showFirstPage, voidEntry };
}

export type Journal = ReturnType<typeof useJournal>;
