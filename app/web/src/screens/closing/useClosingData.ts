import { useCallback, useEffect, useRef, useState } from 'react';
import type { Organization } from '../../services/organization';
import { getClosingChecklist, listAdjustmentEntries, type AdjustmentEntry, type ClosingChecklist } from '../../services/closing';
import { listAccounts, type Account } from '../../services/accounts';
import { listBillsNeedingAmortization, type BillNeedingAmortization } from '../../services/assets';
import { getAiValidation, type ValidationIssue } from '../../services/ai';
import { useReloadOnPull } from '../../store/reloadOnPull';
import { isClosedByChecklist } from './closingRules';

// Everything the closing screen shows for one period, and the load that
// fetches it again.
export function useClosingData(organization: Organization | null, periodStart: string, periodEnd: string) {
  const [checklist, setChecklist] = useState<ClosingChecklist | null>(null);
  const [anomalies, setAnomalies] = useState<ValidationIssue[]>([]);
  const [loading, setLoading] = useState(false);
  const [closed, setClosed] = useState(false);
  const [adjustments, setAdjustments] = useState<AdjustmentEntry[]>([]);
  const [accounts, setAccounts] = useState<Account[]>([]);
  const [bills, setBills] = useState<BillNeedingAmortization[]>([]);
  const loadSeq = useRef(0);

  // Each reply is stored on its own, so a failing call (logged only) does not
  // hide the others. A reply that arrives after a newer load began is dropped,
  // and what belongs to the period is cleared when its call fails, so nothing
  // of another month is ever shown or acted on. A quiet load (after a pull)
  // leaves the cards on screen while it reads, so that the adjustment being
  // typed is not taken away.
  const read = useCallback(async (quiet: boolean) => {
    if (!organization) return;
    const seq = ++loadSeq.current;
    const isCurrent = () => seq === loadSeq.current;
    if (!quiet) setLoading(true);
    const report = (error: unknown) => console.error(error);

    const [checklistResult, validationResult] = await Promise.allSettled([
      getClosingChecklist(organization.id, periodStart, periodEnd),
      getAiValidation(organization.id, periodStart, periodEnd),
    ]);
    if (!isCurrent()) return;
    if (checklistResult.status === 'fulfilled') {
      setChecklist(checklistResult.value);
      setClosed(isClosedByChecklist(checklistResult.value.items));
    } else {
      report(checklistResult.reason);
      setChecklist(null);
      setClosed(false);
    }
    if (validationResult.status === 'fulfilled') {
      setAnomalies(validationResult.value.anomalies ?? []);
    } else {
      report(validationResult.reason);
      setAnomalies([]);
    }

    const [adjustmentResult, accountResult, billResult] = await Promise.allSettled([
      listAdjustmentEntries(organization.id, periodStart, periodEnd),
      listAccounts(organization.id),
      listBillsNeedingAmortization(organization.id, periodStart, periodEnd),
    ]);
    if (!isCurrent()) return;
    if (adjustmentResult.status === 'fulfilled') setAdjustments(adjustmentResult.value);
    else {
      report(adjustmentResult.reason);
      setAdjustments([]);
    }
    if (accountResult.status === 'fulfilled') setAccounts(accountResult.value);
    else report(accountResult.reason);
    if (billResult.status === 'fulfilled') setBills(billResult.value);
    else {
      report(billResult.reason);
      setBills([]);
    }
    setLoading(false);
  }, [organization, periodStart, periodEnd]);

  const load = useCallback(() => read(false), [read]);

  useEffect(() => {
    void load();
  }, [load]);
  useReloadOnPull(() => void read(true));

  return { checklist, anomalies, loading, closed, setClosed, adjustments, accounts, bills, load };
}
