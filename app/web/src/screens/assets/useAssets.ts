import { useCallback, useEffect, useState } from 'react';
import type { Organization } from '../../services/organization';
import { deleteFixedAsset, listFixedAssets, runDepreciation, type FixedAssetSummary } from '../../services/assets';
import { askYesNo } from '../../services/dialog';
import { localToday } from '../../components/localToday';
import { deleteQuestion } from './assetRules';

// The assets and prepaid rents of the organisation, the month's depreciation
// run with the notice it leaves, and the deletion of an asset.
export function useAssets(organization: Organization | null) {
  const [assets, setAssets] = useState<FixedAssetSummary[]>([]);
  const [loading, setLoading] = useState(false);
  const [running, setRunning] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);

  const load = useCallback(async () => {
    if (!organization) return;
    setLoading(true);
    try {
      setAssets(await listFixedAssets(organization.id));
    } catch (error) {
      // The screen keeps the list it showed.
      console.error(error);
    } finally {
      setLoading(false);
    }
  }, [organization]);

  useEffect(() => {
    void load();
  }, [load]);

  // Posts every month due up to today.
  const runMonth = async () => {
    if (!organization) return;
    setRunning(true);
    setNotice(null);
    try {
      setNotice(await runDepreciation(organization.id, localToday()));
      await load();
    } catch (error) {
      setNotice(`Gagal: ${error}`);
    } finally {
      setRunning(false);
    }
  };

  // Deletes after the question; `removed` runs once the asset is gone, before
  // the list loads again.
  const remove = async (summary: FixedAssetSummary, removed: () => void) => {
    const yes = await askYesNo(deleteQuestion(summary.asset.name), { title: 'Hapus Aset', kind: 'warning' });
    if (!yes) return;
    try {
      await deleteFixedAsset(summary.asset.id, summary.asset.organization_id);
    } catch (error) {
      window.alert(`Gagal menghapus: ${error}`);
      return;
    }
    removed();
    await load();
  };

  return { assets, loading, running, notice, load, runMonth, remove };
}
