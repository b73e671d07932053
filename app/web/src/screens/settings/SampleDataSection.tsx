import { DangerButton } from '../../components/PageParts';
import { OutcomeLine } from './SyncCards';
import { useSampleData } from './useSampleData';

// The demo and testing tools, folded away under their summary.
export default function SampleDataSection() {
  const { scenarios, scenario, setScenario, running, busy, result, importScenario, removeSamples, seedDemo, resetAll } = useSampleData();

  return (
    <details className="sample-data-section">
      <summary
        style={{
          fontSize: 14,
          fontWeight: 600,
          color: 'var(--color-neutral-600)',
          background: 'var(--color-surface)',
          border: '1px solid var(--color-neutral-200)',
          borderRadius: 'var(--radius-sm)',
          padding: '10px 14px',
          cursor: 'pointer',
        }}
      >
        Data Sampel (untuk demo/testing)
      </summary>
      <div className="card" style={{ borderTopLeftRadius: 0, borderTopRightRadius: 0 }}>
        <p style={{ font: 'var(--text-body)', color: 'var(--color-neutral-600)', marginTop: 0 }}>
          Import data sampel 1 tahun penuh dari berbagai industri. Data lama akan dihapus dan diganti.
        </p>
        <select
          aria-label="Skenario"
          className="form-input"
          style={{ maxWidth: 360, marginBottom: 12 }}
          value={scenario}
          onChange={(e) => setScenario(e.target.value)}
        >
          <option value="">— Pilih skenario —</option>
          {scenarios.map((s) => (
            <option key={s.id} value={s.id}>
              {s.label}
            </option>
          ))}
        </select>
        <div style={{ display: 'flex', gap: 8, flexWrap: 'wrap', marginBottom: 8 }}>
          <button type="button" className="btn-primary" disabled={scenario === '' || busy} onClick={importScenario}>
            {running === 'import' ? 'Mengimpor data...' : 'Import Data Sampel'}
          </button>
          <DangerButton disabled={busy} onClick={removeSamples}>
            {running === 'remove' ? 'Menghapus...' : 'Hapus Data Sampel'}
          </DangerButton>
          <button type="button" className="btn-secondary" disabled={busy} onClick={seedDemo}>
            {running === 'seed' ? 'Membuat data demo...' : 'Buat Data Demo'}
          </button>
          <DangerButton disabled={busy} onClick={resetAll}>
            {running === 'reset' ? 'Mereset data...' : 'Reset Semua Data'}
          </DangerButton>
        </div>
        <OutcomeLine text={result} />
      </div>
    </details>
  );
}
