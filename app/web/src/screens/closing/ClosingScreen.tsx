import { useMemo, useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { finalizeClosing } from '../../services/closing';
import { runDepreciation } from '../../services/assets';
import { askYesNo } from '../../services/dialog';
import { localToday } from '../../components/localToday';
import { MONTH_NAMES, closeQuestion, depreciationUpTo, notClosableYet, periodBounds } from './closingRules';
import { useClosingData } from './useClosingData';
import PeriodPicker from './PeriodPicker';
import ChecklistCard, { ClosedNotice } from './ChecklistCard';
import AssetBillsCard, { useAssetForm } from './AssetBillsCard';
import PreparationCard from './PreparationCard';
import AdjustmentsCard, { useAdjustmentForm } from './AdjustmentsCard';
import ValidationCard from './ValidationCard';
import FinalizeBar from './FinalizeBar';
import { muted } from './styles';
import { PageHeader } from '../../components/PageParts';

export default function ClosingScreen() {
  const organization = useAppStore((s) => s.organization);
  const navigate = useAppStore((s) => s.navigate);

  const now = new Date();
  const [year, setYear] = useState(now.getFullYear());
  const [month, setMonth] = useState(now.getMonth() + 1);
  const [finalizing, setFinalizing] = useState(false);

  const { start: periodStart, end: periodEnd } = useMemo(() => periodBounds(year, month), [year, month]);
  const monthLabel = `${MONTH_NAMES[month - 1]} ${year}`;

  const { checklist, anomalies, loading, closed, setClosed, adjustments, accounts, bills, load } = useClosingData(
    organization,
    periodStart,
    periodEnd,
  );
  const adjustmentForm = useAdjustmentForm(organization, periodEnd, load);
  const assetForm = useAssetForm(organization, load);

  const depreciate = async () => {
    if (!organization) return;
    try {
      window.alert(await runDepreciation(organization.id, depreciationUpTo(year, month)));
    } catch (error) {
      window.alert(`Gagal: ${error}`);
      return;
    }
    await load();
  };

  const finalize = async () => {
    if (!organization || !checklist) return;
    try {
      if (!(await askYesNo(closeQuestion(month, year), { title: 'Tutup Periode', kind: 'warning' }))) return;
    } catch (error) {
      window.alert(`Gagal menutup periode: ${error}`);
      return;
    }
    setFinalizing(true);
    try {
      await finalizeClosing(organization.id, periodStart, periodEnd, 'monthly');
      setClosed(true);
      await load();
    } catch (error) {
      window.alert(`Gagal menutup periode: ${error}`);
    } finally {
      setFinalizing(false);
    }
  };

  return (
    <div>
      <PageHeader title="Tutup Buku Bulanan" subtitle="Finalisasi periode akuntansi agar laporan akurat" />

      <PeriodPicker year={year} month={month} periodStart={periodStart} periodEnd={periodEnd} onYear={setYear} onMonth={setMonth} />

      {loading ? (
        <div className="card" style={{ textAlign: 'center', ...muted }}>
          Memuat checklist...
        </div>
      ) : (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-md)' }}>
          {closed && <ClosedNotice monthLabel={monthLabel} />}
          <ChecklistCard checklist={checklist} />
          {!closed && bills.length > 0 && <AssetBillsCard bills={bills} form={assetForm} />}
          {!closed && (
            <PreparationCard
              onDepreciate={depreciate}
              onStockCount={() => navigate('products')}
              onBankReconciliation={() => navigate('bank')}
            />
          )}
          <AdjustmentsCard adjustments={adjustments} accounts={accounts} closed={closed} form={adjustmentForm} />
          {anomalies.length > 0 && <ValidationCard anomalies={anomalies} />}
          {!closed && (
            <FinalizeBar
              monthLabel={monthLabel}
              finalizing={finalizing}
              allowed={!!checklist && checklist.all_resolved}
              notYet={notClosableYet(periodEnd, localToday())}
              onFinalize={finalize}
            />
          )}
        </div>
      )}
    </div>
  );
}
