// The three-step set-up of a new organisation. It has two hosts, the
// organisation gate and the page `onboarding`, so it lives with the shared
// pieces, beside its hook.
import { CookingPot, Paintbrush, Store, Wrench, type LucideIcon } from 'lucide-react';
import { useOnboardingWizard } from './useOnboardingWizard';

interface BusinessType {
  id: string;
  label: string;
  description: string;
  icon: LucideIcon;
}

const BUSINESS_TYPES: BusinessType[] = [
  { id: 'jasa', label: 'Jasa', description: 'Konsultan, salon, bengkel, laundry, dll', icon: Wrench },
  { id: 'dagang', label: 'Perdagangan', description: 'Toko, warung, reseller, distributor', icon: Store },
  { id: 'makanan', label: 'Makanan & Minuman', description: 'Restoran, kafe, katering, UMKM kuliner', icon: CookingPot },
  { id: 'kreatif', label: 'Industri Kreatif', description: 'Desain, fotografi, konten, kerajinan', icon: Paintbrush },
];

const PREVIEW_LINES = [
  '📁 Aset (Kas, Bank, Piutang, Persediaan)',
  '📁 Liabilitas (Utang Usaha, Utang Lainnya)',
  '📁 Ekuitas (Modal Pemilik, Laba Ditahan)',
  '📁 Pendapatan (Pendapatan Usaha)',
  '📁 Beban (Gaji, Sewa, Listrik, dll)',
];

export default function OnboardingWizard({ onComplete }: { onComplete: () => void }) {
  const { step, setStep, name, setName, businessType, setBusinessType, creating, canAdvance, finish } =
    useOnboardingWizard(onComplete);
  const chosen = BUSINESS_TYPES.find((type) => type.id === businessType);

  return (
    <div className="onboarding-container">
      <div className="onboarding-card">
        <div className="onboarding-progress">
          {[1, 2, 3].map((dot) => (
            <span key={dot} className={`progress-dot${dot <= step ? ' active' : ''}`} />
          ))}
        </div>

        {step === 1 && (
          <div className="onboarding-step">
            <h1>Selamat Datang di Bukira! 👋</h1>
            <p>Pembukuan rapi, bisnis lebih pasti. Mari siapkan akuntansi usaha Anda.</p>
            <div style={{ marginTop: 'var(--space-lg)' }}>
              <label className="form-label" htmlFor="onboarding-name">
                Nama Usaha *
              </label>
              <input
                id="onboarding-name"
                className="form-input form-input-lg"
                type="text"
                placeholder="Contoh: Toko Sejahtera"
                value={name}
                onChange={(e) => setName(e.target.value)}
                autoFocus
              />
            </div>
          </div>
        )}

        {step === 2 && (
          <div className="onboarding-step">
            <h1>Jenis Usaha Anda</h1>
            <p>Pilih jenis usaha agar kami bisa menyiapkan struktur akun yang sesuai.</p>
            <div className="business-type-grid">
              {BUSINESS_TYPES.map((type) => {
                const Icon = type.icon;
                return (
                  <div
                    key={type.id}
                    role="button"
                    tabIndex={0}
                    aria-pressed={type.id === businessType}
                    className={`business-type-card${type.id === businessType ? ' selected' : ''}`}
                    onClick={() => setBusinessType(type.id)}
                    onKeyDown={(e) => {
                      if (e.key === 'Enter' || e.key === ' ') setBusinessType(type.id);
                    }}
                  >
                    <span className="business-type-icon">
                      <Icon size={28} color="var(--color-primary)" fill="currentColor" fillOpacity={0.2} aria-hidden="true" />
                    </span>
                    <strong>{type.label}</strong>
                    <small>{type.description}</small>
                  </div>
                );
              })}
            </div>
          </div>
        )}

        {step === 3 && (
          <div className="onboarding-step">
            <h1>Daftar Akun Siap!</h1>
            <p>
              Kami telah menyiapkan struktur akun (Chart of Accounts) yang sesuai untuk usaha <strong>{name}</strong> di bidang{' '}
              <strong>{chosen?.label}</strong>.
            </p>
            <div className="coa-preview">
              {PREVIEW_LINES.map((line) => (
                <div key={line} className="coa-preview-item">
                  {line}
                </div>
              ))}
            </div>
            <p style={{ fontSize: 12, color: 'var(--color-neutral-400)', marginTop: 'var(--space-md)' }}>
              Anda bisa mengubah daftar akun kapan saja di menu Daftar Akun.
            </p>
          </div>
        )}

        <div className="onboarding-actions">
          {step > 1 && (
            <button type="button" className="btn-secondary" onClick={() => setStep(step - 1)}>
              Kembali
            </button>
          )}
          {step < 3 ? (
            <button type="button" className="btn-primary" disabled={!canAdvance} onClick={() => setStep(step + 1)}>
              Lanjut
            </button>
          ) : (
            <button type="button" className="btn-primary" disabled={creating} onClick={finish}>
              Mulai Menggunakan
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
