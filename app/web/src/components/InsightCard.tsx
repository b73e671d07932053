import { useCallback, useState } from 'react';
import { Sparkles } from 'lucide-react';
import { getAiInsight, type InsightResponse } from '../services/ai';
import { useAppStore } from '../store/appStore';
import { Skeleton } from './Skeleton';

// The insight of the active organisation and its load. The dashboard starts
// `load` together with its other requests and follows them with its own
// loading flag; "Coba Lagi" runs it again alone.
export function useInsight() {
  const organization = useAppStore((s) => s.organization);
  const [insight, setInsight] = useState<InsightResponse | null>(null);
  const [failed, setFailed] = useState(false);

  const load = useCallback(async () => {
    if (!organization) return;
    setFailed(false);
    try {
      setInsight(await getAiInsight(organization.id));
    } catch {
      setFailed(true);
    }
  }, [organization]);

  return { insight, failed, load };
}

// The background of a highlight, by the first marker it holds; a plain one
// takes the theme's highlight colour (white at 60 % in the light theme).
export function highlightBackground(text: string): string {
  if (text.includes('🚨') || text.includes('📉')) return 'var(--color-danger-light)';
  if (text.includes('⚠️')) return 'var(--color-warning-light)';
  if (text.includes('✅') || text.includes('📈')) return 'var(--color-secondary-light)';
  return 'var(--color-highlight)';
}

interface InsightCardProps {
  loading: boolean;
  insight: InsightResponse | null;
  failed: boolean;
  onRetry: () => void;
}

export function InsightCard({ loading, insight, failed, onRetry }: InsightCardProps) {
  const highlights = insight?.highlights ?? [];
  return (
    <div className="card" style={{ border: '1px solid var(--color-ai)', background: 'var(--color-ai-light)' }}>
      <span className="ai-badge">
        <Sparkles size={12} fill="currentColor" aria-hidden="true" /> AI Insight
      </span>
      <h2 className="card-title">Ringkasan Bulan Ini</h2>
      {loading ? (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }} aria-label="Memuat insight">
          <Skeleton height={14} width="90%" />
          <Skeleton height={14} width="75%" />
          <Skeleton height={14} width="60%" />
        </div>
      ) : failed ? (
        <div style={{ textAlign: 'center' }}>
          <p style={{ fontSize: 13, color: 'var(--color-neutral-500)' }}>Gagal memuat insight. Pastikan terhubung ke internet.</p>
          <button type="button" className="btn-secondary" style={{ fontSize: 12 }} onClick={onRetry}>
            Coba Lagi
          </button>
        </div>
      ) : (
        <>
          <p className="ai-insight-content">{insight?.narrative ? insight.narrative : 'Belum ada data untuk dianalisis.'}</p>
          {highlights.length > 0 && (
            <div style={{ display: 'flex', flexDirection: 'column', gap: 6, marginTop: 'var(--space-md)' }}>
              {highlights.map((text, index) => (
                <div
                  key={index}
                  className="ai-insight-highlight"
                  style={{
                    padding: '8px 12px',
                    borderRadius: 'var(--radius-sm)',
                    fontSize: 13,
                    color: 'var(--color-neutral-700)',
                    lineHeight: 1.5,
                    background: highlightBackground(text),
                  }}
                >
                  {text}
                </div>
              ))}
            </div>
          )}
        </>
      )}
    </div>
  );
}
