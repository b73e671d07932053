import { lazy, Suspense, useCallback, useEffect, useRef, type ComponentType, type LazyExoticComponent } from 'react';
import { AiChatWidget } from './components/AiChatWidget';
import { ErrorBoundary } from './components/ErrorBoundary';
import { OfflineBanner } from './components/OfflineBanner';
import { Sidebar } from './components/Sidebar';
import { ToastStack } from './components/ToastStack';
import OrganizationGate from './screens/gate/OrganizationGate';
import { startedOnCarriedCard } from './screens/signin/carriedCard';
import LoginScreen from './screens/signin/LoginScreen';
import { runScheduledTransactions } from './services/scheduled';
import { registerOrganization, startBackgroundSync, stopBackgroundSync } from './services/sync';
import { runUpdateCheck } from './services/updater';
import { useAppStore } from './store/appStore';

// Every screen but the first ones (sign-in and the organisation gate) is its
// own chunk: the start-up script stays small, and the chunks are fetched
// from the embedded files once the first screen is up.
const SCREEN_MODULES: Record<string, () => Promise<{ default: ComponentType }>> = {
  dashboard: () => import('./screens/dashboard/DashboardScreen'),
  notifications: () => import('./screens/notifications/NotificationsScreen'),
  journal: () => import('./screens/journal/JournalScreen'),
  scheduled: () => import('./screens/scheduled/ScheduledTransactionsScreen'),
  audit: () => import('./screens/audit/ActivityScreen'),
  settings: () => import('./screens/settings/SettingsScreen'),
  coa: () => import('./screens/coa/ChartOfAccountsScreen'),
  closing: () => import('./screens/closing/ClosingScreen'),
  sales: () => import('./screens/sales/SalesScreen'),
  purchases: () => import('./screens/purchases/PurchasesScreen'),
  contacts: () => import('./screens/contacts/ContactsScreen'),
  expenses: () => import('./screens/expenses/ExpensesScreen'),
  bank: () => import('./screens/bank/BankScreen'),
  reports: () => import('./screens/reports/ReportsPage'),
  ocr: () => import('./screens/ocr/DocumentScanPage'),
  assets: () => import('./screens/assets/AssetsScreen'),
  products: () => import('./screens/products/ProductsScreen'),
};

const SCREENS: Record<string, LazyExoticComponent<ComponentType>> = Object.fromEntries(
  Object.entries(SCREEN_MODULES).map(([page, load]) => [page, lazy(load)]),
);
const OnboardingWizard = lazy(() => import('./screens/onboarding/OnboardingWizard'));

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

function ActivePage({ page, completeSetup }: { page: string; completeSetup: () => Promise<void> }) {
  if (page === 'onboarding') return <OnboardingWizard onComplete={completeSetup} />;
  const Screen = Object.hasOwn(SCREENS, page) ? SCREENS[page] : SCREENS.dashboard;
  return <Screen />;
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
    // The page's start has opened the books already (startPage.tsx).
    if (!useAppStore.getState().initialized) void initialize();
    void runUpdateCheck();
  }, [initialize]);

  useEffect(() => {
    document.documentElement.setAttribute('data-theme', theme);
    // The start-up colour set before the styles loaded gives way to them.
    document.documentElement.style.background = '';
  }, [theme]);

  const signedIn = user !== null;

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

  // Once a user is signed in, the screens' chunks are fetched in the
  // background: at a start with a stored user they load beside the
  // organisation, so the first screen does not wait for them, and moving
  // between screens never waits for one. The sign-in screen loads none.
  useEffect(() => {
    if (!signedIn) return;
    const timer = setTimeout(() => {
      for (const load of Object.values(SCREEN_MODULES)) load().catch(() => undefined);
    }, 0);
    return () => clearTimeout(timer);
  }, [signedIn]);

  const completeSetup = useCallback(async () => {
    await initialize();
    navigate('dashboard');
  }, [initialize, navigate]);

  const goToDashboard = useCallback(() => navigate('dashboard'), [navigate]);

  if ((!initialized || loading) && !(user === null && startedOnCarriedCard())) return <StartupScreen />;
  if (!user) return <LoginScreen />;
  if (!organization) return <OrganizationGate onComplete={completeSetup} />;

  return (
    <div className="app-shell">
      <Sidebar activePage={activePage} onNavigate={navigate} />
      <main className="content-area">
        <OfflineBanner />
        <ErrorBoundary onReset={goToDashboard}>
          {/* A boundary of its own per page: a screen left while its code still
              loads must not keep the previous screen hidden for the way back,
              where it would show again with the data of its first visit. The
              open page's own menu item leaves it as it stands. */}
          <Suspense key={activePage} fallback={null}>
            <ActivePage page={activePage} completeSetup={completeSetup} />
          </Suspense>
        </ErrorBoundary>
      </main>
      <AiChatWidget />
      <ToastStack />
    </div>
  );
}
