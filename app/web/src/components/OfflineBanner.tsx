import { useAppStore } from '../store/appStore';

// Informs only: nothing in the page is switched off while offline.
export function OfflineBanner() {
  const isOnline = useAppStore((s) => s.isOnline);
  if (isOnline) return null;
  return (
    <div
      role="status"
      style={{
        position: 'fixed',
        top: 0,
        left: 240,
        right: 0,
        zIndex: 999,
        background: 'var(--color-warning)',
        color: '#fff',
        textAlign: 'center',
        padding: '4px 0',
        fontSize: 12,
        fontWeight: 600,
      }}
    >
      Offline — Fitur AI dan sinkronisasi tidak tersedia
    </div>
  );
}
