import { History } from 'lucide-react';
import { formatDateTime } from '../../components/formatDateTime';
import { actionLabel, entityLabel } from './auditLabels';
import { useAuditLog } from './useAuditLog';

export default function ActivityScreen() {
  const { entries, loading } = useAuditLog();

  return (
    <div>
      <div className="page-header">
        <h1 style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
          <History size={24} fill="currentColor" fillOpacity={0.2} aria-hidden="true" style={{ display: 'inline', verticalAlign: 'middle' }} />
          Aktivitas
        </h1>
        <p>Log semua perubahan data — siapa melakukan apa dan kapan</p>
      </div>

      {loading ? (
        <p style={{ color: 'var(--color-neutral-400)' }}>Memuat...</p>
      ) : entries.length === 0 ? (
        <div className="card" style={{ textAlign: 'center', padding: 'var(--space-xl)' }}>
          <div className="empty-state-icon" style={{ fontSize: 48 }}>
            📋
          </div>
          <h3>Belum ada aktivitas</h3>
          <p style={{ color: 'var(--color-neutral-500)' }}>Log akan muncul saat Anda membuat jurnal, faktur, atau data lainnya.</p>
        </div>
      ) : (
        <div className="card" style={{ padding: 0 }}>
          <table className="data-table" style={{ width: '100%' }}>
            <thead>
              <tr>
                <th style={{ width: 160 }}>Waktu</th>
                <th style={{ width: 70 }}>Aksi</th>
                <th style={{ width: 90 }}>Tipe</th>
                <th>Keterangan</th>
              </tr>
            </thead>
            <tbody>
              {entries.map((entry) => {
                const action = actionLabel(entry.action);
                return (
                  <tr key={entry.id}>
                    <td style={{ fontSize: 12, color: 'var(--color-neutral-500)', fontFamily: 'var(--font-mono)' }}>
                      {formatDateTime(entry.timestamp)}
                    </td>
                    <td>
                      <span
                        style={{
                          fontSize: 11,
                          fontWeight: 600,
                          padding: '2px 8px',
                          borderRadius: 4,
                          color: action.color,
                          background: `color-mix(in srgb, ${action.color} 12.5%, transparent)`,
                        }}
                      >
                        {action.label}
                      </span>
                    </td>
                    <td style={{ fontSize: 12, color: 'var(--color-neutral-600)' }}>{entityLabel(entry.entity_type)}</td>
                    <td style={{ fontSize: 13 }}>{entry.description}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </div>
  );
}
