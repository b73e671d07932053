import { useEffect, useState } from 'react';
import type { Organization } from '../../services/organization';
import { getDashboardExtra, getDashboardMetrics, type DashboardExtra, type DashboardMetrics } from '../../services/dashboard';
import { useInsight } from '../../components/InsightCard';
import { useAppStore } from '../../store/appStore';
import { useReloadOnPull } from '../../store/reloadOnPull';
import type { Period } from './PeriodPills';

// The figures and the monthly trend with the latest entries, each stored
// while `current()` holds; a figure that cannot be read keeps its place as it
// was.
function loadFigures(
  organizationId: string,
  current: () => boolean,
  setMetrics: (metrics: DashboardMetrics) => void,
  setExtra: (extra: DashboardExtra) => void,
): Promise<unknown>[] {
  return [
    getDashboardMetrics(organizationId)
      .then((m) => current() && setMetrics(m))
      .catch((error) => console.error(error)),
    getDashboardExtra(organizationId)
      .then((e) => current() && setExtra(e))
      .catch((error) => console.error(error)),
  ];
}

// What the dashboard shows: the figures, the monthly trend with the latest
// entries, and the insight, loaded together whenever the organisation
// changes; `loading` holds until all three have answered. A figure that
// cannot be read leaves its place empty (zeros and empty texts). After a
// pull that changed the books the figures are read again in place, without
// the placeholders.
export function useDashboard(organization: Organization | null) {
  const [metrics, setMetrics] = useState<DashboardMetrics | null>(null);
  const [extra, setExtra] = useState<DashboardExtra | null>(null);
  const [loading, setLoading] = useState(true);
  const [period, setPeriod] = useState<Period>('month');
  const insight = useInsight();
  const loadInsight = insight.load;

  useEffect(() => {
    if (!organization) return;
    let current = true;
    setLoading(true);
    Promise.allSettled([...loadFigures(organization.id, () => current, setMetrics, setExtra), loadInsight()]).then(() => {
      if (current) setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [organization, loadInsight]);

  useReloadOnPull(() => {
    if (!organization) return;
    const id = organization.id;
    const latest = () => useAppStore.getState().organization?.id === id;
    void Promise.allSettled(loadFigures(id, latest, setMetrics, setExtra));
  });

  return { metrics, extra, loading, period, setPeriod, insight };
}
