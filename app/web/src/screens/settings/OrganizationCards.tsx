import { Building2, CircleUser, TriangleAlert } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import { DangerButton } from '../../components/PageParts';
import { useDeleteOrganization, useSwitchOrganization } from './useOrganizationCards';

const titleStyle = { display: 'flex', alignItems: 'center', gap: 8 } as const;
const captionStyle = {
  fontSize: 11,
  fontWeight: 600,
  textTransform: 'uppercase',
  letterSpacing: 0.4,
  color: 'var(--color-neutral-500)',
  marginBottom: 4,
} as const;

export function AccountOrganizationCard() {
  const organization = useAppStore((s) => s.organization);
  const user = useAppStore((s) => s.user);
  const logout = useAppStore((s) => s.logout);
  const switchOrganization = useSwitchOrganization();

  return (
    <div className="card">
      <h2 className="card-title" style={titleStyle}>
        <CircleUser size={20} color="var(--color-primary)" fill="currentColor" fillOpacity={0.2} aria-hidden="true" /> Akun & Organisasi
      </h2>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
        <div style={{ background: 'var(--color-neutral-50)', borderRadius: 'var(--radius-sm)', padding: 'var(--space-md)' }}>
          <div style={captionStyle}>Pengguna</div>
          <div style={{ fontWeight: 700 }}>{user?.name || 'User'}</div>
          <div style={{ fontSize: 12, color: 'var(--color-neutral-500)' }}>{user?.email || '-'}</div>
        </div>
        <div style={{ background: 'var(--color-primary-light)', borderRadius: 'var(--radius-sm)', padding: 'var(--space-md)' }}>
          <div style={captionStyle}>Organisasi Aktif</div>
          <div style={{ fontWeight: 700, color: 'var(--color-primary)' }}>{organization?.name || '-'}</div>
          <div style={{ fontSize: 12, color: 'var(--color-neutral-500)' }}>
            {organization?.business_type || '-'} · {organization?.currency || 'IDR'}
          </div>
        </div>
      </div>
      <div
        style={{
          display: 'flex',
          gap: 'var(--space-sm)',
          borderTop: '1px solid var(--color-neutral-100)',
          marginTop: 'var(--space-md)',
          paddingTop: 'var(--space-md)',
        }}
      >
        <button type="button" className="btn-primary" onClick={switchOrganization}>
          Ganti Organisasi
        </button>
        <button type="button" className="btn-secondary" onClick={() => logout()}>
          Keluar
        </button>
      </div>
    </div>
  );
}

export function OrganizationDetailCard() {
  const organization = useAppStore((s) => s.organization);
  const fields = [
    { id: 'org-name', label: 'Nama Usaha', value: organization?.name ?? '' },
    { id: 'org-type', label: 'Jenis Usaha', value: organization?.business_type ?? '' },
    { id: 'org-fiscal', label: 'Tahun Fiskal Dimulai', value: 'Januari' },
    { id: 'org-currency', label: 'Mata Uang', value: 'IDR (Rupiah)' },
  ];
  return (
    <div className="card">
      <h2 className="card-title" style={titleStyle}>
        <Building2 size={20} color="var(--color-primary)" fill="currentColor" fillOpacity={0.2} aria-hidden="true" /> Detail Organisasi
      </h2>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-md)' }}>
        {fields.map((field) => (
          <div key={field.id}>
            <label className="form-label" htmlFor={field.id}>
              {field.label}
            </label>
            <input id={field.id} className="form-input" value={field.value} disabled readOnly />
          </div>
        ))}
      </div>
    </div>
  );
}

export function DangerZoneCard() {
  const { deleting, remove } = useDeleteOrganization();

  return (
    <div className="card" style={{ borderColor: 'var(--color-danger)' }}>
      <h2 className="card-title" style={{ ...titleStyle, color: 'var(--color-danger)' }}>
        <TriangleAlert size={20} color="var(--color-danger)" fill="currentColor" fillOpacity={0.2} aria-hidden="true" /> Zona Berbahaya
      </h2>
      <p style={{ fontSize: 14, color: 'var(--color-neutral-600)', marginBottom: 'var(--space-md)' }}>
        Hapus organisasi beserta SEMUA data (akun, kontak, produk, jurnal, faktur, tagihan, bank, laporan). Tindakan ini tidak bisa dibatalkan.
      </p>
      <DangerButton disabled={deleting} onClick={remove}>
        {deleting ? 'Menghapus...' : 'Hapus Organisasi'}
      </DangerButton>
    </div>
  );
}
