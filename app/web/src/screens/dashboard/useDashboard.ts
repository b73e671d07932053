import { useEffect, useState } from 'react';
import type { Organization } from '../../services/organization';
import { getDashboardExtra, getDashboardMetrics, type DashboardExtra, type DashboardMetrics } from '../../services/dashboard';
import { useInsight } from '../../components/InsightCard';
import type { Period } from './PeriodPills';

// What the dashboard shows: the figures, the monthly trend with the latest
// entries, and the insight, loaded together whenever the organisation
// changes; `loading` holds until all three have answered. A figure that
// cannot be read leaves its place empty (zeros and empty texts).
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
    const id = organization.id;
    Promise.allSettled([
      getDashboardMetrics(id)
        .then((m) => current && setMetrics(m))
        .catch((error) => console.error(error)),
      loadInsight(),
      getDashboardExtra(id)
        .then((e) => current && setExtra(e))
        .catch((error) => console.error(error)),
    ]).then(() => {
      if (current) setLoading(false);
    });
    return () => {
      current = false;
    };
  }, [organization, loadInsight]);

  return { metrics, extra, loading, period, setPeriod, insight };
}
