import { useState } from 'react';
import { failureText } from '../../components/failureText';
import { DangerButton } from '../../components/PageParts';
import { askYesNo } from '../../services/dialog';
import {
  SCENARIOS,
  importSampleJson,
  loadScenarioText,
  removeSampleData,
  resetAllData,
  seedSampleData,
} from '../../services/sampleData';
import { useAppStore } from '../../store/appStore';
import { OutcomeLine } from './SyncCards';

const IMPORT_QUESTION =
  'Semua data transaksi yang ada akan DIHAPUS dan diganti dengan data sampel.\n\nOrganisasi dan daftar akun tetap tersimpan.\n\nLanjutkan?';
const REMOVE_QUESTION =
  'Data sampel (kontak, produk, jurnal, faktur, tagihan, bank yang dibuat seed) akan dihapus.\n\nData yang Anda buat sendiri tetap aman.\n\nLanjutkan?';
const RESET_QUESTION =
  'SEMUA data transaksi (jurnal, faktur, tagihan, pembayaran, kontak, produk, rekening bank, notifikasi) akan DIHAPUS permanen.\n\nOrganisasi dan daftar akun tetap tersimpan.\n\nLanjutkan?';

type Running = 'import' | 'remove' | 'seed' | 'reset' | null;

// Loads a one-year scenario, removes or seeds the demo business, and resets
// all transaction data. One action at a time; nothing else is reloaded. What
// a load writes is queued for the cloud; what it removes is not.
export default function SampleDataSection() {
  const organizationId = useAppStore((state) => state.organization?.id ?? null);
  const [scenario, setScenario] = useState('');
  const [running, setRunning] = useState<Running>(null);
  const [result, setResult] = useState<string | null>(null);
  const busy = running !== null;

  const run = async (kind: Exclude<Running, null>, question: { text: string; title: string } | null, action: () => Promise<string>) => {
    if (question && !(await askYesNo(question.text, { title: question.title, kind: 'warning' }))) return;
    setRunning(kind);
    setResult(null);
    try {
      setResult(await action());
    } catch (error) {
      setResult(failureText(error));
    } finally {
      setRunning(null);
    }
  };

  const importScenario = () => {
    if (scenario === '') return;
    const chosen = scenario;
    return run('import', { text: IMPORT_QUESTION, title: 'Import Data Sampel' }, async () =>
      importSampleJson(await loadScenarioText(chosen), organizationId),
    );
  };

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
          {SCENARIOS.map((s) => (
            <option key={s.id} value={s.id}>
              {s.label}
            </option>
          ))}
        </select>
        <div style={{ display: 'flex', gap: 8, flexWrap: 'wrap', marginBottom: 8 }}>
          <button type="button" className="btn-primary" disabled={scenario === '' || busy} onClick={importScenario}>
            {running === 'import' ? 'Mengimpor data...' : 'Import Data Sampel'}
          </button>
          <DangerButton disabled={busy} onClick={() => run('remove', { text: REMOVE_QUESTION, title: 'Hapus Data Sampel' }, removeSampleData)}>
            {running === 'remove' ? 'Menghapus...' : 'Hapus Data Sampel'}
          </DangerButton>
          <button type="button" className="btn-secondary" disabled={busy} onClick={() => run('seed', null, () => seedSampleData(organizationId))}>
            {running === 'seed' ? 'Membuat data demo...' : 'Buat Data Demo'}
          </button>
          <DangerButton disabled={busy} onClick={() => run('reset', { text: RESET_QUESTION, title: 'Reset Semua Data' }, resetAllData)}>
            {running === 'reset' ? 'Mereset data...' : 'Reset Semua Data'}
          </DangerButton>
        </div>
        <OutcomeLine text={result} />
      </div>
    </details>
  );
}
