import { useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { listAssetDepreciation, type AssetDepreciationEntry, type FixedAssetSummary } from '../../services/assets';
import { Figure } from '../../components/PageParts';
import { assetMoney } from './assetRules';

// The asset shown in the detail card and its depreciation schedule, which
// loads after the card opens.
export function useAssetDetail() {
  const [shown, setShown] = useState<FixedAssetSummary | null>(null);
  const [schedule, setSchedule] = useState<AssetDepreciationEntry[]>([]);

  const show = async (summary: FixedAssetSummary) => {
    setShown(summary);
    setSchedule([]);
    try {
      setSchedule(await listAssetDepreciation(summary.asset.id));
    } catch (error) {
      console.error(error);
      setSchedule([]);
    }
  };

  const close = () => setShown(null);

  return { shown, schedule, show, close };
}

interface Props {
  summary: FixedAssetSummary;
  schedule: AssetDepreciationEntry[];
  onClose: () => void;
  onEdit: (summary: FixedAssetSummary) => void;
  onDelete: (summary: FixedAssetSummary) => void;
}

// One asset's figures and its schedule of monthly charges.
export default function AssetDetail({ summary, schedule, onClose, onEdit, onDelete }: Props) {
  const { asset } = summary;
  const prepaid = asset.asset_type === 'prepaid';
  return (
    <div className="card" style={{ marginBottom: 'var(--space-md)' }} data-testid="asset-detail">
      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start' }}>
        <div>
          <div className="card-title">{asset.name}</div>
          <p style={{ color: 'var(--color-neutral-500)', fontSize: 13 }}>
            {asset.asset_code} · {prepaid ? 'Sewa/Prepaid (amortisasi)' : 'Aset Tetap (penyusutan)'} · Perolehan{' '}
            {asset.acquisition_date}
          </p>
        </div>
        <button type="button" className="btn-secondary" onClick={onClose}>
          ← Kembali
        </button>
      </div>
      <div className="metrics-grid" style={{ margin: 'var(--space-md) 0' }}>
        <Figure label="Nilai Perolehan" value={assetMoney(asset.acquisition_cost)} />
        <Figure label="Masa Manfaat" value={`${asset.useful_life_months} bln`} />
        <Figure label="Per Bulan" value={assetMoney(summary.monthly_depreciation)} />
        <Figure label="Nilai Buku" value={assetMoney(summary.book_value)} />
      </div>
      <h3 style={{ fontSize: 14, fontWeight: 600 }}>Jadwal {prepaid ? 'Amortisasi' : 'Penyusutan'}</h3>
      {schedule.length === 0 ? (
        <p style={{ color: 'var(--color-neutral-500)', fontSize: 13 }}>
          Belum ada jadwal tercatat. Klik &quot;Hitung Bulan Ini&quot; untuk membuat jurnal penyusutan/amortisasi.
        </p>
      ) : (
        <table className="data-table">
          <thead>
            <tr>
              <th>Periode</th>
              <th style={{ textAlign: 'right' }}>Jumlah</th>
              <th>Status</th>
            </tr>
          </thead>
          <tbody>
            {schedule.map((row, index) => (
              <tr key={`${row.period_date}-${index}`}>
                <td>{row.period_date}</td>
                <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{assetMoney(row.amount)}</td>
                <td style={{ color: row.posted ? 'var(--color-secondary)' : 'var(--color-warning)' }}>
                  {row.posted ? 'Diposting' : 'Ditangguhkan (periode ditutup)'}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <div style={{ display: 'flex', gap: 'var(--space-sm)', marginTop: 'var(--space-md)' }}>
        <button type="button" className="btn-secondary" onClick={() => onEdit(summary)}>
          <Pencil size={14} /> Edit
        </button>
        <button type="button" className="btn-secondary" style={{ color: 'var(--color-danger)' }} onClick={() => onDelete(summary)}>
          <Trash2 size={14} /> Hapus
        </button>
      </div>
    </div>
  );
}
