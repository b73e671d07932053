// The pieces most screens are built from: the page header, the empty state
// of a list, the figure cards above it, a row's icon buttons, and the cancel
// and save buttons below a form.
import { useId, type ReactNode } from 'react';
import type { LucideIcon } from 'lucide-react';

interface PageHeaderProps {
  title: ReactNode;
  subtitle: ReactNode;
  // The buttons on the right, when the page has any.
  children?: ReactNode;
}

export function PageHeader({ title, subtitle, children }: PageHeaderProps) {
  if (children === undefined) {
    return (
      <div className="page-header">
        <h1>{title}</h1>
        <p>{subtitle}</p>
      </div>
    );
  }
  return (
    <div className="page-header" style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'flex-start' }}>
      <div>
        <h1>{title}</h1>
        <p>{subtitle}</p>
      </div>
      {children}
    </div>
  );
}

interface EmptyStateProps {
  icon: ReactNode;
  title: ReactNode;
  text: ReactNode;
  // What the user can do about it, below the text.
  children?: ReactNode;
}

export function EmptyState({ icon, title, text, children }: EmptyStateProps) {
  return (
    <div className="card empty-state">
      <div className="empty-state-icon">{icon}</div>
      <h3>{title}</h3>
      <p>{text}</p>
      {children}
    </div>
  );
}

export type FigureTone = 'danger' | 'warning' | 'success';

const TONE_COLOURS: Record<FigureTone, string> = {
  danger: 'var(--color-danger)',
  warning: 'var(--color-warning)',
  success: 'var(--color-secondary)',
};

interface FigureProps {
  label: string;
  value: string | number;
  // The value's colour, when it signals something.
  tone?: FigureTone;
}

// One card of a row of figures (`metrics-grid`): a label and its value.
export function Figure({ label, value, tone }: FigureProps) {
  return (
    <div className="metric-card">
      <div className="metric-card-label">{label}</div>
      <div className="metric-card-value" style={tone ? { color: TONE_COLOURS[tone] } : undefined}>
        {value}
      </div>
    </div>
  );
}

interface FormActionsProps {
  saveLabel: string;
  saving: boolean;
  disabled: boolean;
  // Why the form cannot be saved as it stands, in the books' words.
  reason?: string | null;
  onCancel: () => void;
  onSave: () => void;
  marginTop?: string;
}

// "Batal" and the save button, which reads "Menyimpan..." while saving; before
// them, why the form cannot be saved where a reason is given, which the save
// button names as its description.
export function FormActions({ saveLabel, saving, disabled, reason = null, onCancel, onSave, marginTop = 'var(--space-lg)' }: FormActionsProps) {
  const reasonId = useId();
  return (
    <div style={{ display: 'flex', justifyContent: 'flex-end', alignItems: 'center', gap: 'var(--space-sm)', marginTop }}>
      {reason && (
        <span id={reasonId} data-testid="save-reason" style={{ fontSize: 12, color: 'var(--color-neutral-500)' }}>
          {reason}
        </span>
      )}
      <button type="button" className="btn-secondary" onClick={onCancel}>
        Batal
      </button>
      <button type="button" className="btn-primary" disabled={disabled} aria-describedby={reason ? reasonId : undefined} onClick={onSave}>
        {saving ? 'Menyimpan...' : saveLabel}
      </button>
    </div>
  );
}

interface DangerButtonProps {
  disabled: boolean;
  onClick: () => void;
  children: ReactNode;
}

// A secondary button drawn in the danger colour, for actions that delete.
export function DangerButton({ disabled, onClick, children }: DangerButtonProps) {
  return (
    <button
      type="button"
      className="btn-secondary"
      style={{ color: 'var(--color-danger)', borderColor: 'var(--color-danger)' }}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

interface IconButtonProps {
  // The action's name, read by a screen reader and shown as the tooltip.
  label: string;
  icon: LucideIcon;
  onClick: () => void;
}

// A row's action drawn as its icon alone.
export function IconButton({ label, icon: Icon, onClick }: IconButtonProps) {
  return (
    <button type="button" className="btn-icon" title={label} aria-label={label} onClick={onClick}>
      <Icon size={16} />
    </button>
  );
}
