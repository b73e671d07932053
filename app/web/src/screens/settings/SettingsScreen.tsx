import { Palette } from 'lucide-react';
import { APP_VERSION } from '../../services/config';
import { useAppStore } from '../../store/appStore';
import { AccountOrganizationCard, DangerZoneCard, OrganizationDetailCard } from './OrganizationCards';
import SampleDataSection from './SampleDataSection';
import { CloudSyncCard, TeamInviteCard } from './SyncCards';
import { PageHeader } from '../../components/PageParts';

function AppearanceCard() {
  const theme = useAppStore((s) => s.theme);
  const toggleTheme = useAppStore((s) => s.toggleTheme);
  const dark = theme === 'dark';
  return (
    <div className="card">
      <h2 className="card-title" style={{ display: 'flex', alignItems: 'center', gap: 8 }}>
        <Palette size={20} fill="currentColor" fillOpacity={0.2} color="var(--color-primary)" aria-hidden="true" />
        Tampilan
      </h2>
      <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between' }}>
        <div>
          <p id="theme-switch-label" style={{ font: 'var(--text-body)', color: 'var(--color-neutral-600)', margin: 0 }}>
            Mode Gelap
          </p>
          <p style={{ fontSize: 12, color: 'var(--color-neutral-400)', marginTop: 2 }}>
            {dark ? 'Aktif — tema gelap' : 'Nonaktif — tema terang'}
          </p>
        </div>
        <button
          type="button"
          className="theme-switch"
          role="switch"
          aria-checked={dark}
          aria-labelledby="theme-switch-label"
          onClick={toggleTheme}
          style={{
            position: 'relative',
            width: 48,
            height: 26,
            borderRadius: 13,
            border: 'none',
            cursor: 'pointer',
            background: dark ? 'var(--color-primary)' : 'var(--color-neutral-300)',
            transition: 'background 0.2s',
          }}
        >
          <span
            style={{
              position: 'absolute',
              top: 3,
              left: dark ? 25 : 3,
              width: 20,
              height: 20,
              borderRadius: '50%',
              background: '#fff',
              transition: 'left 0.2s',
              boxShadow: '0 1px 3px rgba(0,0,0,0.2)',
            }}
          />
        </button>
      </div>
    </div>
  );
}

// The settings frame. Each card reads the store itself and keeps its own
// running state, which the page drops when another page is shown.
export default function SettingsScreen() {
  return (
    <div>
      <PageHeader title="Pengaturan" subtitle="Kelola akun, organisasi, dan preferensi Anda">
        <span
          style={{
            fontSize: 11,
            color: 'var(--color-neutral-400)',
            fontFamily: 'var(--font-mono)',
            background: 'var(--color-neutral-100)',
            padding: '4px 10px',
            borderRadius: 'var(--radius-full)',
          }}
        >
          v{APP_VERSION}
        </span>
      </PageHeader>
      <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-md)' }}>
        <AccountOrganizationCard />
        <OrganizationDetailCard />
        <AppearanceCard />
        <CloudSyncCard />
        <SampleDataSection />
        <TeamInviteCard />
        <DangerZoneCard />
      </div>
    </div>
  );
}
