// The page's one central store: what the shell and every screen share, and
// the actions that change it. Screen data lives in the screens.
import { create } from 'zustand';
import { listAccounts, type Account } from '../services/accounts';
import { apiLogin, apiLogout, apiRegister, OFFLINE_TOKEN, readStoredUser, type AuthResult, type User } from '../services/cloudAccount';
import { getOrganization, type Organization } from '../services/organization';
import { onRecordsApplied } from '../services/cloudPull';
import { requestFullPush } from '../services/sync';

export type ToastType = 'info' | 'success' | 'error';

export interface Toast {
  id: string;
  message: string;
  type: ToastType | string;
}

export const TOAST_LIFETIME_MS = 4000;
const THEME_KEY = 'bukira-theme';

export interface AppFields {
  organization: Organization | null;
  accounts: Account[];
  loading: boolean;
  initialized: boolean;
  isOnline: boolean;
  toasts: Toast[];
  activePage: string;
  theme: string;
  aiChatOpen: boolean;
  user: User | null;
  // Counts the pulls that put records into the books since the page
  // started; every open screen reads its data again when it moves
  // (useReloadOnPull).
  pulledChanges: number;
}

export interface AppActions {
  initialize: () => Promise<void>;
  setOrganization: (organization: Organization | null) => void;
  refreshAccounts: () => Promise<void>;
  setOnline: (online: boolean) => void;
  addToast: (message: string, type?: ToastType | string) => void;
  removeToast: (id: string) => void;
  navigate: (page: string) => void;
  toggleTheme: () => void;
  toggleAiChat: () => void;
  login: (email: string, password: string) => Promise<void>;
  register: (name: string, email: string, password: string) => Promise<void>;
  logout: () => void;
}

export type AppState = AppFields & AppActions;

// The fields as a fresh page starts them, read from browser storage.
export function initialAppState(): AppFields {
  return {
    organization: null,
    accounts: [],
    loading: true,
    initialized: false,
    isOnline: navigator.onLine,
    toasts: [],
    activePage: 'dashboard',
    theme: localStorage.getItem(THEME_KEY) || 'light',
    aiChatOpen: false,
    user: readStoredUser(),
    pulledChanges: 0,
  };
}

// Notice ids come from a counter, so two notices of one millisecond stay apart.
let toastCounter = 0;

export const useAppStore = create<AppState>()((set, get) => {
  // A cloud sign-in carries the books kept so far up to the cloud: nothing was
  // queued for them while no cloud account was signed in. It is asked for
  // before the user is set, which starts the synchronisation.
  const signedIn = (result: AuthResult) => {
    const organization = get().organization;
    if (result.token !== OFFLINE_TOKEN && organization) requestFullPush(organization.id);
    set({ user: result.user });
  };

  // What a synchronisation brought shows on the open screen without leaving
  // it, and in the chart the journal's account pickers read.
  onRecordsApplied(() => {
    set((state) => ({ pulledChanges: state.pulledChanges + 1 }));
    void get().refreshAccounts();
  });

  return {
    ...initialAppState(),

    initialize: async () => {
      try {
        const organization = await getOrganization();
        if (organization) {
          const accounts = await listAccounts(organization.id);
          set({ organization, accounts, loading: false, initialized: true });
        } else {
          set({ organization: null, accounts: [], loading: false, initialized: true });
        }
      } catch (error) {
        console.error('Failed to initialize:', error);
        set({ loading: false, initialized: true });
      }
    },

    setOrganization: (organization) => set({ organization }),

    refreshAccounts: async () => {
      const organization = get().organization;
      if (!organization) return;
      try {
        const accounts = await listAccounts(organization.id);
        set({ accounts });
      } catch (error) {
        console.error('Failed to refresh accounts:', error);
      }
    },

    setOnline: (isOnline) => set({ isOnline }),

    addToast: (message, type = 'info') => {
      toastCounter += 1;
      const id = String(toastCounter);
      set((state) => ({ toasts: [...state.toasts, { id, message, type }] }));
      setTimeout(() => get().removeToast(id), TOAST_LIFETIME_MS);
    },

    removeToast: (id) => set((state) => ({ toasts: state.toasts.filter((toast) => toast.id !== id) })),

    navigate: (activePage) => set({ activePage }),

    toggleTheme: () => {
      const theme = get().theme === 'light' ? 'dark' : 'light';
      localStorage.setItem(THEME_KEY, theme);
      document.documentElement.setAttribute('data-theme', theme);
      set({ theme });
    },

    toggleAiChat: () => set((state) => ({ aiChatOpen: !state.aiChatOpen })),

    login: async (email, password) => {
      signedIn(await apiLogin(email, password));
    },

    register: async (name, email, password) => {
      signedIn(await apiRegister(name, email, password));
    },

    logout: () => {
      set({ user: null });
      apiLogout();
    },
  };
});
