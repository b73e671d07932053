import {
  Bell,
  BookOpen,
  Building2,
  Camera,
  ChartColumn,
  ChartLine,
  FileText,
  History,
  Landmark,
  ListChecks,
  LockKeyhole,
  Package,
  Receipt,
  Settings,
  ShoppingCart,
  Users,
  type LucideIcon,
} from 'lucide-react';
import { useEffect, useState, type KeyboardEvent } from 'react';
import { APP_VERSION, websiteUrl } from '../services/config';
import { openExternal } from '../services/shell';
import { useAppStore } from '../store/appStore';

export interface NavItem {
  id: string;
  icon: LucideIcon;
  label: string;
  tooltip?: string;
}

export interface NavSection {
  label?: string;
  items: NavItem[];
}

export const navSections: NavSection[] = [
  { items: [{ id: 'dashboard', icon: ChartColumn, label: 'Dashboard' }] },
  {
    label: 'TRANSAKSI',
    items: [
      { id: 'sales', icon: FileText, label: 'Penjualan' },
      { id: 'purchases', icon: ShoppingCart, label: 'Pembelian' },
      { id: 'contacts', icon: Users, label: 'Kontak' },
      { id: 'products', icon: Package, label: 'Produk' },
      { id: 'expenses', icon: Receipt, label: 'Biaya' },
      { id: 'scheduled', icon: History, label: 'Berulang' },
      { id: 'bank', icon: Landmark, label: 'Bank' },
    ],
  },
  {
    label: 'AKUNTANSI',
    items: [
      { id: 'journal', icon: BookOpen, label: 'Jurnal Umum', tooltip: 'Catatan semua transaksi' },
      { id: 'coa', icon: ListChecks, label: 'Daftar Akun' },
      { id: 'assets', icon: Building2, label: 'Aset', tooltip: 'Aset tetap & sewa dibayar dimuka' },
      { id: 'reports', icon: ChartLine, label: 'Laporan' },
      { id: 'closing', icon: LockKeyhole, label: 'Tutup Buku' },
    ],
  },
  {
    label: 'LAINNYA',
    items: [
      { id: 'ocr', icon: Camera, label: 'Scan Dokumen' },
      { id: 'audit', icon: History, label: 'Aktivitas' },
      { id: 'notifications', icon: Bell, label: 'Notifikasi' },
    ],
  },
];

export const settingsItem: NavItem = { id: 'settings', icon: Settings, label: 'Pengaturan' };

// The icon set has outline glyphs only; the active item's "filled" variant is
// the same glyph with a tinted fill.
export function NavIcon({ icon: Icon, filled }: { icon: LucideIcon; filled: boolean }) {
  return (
    <Icon
      size={20}
      className="nav-item-icon"
      data-variant={filled ? 'filled' : 'regular'}
      fill={filled ? 'currentColor' : 'none'}
      fillOpacity={filled ? 0.2 : undefined}
      strokeWidth={filled ? 2.25 : 2}
      aria-hidden="true"
    />
  );
}

// Matches the style sheet's collapsed sidebar (icons only).
const COLLAPSED = '(max-width: 1023px)';

function useCollapsed(): boolean {
  const supported = typeof window.matchMedia === 'function';
  const [collapsed, setCollapsed] = useState(() => supported && window.matchMedia(COLLAPSED).matches);
  useEffect(() => {
    if (!supported) return;
    const query = window.matchMedia(COLLAPSED);
    const update = () => setCollapsed(query.matches);
    update();
    query.addEventListener('change', update);
    return () => query.removeEventListener('change', update);
  }, [supported]);
  return collapsed;
}

function Item({
  item,
  active,
  collapsed,
  onNavigate,
}: {
  item: NavItem;
  active: boolean;
  collapsed: boolean;
  onNavigate: (page: string) => void;
}) {
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === 'Enter') onNavigate(item.id);
  };
  return (
    <div
      className={active ? 'nav-item active' : 'nav-item'}
      role="button"
      tabIndex={0}
      title={collapsed ? (item.tooltip ? `${item.label} — ${item.tooltip}` : item.label) : item.tooltip}
      aria-label={item.label}
      aria-current={active ? 'page' : undefined}
      data-page={item.id}
      onClick={() => onNavigate(item.id)}
      onKeyDown={onKeyDown}
    >
      <NavIcon icon={item.icon} filled={active} />
      <span>{item.label}</span>
    </div>
  );
}

function shortcutPrefix(): string {
  return navigator.platform.includes('Mac') ? '⌘' : 'Ctrl+';
}

interface SidebarProps {
  activePage?: string;
  onNavigate?: (page: string) => void;
}

export function Sidebar(props: SidebarProps) {
  const storePage = useAppStore((s) => s.activePage);
  const storeNavigate = useAppStore((s) => s.navigate);
  const activePage = props.activePage ?? storePage;
  const onNavigate = props.onNavigate ?? storeNavigate;
  const p = shortcutPrefix();
  const collapsed = useCollapsed();

  const openWebsite = () => {
    const url = websiteUrl();
    if (url) openExternal(url).catch(() => undefined);
  };

  return (
    <aside className="sidebar">
      <div className="sidebar-brand">
        <img src="/icons/icon.png" alt="Bukira" width={28} height={28} style={{ borderRadius: 6 }} />
        <h1 style={{ color: 'var(--color-primary)', fontWeight: 800 }}>BUKIRA</h1>
      </div>
      <nav className="sidebar-nav">
        {navSections.map((section, index) => (
          <div className="sidebar-section" key={section.label ?? index}>
            {section.label && <div className="sidebar-section-label">{section.label}</div>}
            {section.items.map((item) => (
              <Item key={item.id} item={item} active={item.id === activePage} collapsed={collapsed} onNavigate={onNavigate} />
            ))}
          </div>
        ))}
        <div style={{ flex: 1 }} />
        <div className="sidebar-section">
          <Item item={settingsItem} active={settingsItem.id === activePage} collapsed={collapsed} onNavigate={onNavigate} />
          <div className="sidebar-version">v{APP_VERSION}</div>
          <div className="sidebar-credit">
            <span onClick={openWebsite} style={{ cursor: 'pointer' }}>
              Lintoska × Quenalo
            </span>
          </div>
          <div className="sidebar-shortcuts">
            <span title="Keyboard Shortcuts">
              {p}N Jurnal · {p}/ AI · {p}1-9 Nav
            </span>
          </div>
        </div>
      </nav>
    </aside>
  );
}
