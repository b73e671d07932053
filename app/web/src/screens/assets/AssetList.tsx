import { Building2, Pencil, Plus, Search, Trash2 } from 'lucide-react';
import type { FixedAssetSummary } from '../../services/assets';
import { EmptyState, Figure, IconButton } from '../../components/PageParts';
import { assetMoney, statusLabel } from './assetRules';

interface RowActions {
  onShow: (asset: FixedAssetSummary) => void;
  onEdit: (asset: FixedAssetSummary) => void;
  onDelete: (asset: FixedAssetSummary) => void;
}

// The totals over every asset; the monthly charge counts active ones only.
export function AssetFigures({ assets }: { assets: FixedAssetSummary[] }) {
  const totals = assets.reduce(
    (sum, s) => ({
      cost: sum.cost + s.asset.acquisition_cost,
      book: sum.book + s.book_value,
      monthly: sum.monthly + (s.asset.status === 'active' ? s.monthly_depreciation : 0),
    }),
    { cost: 0, book: 0, monthly: 0 },
  );
  return (
    <div className="metrics-grid" style={{ marginBottom: 'var(--space-md)' }}>
      <Figure label="Total Aset" value={String(assets.length)} />
      <Figure label="Nilai Perolehan" value={assetMoney(totals.cost)} />
      <Figure label="Nilai Buku" value={assetMoney(totals.book)} />
      <Figure label="Beban / Bulan" value={assetMoney(totals.monthly)} tone="warning" />
    </div>
  );
}

interface ListProps extends RowActions {
  assets: FixedAssetSummary[];
  loading: boolean;
  // An open form stands in for the empty list's invitation.
  formOpen: boolean;
  onAdd: () => void;
}

// Fixed assets and prepaid rents in a table each, or the invitation to record
// the first one.
export default function AssetList({ assets, loading, formOpen, onAdd, ...actions }: ListProps) {
  const fixedAssets = assets.filter((s) => s.asset.asset_type !== 'prepaid');
  const prepaidAssets = assets.filter((s) => s.asset.asset_type === 'prepaid');
  return (
    <>
      {loading && (
        <div className="card" style={{ textAlign: 'center', color: 'var(--color-neutral-500)' }}>
          Memuat...
        </div>
      )}

      {!loading && assets.length === 0 && !formOpen && (
        <EmptyState
          icon={<Building2 size={48} />}
          title="Belum ada aset"
          text="Catat aset tetap (mis. kendaraan, peralatan) atau sewa dibayar dimuka di sini. Biayanya akan tersebar merata setiap bulan sesuai masa manfaat — bukan dibebankan sekaligus."
        >
          <button type="button" className="btn-primary" onClick={onAdd}>
            <Plus size={16} /> Tambah Aset Pertama
          </button>
        </EmptyState>
      )}

      {!loading && fixedAssets.length > 0 && <AssetTable title="Aset Tetap (Penyusutan)" assets={fixedAssets} {...actions} />}
      {!loading && prepaidAssets.length > 0 && <AssetTable title="Sewa / Dibayar Dimuka (Amortisasi)" assets={prepaidAssets} {...actions} />}
    </>
  );
}

const nameButton = {
  background: 'none',
  border: 'none',
  padding: 0,
  color: 'var(--color-primary)',
  fontWeight: 500,
  cursor: 'pointer',
  textAlign: 'left' as const,
};

function AssetTable({ title, assets, onShow, onEdit, onDelete }: RowActions & { title: string; assets: FixedAssetSummary[] }) {
  const right = { textAlign: 'right' as const };
  const money = { textAlign: 'right' as const, fontFamily: 'var(--font-mono)' };
  return (
    <div className="card" style={{ marginBottom: 'var(--space-md)' }}>
      <div className="card-title" style={{ marginBottom: 'var(--space-sm)' }}>
        {title}
      </div>
      <table className="data-table">
        <thead>
          <tr>
            <th>Kode</th>
            <th>Nama</th>
            <th style={right}>Nilai Perolehan</th>
            <th style={right}>Per Bulan</th>
            <th style={right}>Akumulasi</th>
            <th style={right}>Nilai Buku</th>
            <th>Status</th>
            <th>Aksi</th>
          </tr>
        </thead>
        <tbody>
          {assets.map((summary) => {
            const { asset } = summary;
            const active = asset.status === 'active';
            return (
              <tr key={asset.id}>
                <td style={{ fontFamily: 'var(--font-mono)' }}>{asset.asset_code}</td>
                <td>
                  <button type="button" style={nameButton} onClick={() => onShow(summary)}>
                    {asset.name}
                  </button>
                </td>
                <td style={money}>{assetMoney(asset.acquisition_cost)}</td>
                <td style={money}>{assetMoney(summary.monthly_depreciation)}</td>
                <td style={money}>{assetMoney(summary.total_depreciation)}</td>
                <td style={{ ...money, fontWeight: 700 }}>{assetMoney(summary.book_value)}</td>
                <td style={{ color: active ? 'var(--color-secondary)' : 'var(--color-neutral-500)' }}>{statusLabel(asset.status)}</td>
                <td style={{ whiteSpace: 'nowrap' }}>
                  <IconButton label="Detail & jadwal" icon={Search} onClick={() => onShow(summary)} />
                  <IconButton label="Edit" icon={Pencil} onClick={() => onEdit(summary)} />
                  <IconButton label="Hapus" icon={Trash2} onClick={() => onDelete(summary)} />
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
