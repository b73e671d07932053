import type { Dispatch, SetStateAction } from 'react';
import type { BankTransaction } from '../../services/bank';
import { TableCard } from '../../components/TableCard';
import { PAGE_SIZE, moneyText } from './bankRules';

interface Props {
  lines: BankTransaction[];
  page: number;
  setPage: Dispatch<SetStateAction<number>>;
  onMatch: (line: BankTransaction) => void;
  onUnmatch: (line: BankTransaction) => void;
}

// A page of the chosen account's statement lines, each matched or waiting for a match.
export default function StatementLines({ lines, page, setPage, onMatch, onUnmatch }: Props) {
  return (
    <TableCard
      columns={['Tanggal', 'Keterangan', { label: 'Jumlah', right: true }, 'Status', '']}
      footer={
        <div style={{ display: 'flex', justifyContent: 'center', alignItems: 'center', gap: 'var(--space-md)', marginTop: 'var(--space-md)' }}>
          <button type="button" className="btn-secondary" disabled={page <= 1} onClick={() => setPage((p) => Math.max(1, p - 1))}>
            Sebelumnya
          </button>
          <span style={{ fontSize: 13 }}>Halaman {page}</span>
          <button type="button" className="btn-secondary" disabled={lines.length < PAGE_SIZE} onClick={() => setPage((p) => p + 1)}>
            Berikutnya
          </button>
        </div>
      }
    >
      {lines.map((line) => (
        <tr key={line.id}>
          <td style={{ fontFamily: 'var(--font-mono)', fontSize: 13 }}>{line.date}</td>
          <td>{line.description}</td>
          <td
            style={{
              textAlign: 'right',
              fontFamily: 'var(--font-mono)',
              color: line.amount >= 0 ? 'var(--color-secondary)' : 'var(--color-danger)',
            }}
          >
            {moneyText(line.amount)}
          </td>
          <td>{line.reconciled ? <span className="badge badge-revenue">Cocok</span> : <span className="badge badge-warning">Belum</span>}</td>
          <td style={{ textAlign: 'right' }}>
            {line.reconciled ? (
              <button
                type="button"
                className="btn-secondary"
                title="Batalkan rekonsiliasi"
                style={{ padding: '2px 8px', fontSize: 12, color: 'var(--color-danger)' }}
                onClick={() => onUnmatch(line)}
              >
                Batal
              </button>
            ) : (
              <button type="button" className="btn-secondary" style={{ padding: '2px 8px', fontSize: 12 }} onClick={() => onMatch(line)}>
                Cocokkan
              </button>
            )}
          </td>
        </tr>
      ))}
    </TableCard>
  );
}
