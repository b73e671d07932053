import type { CSSProperties } from 'react';
import { Receipt, ShoppingCart } from 'lucide-react';

const BANNER_BUTTON: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  gap: 6,
  padding: '8px 14px',
  borderRadius: 'var(--radius-md)',
  border: '1px solid rgba(255, 255, 255, 0.3)',
  background: 'rgba(255, 255, 255, 0.15)',
  color: 'white',
  fontSize: 13,
  fontWeight: 500,
  cursor: 'pointer',
};

// The greeting with the organisation's name and the ways to record a sale or
// a purchase.
export default function WelcomeBanner({
  name,
  onSales,
  onPurchases,
}: {
  name: string | undefined;
  onSales: () => void;
  onPurchases: () => void;
}) {
  return (
    <div
      className="welcome-banner"
      style={{
        display: 'flex',
        justifyContent: 'space-between',
        alignItems: 'center',
        background: 'linear-gradient(135deg, var(--color-primary), #1d4ed8)',
        color: 'white',
        borderRadius: 'var(--radius-lg)',
        padding: 'var(--space-lg) var(--space-xl)',
        marginBottom: 'var(--space-lg)',
      }}
    >
      <div>
        <h1 style={{ fontSize: 22, fontWeight: 700, margin: 0 }}>Selamat datang, {name}</h1>
        <p style={{ margin: '4px 0 0', opacity: 0.9 }}>Berikut ringkasan keuangan usaha Anda bulan ini.</p>
      </div>
      <div className="welcome-banner-actions" style={{ display: 'flex', gap: 8 }}>
        <button type="button" style={BANNER_BUTTON} onClick={onSales}>
          <Receipt size={16} aria-hidden="true" /> Catat Penjualan
        </button>
        <button type="button" style={BANNER_BUTTON} onClick={onPurchases}>
          <ShoppingCart size={16} aria-hidden="true" /> Catat Pembelian
        </button>
      </div>
    </div>
  );
}
