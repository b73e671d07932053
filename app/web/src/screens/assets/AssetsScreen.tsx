import { Building2, Calculator, Plus } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import type { FixedAssetSummary } from '../../services/assets';
import { PageHeader } from '../../components/PageParts';
import { useAssets } from './useAssets';
import AssetList, { AssetFigures } from './AssetList';
import AssetDetail, { useAssetDetail } from './AssetDetail';
import AssetForm, { useAssetForm } from './AssetForm';

export default function AssetsScreen() {
  const organization = useAppStore((s) => s.organization);
  const book = useAssets(organization);
  const detail = useAssetDetail();
  const form = useAssetForm(organization, book.load);

  const startEdit = (summary: FixedAssetSummary) => {
    form.edit(summary);
    detail.close();
  };

  const remove = (summary: FixedAssetSummary) => book.remove(summary, detail.close);

  const { assets, notice } = book;
  const failed = notice?.startsWith('Gagal') ?? false;

  return (
    <div>
      <PageHeader
        title={
          <>
            <Building2 size={24} style={{ verticalAlign: 'middle' }} /> Aset &amp; Sewa
          </>
        }
        subtitle="Aset tetap (disusutkan) dan sewa dibayar dimuka (diamortisasi) — biaya disebar selama masa manfaat"
      >
        <div style={{ display: 'flex', gap: 'var(--space-sm)' }}>
          {assets.length > 0 && (
            <button type="button" className="btn-secondary" disabled={book.running} onClick={book.runMonth}>
              <Calculator size={16} /> {book.running ? 'Memproses...' : 'Hitung Bulan Ini'}
            </button>
          )}
          {!form.open && (
            <button type="button" className="btn-primary" onClick={() => form.setOpen(true)}>
              <Plus size={16} /> Tambah Aset
            </button>
          )}
        </div>
      </PageHeader>

      {assets.length > 0 && <AssetFigures assets={assets} />}

      {notice && (
        <div
          className="card"
          role="status"
          style={{
            marginBottom: 'var(--space-md)',
            color: failed ? 'var(--color-danger)' : 'var(--color-secondary)',
            background: failed ? 'var(--color-danger-light)' : 'var(--color-secondary-light)',
          }}
        >
          {notice}
        </div>
      )}

      {detail.shown && (
        <AssetDetail summary={detail.shown} schedule={detail.schedule} onClose={detail.close} onEdit={startEdit} onDelete={remove} />
      )}

      {form.open && <AssetForm state={form} />}

      <AssetList
        assets={assets}
        loading={book.loading}
        formOpen={form.open}
        onAdd={() => form.setOpen(true)}
        onShow={detail.show}
        onEdit={startEdit}
        onDelete={remove}
      />
    </div>
  );
}
