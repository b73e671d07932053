import { Trash2 } from 'lucide-react';
import type { JournalEntry } from '../../services/journal';
import { formatNumber } from '../../components/money';
import { EmptyState, IconButton, PageHeader } from '../../components/PageParts';
import { TableCard } from '../../components/TableCard';
import { PAGE_SIZE, totals } from './journalRules';
import type { Journal } from './useJournal';

const monoStyle = { fontFamily: 'var(--font-mono)' } as const;

interface Props {
  journal: Journal;
  onCreate: () => void;
}

// A page of entries with their totals; a voided entry is struck through and
// cannot be voided again.
export default function JournalList({ journal, onCreate }: Props) {
  const { entries, page, setPage } = journal;
  const firstPageEmpty = page === 1 && entries.length === 0;
  return (
    <div>
      <PageHeader title="Jurnal" subtitle={`${entries.length} entri jurnal tercatat`}>
        <button type="button" className="btn-primary" onClick={onCreate}>
          + Jurnal Baru
        </button>
      </PageHeader>

      {firstPageEmpty ? (
        <EmptyState icon="📝" title="Belum ada jurnal" text="Buat jurnal pertama Anda untuk mulai mencatat transaksi keuangan.">
          <button type="button" className="btn-primary" onClick={onCreate}>
            + Buat Jurnal Pertama
          </button>
        </EmptyState>
      ) : (
        <TableCard
          columns={['No', 'Tanggal', 'Keterangan', { label: 'Debit', right: true }, { label: 'Kredit', right: true }, '']}
          footer={
            <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'center', marginTop: 'var(--space-md)' }}>
              <button type="button" className="btn-secondary" disabled={page <= 1} onClick={() => setPage(Math.max(1, page - 1))}>
                Sebelumnya
              </button>
              <span style={{ fontSize: 13, color: 'var(--color-neutral-500)' }}>Halaman {page}</span>
              <button type="button" className="btn-secondary" disabled={entries.length < PAGE_SIZE} onClick={() => setPage(page + 1)}>
                Berikutnya
              </button>
            </div>
          }
        >
          {entries.map((entry) => (
            <EntryRow key={entry.id} entry={entry} onVoid={journal.voidEntry} />
          ))}
        </TableCard>
      )}
    </div>
  );
}

function EntryRow({ entry, onVoid }: { entry: JournalEntry; onVoid: (entry: JournalEntry) => void }) {
  const entryTotals = totals(entry.lines.map((line) => ({ debit: line.debit_amount, credit: line.credit_amount })));
  const voidedStyle = entry.is_voided ? { opacity: 0.5, textDecoration: 'line-through' } : undefined;
  return (
    <tr style={voidedStyle} data-entry-number={entry.entry_number}>
      <td style={{ ...monoStyle, fontSize: 12 }}>#{entry.entry_number}</td>
      <td>{entry.date}</td>
      <td>{entry.description}</td>
      <td style={{ ...monoStyle, textAlign: 'right' }}>{formatNumber(entryTotals.debit)}</td>
      <td style={{ ...monoStyle, textAlign: 'right' }}>{formatNumber(entryTotals.credit)}</td>
      <td style={{ textAlign: 'right' }}>
        {entry.is_voided ? (
          <span className="badge" style={{ color: 'var(--color-danger)', background: 'var(--color-danger-light)' }}>
            BATAL
          </span>
        ) : (
          <IconButton label="Batalkan" icon={Trash2} onClick={() => onVoid(entry)} />
        )}
      </td>
    </tr>
  );
}
