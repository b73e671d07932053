import { useAppStore } from '../store/appStore';

function background(type: string): string {
  if (type === 'error') return 'var(--color-danger)';
  if (type === 'success') return 'var(--color-secondary)';
  return 'var(--color-primary)';
}

// The store's notices in the bottom right corner, oldest at the top; a click
// removes one.
export function ToastStack() {
  const toasts = useAppStore((s) => s.toasts);
  const removeToast = useAppStore((s) => s.removeToast);
  if (toasts.length === 0) return null;
  return (
    <div
      style={{
        position: 'fixed',
        bottom: 20,
        right: 20,
        zIndex: 9999,
        display: 'flex',
        flexDirection: 'column',
        gap: 8,
      }}
    >
      {toasts.map((toast) => (
        <div
          key={toast.id}
          role="status"
          onClick={() => removeToast(toast.id)}
          style={{
            background: background(toast.type),
            color: '#fff',
            padding: '10px 16px',
            borderRadius: 'var(--radius-md)',
            fontSize: 13,
            fontWeight: 500,
            cursor: 'pointer',
            boxShadow: '0 4px 12px rgba(0,0,0,0.15)',
            maxWidth: 320,
          }}
        >
          {toast.message}
        </div>
      ))}
    </div>
  );
}
