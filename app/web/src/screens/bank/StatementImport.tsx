import { useState } from 'react';
import { importBankStatement, type BankImportResult } from '../../services/bank';
import { openFileDialog } from '../../services/dialog';

// The import of a statement file into the chosen account; the result stays
// on screen until the next import.
export function useStatementImport(selected: string, reload: () => Promise<void>) {
  const [importing, setImporting] = useState(false);
  const [result, setResult] = useState<BankImportResult | null>(null);

  const importStatement = async () => {
    if (!selected) return;
    try {
      const path = await openFileDialog({ filters: [{ name: 'CSV', extensions: ['csv'] }] });
      if (!path) return;
      setImporting(true);
      setResult(null);
      setResult(await importBankStatement(selected, path));
      await reload();
    } catch (error) {
      window.alert(`Gagal impor: ${error}`);
    } finally {
      setImporting(false);
    }
  };

  return { importing, result, importStatement };
}

export function ImportResultNotice({ result }: { result: BankImportResult }) {
  return (
    <div role="status" className="card" style={{ marginBottom: 'var(--space-md)', background: 'var(--color-secondary-light)', color: 'var(--color-secondary)' }}>
      ✓ Berhasil impor {result.imported_count} transaksi
      {result.skipped_count > 0 && ` (${result.skipped_count} baris dilewati)`}
    </div>
  );
}
