import type { CSSProperties, KeyboardEvent } from 'react';
import { TextField } from '../../components/TextField';
import { useSignIn, type Mode } from './useSignIn';

const MODES: [Mode, string][] = [
  ['login', 'Masuk'],
  ['register', 'Daftar'],
];

function ProductMark() {
  return (
    <svg width={48} height={48} viewBox="0 0 28 28" aria-hidden="true">
      <rect width={28} height={28} rx={8} fill="#2563EB" />
      <path
        d="M10 7.5v13 M10 7.5h4.5a3.25 3.25 0 0 1 0 6.5H10 M10 14h5.25a3.25 3.25 0 0 1 0 6.5H10"
        fill="none"
        stroke="#fff"
        strokeWidth={2.5}
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function segmentStyle(active: boolean): CSSProperties {
  return {
    flex: 1,
    padding: '8px 0',
    fontSize: 13,
    fontWeight: 600,
    border: 'none',
    borderRadius: 'var(--radius-sm)',
    cursor: 'pointer',
    fontFamily: 'var(--font-sans)',
    background: active ? 'var(--color-surface)' : 'transparent',
    color: active ? 'var(--color-neutral-900)' : 'var(--color-neutral-500)',
    boxShadow: active ? 'var(--shadow-xs)' : 'none',
  };
}

// Sign-in and registration in one card, showing what useSignIn holds.
export default function LoginScreen() {
  const { mode, switchMode, fields, message, busy, submit, handleRegister } = useSignIn();
  const { name, setName, email, setEmail, password, setPassword, confirmation, setConfirmation } = fields;

  const onEnter = (handler: () => void) => (event: KeyboardEvent) => {
    if (event.key === 'Enter' && !busy) handler();
  };

  return (
    <div
      style={{
        minHeight: '100vh',
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        background: 'var(--color-neutral-50)',
      }}
    >
      <div
        style={{
          width: 400,
          maxWidth: '90vw',
          background: 'var(--color-surface)',
          borderRadius: 'var(--radius-lg)',
          padding: 'var(--space-2xl)',
          boxShadow: 'var(--shadow-lg)',
          border: '1px solid var(--color-neutral-200)',
        }}
      >
        <div style={{ textAlign: 'center', marginBottom: 'var(--space-lg)' }}>
          <div style={{ display: 'inline-block', marginBottom: 12 }}>
            <ProductMark />
          </div>
          <h1 style={{ fontSize: 22, fontWeight: 700, margin: 0 }}>BUKIRA</h1>
          <p style={{ fontSize: 12, color: 'var(--color-neutral-400)', marginTop: 4 }}>
            Pembukuan rapi, bisnis lebih pasti.
          </p>
        </div>

        <div
          role="tablist"
          style={{
            display: 'flex',
            background: 'var(--color-neutral-100)',
            borderRadius: 'var(--radius-sm)',
            padding: 3,
            marginBottom: 'var(--space-lg)',
          }}
        >
          {MODES.map(([tab, label]) => (
            <button key={tab} type="button" role="tab" aria-selected={mode === tab} style={segmentStyle(mode === tab)} onClick={() => switchMode(tab)}>
              {label}
            </button>
          ))}
        </div>

        <div style={{ display: 'flex', flexDirection: 'column', gap: 'var(--space-md)' }}>
          {mode === 'register' && (
            <TextField id="signin-name" label="Nama Lengkap" type="text" placeholder="Nama Anda" value={name} onChange={setName} />
          )}
          <TextField id="signin-email" label="Email" type="email" placeholder="nama@usaha.com" value={email} onChange={setEmail} />
          <TextField
            id="signin-password"
            label="Password"
            type="password"
            placeholder="••••••••"
            onKeyDown={onEnter(submit)}
            value={password}
            onChange={setPassword}
          />
          {mode === 'register' && (
            <TextField
              id="signin-confirmation"
              label="Konfirmasi Password"
              type="password"
              placeholder="••••••••"
              onKeyDown={onEnter(handleRegister)}
              value={confirmation}
              onChange={setConfirmation}
            />
          )}
        </div>

        {message !== '' && (
          <div role="alert" style={{ color: 'var(--color-danger)', fontSize: 12, marginTop: 'var(--space-sm)' }}>
            {message}
          </div>
        )}

        <button
          type="button"
          className="btn-primary"
          style={{ width: '100%', marginTop: 'var(--space-lg)', padding: '10px 18px' }}
          disabled={busy}
          onClick={submit}
        >
          {busy ? 'Memproses...' : mode === 'login' ? 'Masuk' : 'Daftar'}
        </button>
      </div>
    </div>
  );
}
