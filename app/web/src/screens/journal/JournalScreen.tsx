import { useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { useJournal } from './useJournal';
import JournalList from './JournalList';
import JournalForm, { useJournalForm } from './JournalForm';

export default function JournalScreen() {
  const organization = useAppStore((s) => s.organization);
  const [view, setView] = useState<'list' | 'create'>('list');
  const journal = useJournal(organization);
  const form = useJournalForm(organization, async () => {
    setView('list');
    await journal.showFirstPage();
  });

  if (view === 'create') return <JournalForm form={form} onCancel={() => setView('list')} />;
  return <JournalList journal={journal} onCreate={() => setView('create')} />;
}
