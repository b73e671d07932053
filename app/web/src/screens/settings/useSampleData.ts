import { useState } from 'react';
import { failureText } from '../../components/failureText';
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

const IMPORT_QUESTION =
  'Semua data transaksi yang ada akan DIHAPUS dan diganti dengan data sampel.\n\nOrganisasi dan daftar akun tetap tersimpan.\n\nLanjutkan?';
const REMOVE_QUESTION =
  'Data sampel (kontak, produk, jurnal, faktur, tagihan, bank yang dibuat seed) akan dihapus.\n\nData yang Anda buat sendiri tetap aman.\n\nLanjutkan?';
const RESET_QUESTION =
  'SEMUA data transaksi (jurnal, faktur, tagihan, pembayaran, kontak, produk, rekening bank, notifikasi) akan DIHAPUS permanen.\n\nOrganisasi dan daftar akun tetap tersimpan.\n\nLanjutkan?';

type Running = 'import' | 'remove' | 'seed' | 'reset' | null;

// The scenario chosen and the four sample-data actions: load a one-year
// scenario, remove or seed the demo business, reset all transaction data.
// One action at a time, each after its question where it destroys data; its
// answer or failure is the one `result` line. Nothing else is reloaded. What
// a load writes is queued for the cloud; what it removes is not.
export function useSampleData() {
  const organizationId = useAppStore((state) => state.organization?.id ?? null);
  const [scenario, setScenario] = useState('');
  const [running, setRunning] = useState<Running>(null);
  const [result, setResult] = useState<string | null>(null);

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
  const removeSamples = () => run('remove', { text: REMOVE_QUESTION, title: 'Hapus Data Sampel' }, removeSampleData);
  const seedDemo = () => run('seed', null, () => seedSampleData(organizationId));
  const resetAll = () => run('reset', { text: RESET_QUESTION, title: 'Reset Semua Data' }, resetAllData);

  return {
    scenarios: SCENARIOS,
    scenario,
    setScenario,
    running,
    busy: running !== null,
    result,
    importScenario,
    removeSamples,
    seedDemo,
    resetAll,
  };
}
