import { useAppStore } from '../../store/appStore';
import { InsightCard } from '../../components/InsightCard';
import { attentionItems, dashboardFigures } from './dashboardRules';
import { useDashboard } from './useDashboard';
import WelcomeBanner from './WelcomeBanner';
import PeriodPills from './PeriodPills';
import MetricCards from './MetricCards';
import CashFlowCard from './CashFlowCard';
import RecentActivity from './RecentActivity';
import AttentionCard from './AttentionCard';

export default function DashboardScreen() {
  const organization = useAppStore((s) => s.organization);
  const navigate = useAppStore((s) => s.navigate);
  const dashboard = useDashboard(organization);
  const { metrics, extra, loading, insight } = dashboard;
  const figures = dashboardFigures(metrics, extra);

  return (
    <div>
      <WelcomeBanner name={organization?.name} onSales={() => navigate('sales')} onPurchases={() => navigate('purchases')} />
      <PeriodPills period={dashboard.period} onChoose={dashboard.setPeriod} />
      <MetricCards figures={figures} loading={loading} />

      <div className="dashboard-main-grid" style={{ display: 'grid', gridTemplateColumns: '3fr 2fr', gap: 'var(--space-lg)' }}>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-lg)' }}>
          <CashFlowCard loading={loading} extra={extra} onReports={() => navigate('reports')} />
          <InsightCard loading={loading} insight={insight.insight} failed={insight.failed} onRetry={() => void insight.load()} />
        </div>
        <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-lg)' }}>
          <RecentActivity loading={loading} extra={extra} onAll={() => navigate('journal')} />
          <AttentionCard loading={loading} items={attentionItems(metrics, figures)} />
        </div>
      </div>
    </div>
  );
}
