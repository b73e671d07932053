import { Bot, Lightbulb } from 'lucide-react';
import type { ValidationIssue } from '../../services/ai';
import { muted } from './styles';

// The advisor's findings for the period.
export default function ValidationCard({ anomalies }: { anomalies: ValidationIssue[] }) {
  return (
    <div className="card">
      <h2 className="card-title" style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
        <span className="ai-badge" style={{ marginBottom: 0 }}>
          <Bot size={12} fill="currentColor" fillOpacity={0.2} /> Validasi AI
        </span>
        Kejanggalan Terdeteksi
      </h2>
      {anomalies.map((issue) => (
        <div key={issue.id} style={{ padding: '6px 0' }}>
          <div style={{ color: issue.severity === 'danger' ? 'var(--color-danger)' : 'var(--color-warning)' }}>{issue.description}</div>
          <div style={{ fontSize: 13, ...muted }}>
            <Lightbulb size={12} fill="currentColor" fillOpacity={0.2} /> {issue.recommendation}
          </div>
        </div>
      ))}
    </div>
  );
}
