import { useState } from 'react';
import { importBankStatement, type BankImportResult } from '../../services/bank';
import { openFileDialog } from '../../services/dialog';
import { skippedLineText } from './bankRules';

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

// The counts, then every skipped line with the reason it gave no row.
export function ImportResultNotice({ result }: { result: BankImportResult }) {
  const unnamed = result.skipped_count - result.skipped_lines.length;
  return (
    <div role="status" className="card" style={{ marginBottom: 'var(--space-md)', background: 'var(--color-secondary-light)', color: 'var(--color-secondary)' }}>
      <div>
        ✓ Berhasil impor {result.imported_count} transaksi
        {result.skipped_count > 0 && ` (${result.skipped_count} baris dilewati)`}
      </div>
      {result.skipped_lines.length > 0 && (
        <ul
          data-testid="bank-skipped-lines"
          style={{ margin: 'var(--space-sm) 0 0', paddingLeft: 'var(--space-md)', maxHeight: 200, overflowY: 'auto', fontSize: 13, color: 'var(--color-neutral-700)' }}
        >
          {result.skipped_lines.map((skipped) => (
            <li key={skipped.line}>{skippedLineText(skipped)}</li>
          ))}
          {unnamed > 0 && <li>{`… dan ${unnamed} baris lain`}</li>}
        </ul>
      )}
    </div>
  );
}
