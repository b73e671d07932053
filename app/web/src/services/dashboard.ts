// Dashboard figures.
import { invoke } from './bridge';

export interface DashboardMetrics {
  cash_position: number;
  monthly_profit: number;
  total_receivables: number;
  total_payables: number;
  recent_entries_count: number;
}

export interface MonthlyTrend {
  month: string;
  revenue: number;
  expense: number;
}

export interface RecentTransaction {
  id: string;
  date: string;
  description: string;
  amount: number;
  is_income: boolean;
}

export interface DashboardExtra {
  monthly_trends: MonthlyTrend[];
  recent_transactions: RecentTransaction[];
  prev_month_revenue: number;
  prev_month_expense: number;
}

export function getDashboardMetrics(organizationId: string): Promise<DashboardMetrics> {
  return invoke<DashboardMetrics>('get_dashboard_metrics', { organizationId });
}

export function getDashboardExtra(organizationId: string): Promise<DashboardExtra> {
  return invoke<DashboardExtra>('get_dashboard_extra', { organizationId });
}

export interface Notification {
  id: string;
  notification_type: string;
  title: string;
  message: string;
  severity: 'danger' | 'warning' | 'info' | string;
}

export function getNotifications(organizationId: string): Promise<Notification[]> {
  return invoke<Notification[]>('get_notifications', { organizationId });
}
