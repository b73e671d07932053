import { useCallback, useEffect, useRef, type ComponentType } from 'react';
import { AiChatWidget } from './components/AiChatWidget';
import { ErrorBoundary } from './components/ErrorBoundary';
import { OfflineBanner } from './components/OfflineBanner';
import { Sidebar } from './components/Sidebar';
import { ToastStack } from './components/ToastStack';
import ActivityScreen from './screens/audit/ActivityScreen';
import BankScreen from './screens/bank/BankScreen';
import ClosingScreen from './screens/closing/ClosingScreen';
import DashboardScreen from './screens/dashboard/DashboardScreen';
import ChartOfAccountsScreen from './screens/coa/ChartOfAccountsScreen';
import ContactsScreen from './screens/contacts/ContactsScreen';
import ExpensesScreen from './screens/expenses/ExpensesScreen';
import OrganizationGate from './screens/gate/OrganizationGate';
import DocumentScanPage from './screens/ocr/DocumentScanPage';
import JournalScreen from './screens/journal/JournalScreen';
import NotificationsScreen from './screens/notifications/NotificationsScreen';
import OnboardingWizard from './screens/onboarding/OnboardingWizard';
import PurchasesScreen from './screens/purchases/PurchasesScreen';
import ReportsPage from './screens/reports/ReportsPage';
import SalesScreen from './screens/sales/SalesScreen';
import ScheduledTransactionsScreen from './screens/scheduled/ScheduledTransactionsScreen';
import SettingsScreen from './screens/settings/SettingsScreen';
import LoginScreen from './screens/signin/LoginScreen';
import { runScheduledTransactions } from './services/scheduled';
import { registerOrganization, startBackgroundSync, stopBackgroundSync } from './services/sync';
import { runUpdateCheck } from './services/updater';
import { useAppStore } from './store/appStore';

// Pages whose screens arrive with later parts of the application: each shows
// its title until then.
const PENDING_PAGES: Record<string, string> = {
  products: 'Produk',
  assets: 'Aset',
};

const SCREENS: Record<string, ComponentType> = {
  dashboard: DashboardScreen,
  notifications: NotificationsScreen,
  journal: JournalScreen,
  scheduled: ScheduledTransactionsScreen,
  audit: ActivityScreen,
  settings: SettingsScreen,
  coa: ChartOfAccountsScreen,
  closing: ClosingScreen,
  sales: SalesScreen,
  purchases: PurchasesScreen,
  contacts: ContactsScreen,
  expenses: ExpensesScreen,
  bank: BankScreen,
  reports: ReportsPage,
  ocr: DocumentScanPage,
};

// Ctrl or ⌘ with a digit: not the menu's order.
const SHORTCUT_PAGES: Record<string, string> = {
  '1': 'dashboard',
  '2': 'sales',
  '3': 'purchases',
  '4': 'journal',
  '5': 'reports',
  '6': 'bank',
  '7': 'contacts',
  '8': 'products',
  '9': 'settings',
};

const TYPING_ELEMENTS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

export function handleShortcut(event: KeyboardEvent): void {
  if (!event.ctrlKey && !event.metaKey) return;
  const target = event.target as Element | null;
  if (target && TYPING_ELEMENTS.has(target.tagName)) return;
  const { navigate, toggleAiChat } = useAppStore.getState();
  if (event.key === 'n' || event.key === 'N') {
    event.preventDefault();
    navigate('journal');
  } else if (event.key === '/') {
    event.preventDefault();
    toggleAiChat();
  } else if (Object.hasOwn(SHORTCUT_PAGES, event.key)) {
    event.preventDefault();
    navigate(SHORTCUT_PAGES[event.key]);
  }
}

function PendingPage({ title }: { title: string }) {
  return (
    <div className="page-header">
      <h1>{title}</h1>
    </div>
  );
}

function ActivePage({ page, completeSetup }: { page: string; completeSetup: () => Promise<void> }) {
  if (page === 'onboarding') return <OnboardingWizard onComplete={completeSetup} />;
  const Screen = Object.hasOwn(SCREENS, page) ? SCREENS[page] : null;
  if (Screen) return <Screen />;
  if (Object.hasOwn(PENDING_PAGES, page)) return <PendingPage title={PENDING_PAGES[page]} />;
  return <DashboardScreen />;
}

function StartupScreen() {
  return (
    <div
      style={{
        height: '100vh',
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'var(--color-neutral-50)',
      }}
    >
      <svg width={48} height={48} viewBox="0 0 28 28" aria-hidden="true">
        <rect width={28} height={28} rx={8} fill="#1e293b" />
        <path
          d="M6 8 L22 8 M6 8 L14 20 M14 20 L22 8"
          fill="none"
          stroke="#38bdf8"
          strokeWidth={2.5}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
      </svg>
      <p style={{ marginTop: 16, color: 'var(--color-neutral-500)' }}>Memuat Bukira...</p>
    </div>
  );
}

export default function App() {
  const organization = useAppStore((s) => s.organization);
  const loading = useAppStore((s) => s.loading);
  const initialized = useAppStore((s) => s.initialized);
  const activePage = useAppStore((s) => s.activePage);
  const theme = useAppStore((s) => s.theme);
  const user = useAppStore((s) => s.user);
  const initialize = useAppStore((s) => s.initialize);
  const navigate = useAppStore((s) => s.navigate);
  const setOnline = useAppStore((s) => s.setOnline);

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void initialize();
    void runUpdateCheck();
  }, [initialize]);

  useEffect(() => {
    document.documentElement.setAttribute('data-theme', theme);
  }, [theme]);

  useEffect(() => {
    window.addEventListener('keydown', handleShortcut);
    return () => window.removeEventListener('keydown', handleShortcut);
  }, []);

  useEffect(() => {
    const online = () => setOnline(true);
    const offline = () => setOnline(false);
    window.addEventListener('online', online);
    window.addEventListener('offline', offline);
    return () => {
      window.removeEventListener('online', online);
      window.removeEventListener('offline', offline);
    };
  }, [setOnline]);

  // The organisation's background work follows the pair of organisation and
  // user: the previous timer stops before every change, and the three steps
  // start again whenever both are present.
  useEffect(() => {
    if (organization && user) {
      registerOrganization(organization);
      runScheduledTransactions(organization.id).catch(() => undefined);
      startBackgroundSync(organization.id);
    }
    return () => stopBackgroundSync();
  }, [organization, user]);

  const completeSetup = useCallback(async () => {
    await initialize();
    navigate('dashboard');
  }, [initialize, navigate]);

  const goToDashboard = useCallback(() => navigate('dashboard'), [navigate]);

  if (!initialized || loading) return <StartupScreen />;
  if (!user) return <LoginScreen />;
  if (!organization) return <OrganizationGate onComplete={completeSetup} />;

  return (
    <div className="app-shell">
      <Sidebar activePage={activePage} onNavigate={navigate} />
      <main className="content-area">
        <OfflineBanner />
        <ErrorBoundary onReset={goToDashboard}>
          <ActivePage page={activePage} completeSetup={completeSetup} />
        </ErrorBoundary>
      </main>
      <AiChatWidget />
      <ToastStack />
    </div>
  );
}
