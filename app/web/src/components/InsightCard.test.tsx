import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { highlightBackground, InsightCard, useInsight } from './InsightCard';
import { installFakeBridge, refuse, resetStore, testOrganization } from '../test/bridgeFake';

beforeEach(() => resetStore({ organization: testOrganization }));
afterEach(() => {
  cleanup();
  delete window.webkit;
});

const reply = (narrative: string, highlights: string[]) => ({ narrative, highlights, ai_available: true });

describe('InsightCard', () => {
  it.each([
    ['🚨 Usaha mengalami kerugian periode ini', 'var(--color-danger-light)'],
    ['📉 Pendapatan turun 15% dari bulan lalu', 'var(--color-danger-light)'],
    ['⚠️ Beban naik 50% dari bulan lalu — periksa penyebabnya', 'var(--color-warning-light)'],
    ['✅ Laba bersih Rp 1.000 (margin 20%)', 'var(--color-secondary-light)'],
    ['📈 Pendapatan naik 20% dari bulan lalu', 'var(--color-secondary-light)'],
    ['💡 Beban terbesar bulan ini: Beban Sewa', 'var(--color-highlight)'],
    ['📋 2 faktur sudah jatuh tempo — segera tagih', 'var(--color-highlight)'],
    ['⚠ tanpa pemilih variasi', 'var(--color-highlight)'],
  ])('%s', (text, background) => expect(highlightBackground(text)).toBe(background));

  it('shows placeholders while the dashboard loads, then the narrative and the highlights as text', () => {
    const insight = reply('Toko <b>Maju</b> mencatat 3 transaksi.', ['✅ Laba', '💡 Beban terbesar bulan ini: <i>Sewa</i>']);
    const { rerender } = render(<InsightCard loading insight={null} failed={false} onRetry={() => undefined} />);
    expect(screen.getByLabelText('Memuat insight')).toBeInTheDocument();
    rerender(<InsightCard loading={false} insight={insight} failed={false} onRetry={() => undefined} />);
    expect(screen.getByText('Toko <b>Maju</b> mencatat 3 transaksi.')).toHaveClass('ai-insight-content');
    expect(screen.getByText('💡 Beban terbesar bulan ini: <i>Sewa</i>')).toBeInTheDocument();
    expect(document.querySelectorAll('.ai-insight-highlight')).toHaveLength(2);
  });

  it('falls back to the no-data text without a narrative', () => {
    render(<InsightCard loading={false} insight={reply('', [])} failed={false} onRetry={() => undefined} />);
    expect(screen.getByText('Belum ada data untuk dianalisis.')).toBeInTheDocument();
    expect(document.querySelectorAll('.ai-insight-highlight')).toHaveLength(0);
  });

  it('loads, marks a failure and retries', async () => {
    const bridge = installFakeBridge({ get_ai_insight: refuse('poisoned lock: another task failed inside') });
    const { result } = renderHook(() => useInsight());
    await act(() => result.current.load());
    expect(result.current.failed).toBe(true);
    expect(bridge.argsOf('get_ai_insight')).toEqual([{ organizationId: testOrganization.id }]);

    let retried = 0;
    render(<InsightCard loading={false} insight={null} failed onRetry={() => retried++} />);
    expect(screen.getByText('Gagal memuat insight. Pastikan terhubung ke internet.')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Coba Lagi' }));
    expect(retried).toBe(1);

    bridge.on('get_ai_insight', () => reply('Baik', ['✅ Laba']));
    await act(() => result.current.load());
    expect(result.current.failed).toBe(false);
    expect(result.current.insight?.narrative).toBe('Baik');
  });
});
