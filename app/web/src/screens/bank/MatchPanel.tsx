import { useState } from 'react';
import type { Organization } from '../../services/organization';
import { reconcileTransaction, type BankTransaction } from '../../services/bank';
import { listJournalEntries, type JournalEntry } from '../../services/journal';
import { askYesNo } from '../../services/dialog';
import { formatRupiah } from '../../components/money';
import { amountsMatch, debitTotal, differenceQuestion, moneyText, rankCandidates } from './bankRules';

// The statement line being matched and the journal entries it may be matched
// to; a different amount is matched only after the question.
export function useMatching(organization: Organization | null, reload: () => Promise<void>) {
  const [matching, setMatching] = useState<BankTransaction | null>(null);
  const [candidates, setCandidates] = useState<JournalEntry[]>([]);

  const open = async (line: BankTransaction) => {
    if (!organization) return;
    setMatching(line);
    try {
      setCandidates(await listJournalEntries(organization.id));
    } catch (error) {
      console.error(error);
    }
  };

  const choose = async (entryId: string) => {
    const line = matching;
    if (!line) return;
    const entry = candidates.find((candidate) => candidate.id === entryId);
    if (entry) {
      const total = debitTotal(entry);
      if (!amountsMatch(total, line.amount)) {
        const go = await askYesNo(differenceQuestion(total, line.amount), { title: 'Jumlah Berbeda', kind: 'warning' });
        if (!go) return;
      }
    }
    try {
      await reconcileTransaction(line.id, entryId);
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    setMatching(null);
    await reload();
  };

  return { matching, candidates, open, choose, close: () => setMatching(null) };
}

export type Matching = ReturnType<typeof useMatching>;

interface Props {
  line: BankTransaction;
  candidates: JournalEntry[];
  onChoose: (entryId: string) => void;
  onClose: () => void;
}

// The entries nearest the line, those of its amount first and shaded.
export default function MatchPanel({ line, candidates, onChoose, onClose }: Props) {
  const ranked = rankCandidates(candidates, line);
  return (
    <div className="card bank-match-panel" role="dialog" aria-label="Cocokkan Transaksi">
      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start', marginBottom: 'var(--space-sm)' }}>
        <div>
          <div className="card-title">Cocokkan Transaksi</div>
          <div style={{ fontSize: 13, color: 'var(--color-neutral-500)' }}>{[line.date, line.description, moneyText(line.amount)].join(' — ')}</div>
        </div>
        <button type="button" className="btn-secondary" onClick={onClose}>
          Tutup
        </button>
      </div>
      <table className="data-table">
        <thead>
          <tr>
            <th>No</th>
            <th>Tanggal</th>
            <th>Keterangan</th>
            <th style={{ textAlign: 'right' }}>Jumlah</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {ranked.length === 0 ? (
            <tr>
              <td colSpan={5} style={{ textAlign: 'center', color: 'var(--color-neutral-500)' }}>
                Tidak ada jurnal
              </td>
            </tr>
          ) : (
            ranked.map(({ entry, total, matches }) => (
              <tr key={entry.id} data-match={matches ? 'yes' : 'no'} style={matches ? { background: 'var(--color-secondary-light)' } : undefined}>
                <td>JE-{entry.entry_number}</td>
                <td>{entry.date}</td>
                <td>{entry.description}</td>
                <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{formatRupiah(total)}</td>
                <td style={{ textAlign: 'right' }}>
                  <button type="button" className="btn-primary" style={{ padding: '2px 10px', fontSize: 12 }} onClick={() => onChoose(entry.id)}>
                    Pilih
                  </button>
                </td>
              </tr>
            ))
          )}
        </tbody>
      </table>
      {ranked.some((candidate) => candidate.matches) && (
        <p style={{ fontSize: 12, color: 'var(--color-neutral-500)', marginTop: 'var(--space-sm)' }}>💡 Baris hijau = jumlah cocok dengan transaksi bank</p>
      )}
    </div>
  );
}
