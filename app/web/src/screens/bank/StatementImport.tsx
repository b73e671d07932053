import { useState } from 'react';
import { importBankStatement, type BankImportResult } from '../../services/bank';
import { openFileDialog } from '../../services/dialog';
import { balanceLine, importHeadline, mismatchText, skippedLineText, splitSkippedLines, unreadWarning } from './bankRules';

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

const listStyle = { margin: 'var(--space-sm) 0 0', paddingLeft: 'var(--space-md)', maxHeight: 200, overflowY: 'auto', fontSize: 13 } as const;

// What the import stored and the file's balances; apart from it, as a
// warning, the movements it could not read and where the balances part.
export function ImportResultNotice({ result }: { result: BankImportResult }) {
  const { unread, others } = splitSkippedLines(result.skipped_lines);
  const unnamed = result.skipped_count - result.skipped_lines.length;
  const stored = result.imported_count > 0;
  const mismatch = result.balance && mismatchText(result.balance);
  return (
    <>
      <div
        role="status"
        className="card"
        style={{
          marginBottom: 'var(--space-md)',
          background: stored ? 'var(--color-secondary-light)' : 'var(--color-neutral-100)',
          color: stored ? 'var(--color-secondary)' : 'var(--color-neutral-700)',
        }}
      >
        <div>{importHeadline(result)}</div>
        {result.balance && (
          <div data-testid="bank-import-balance" style={{ marginTop: 'var(--space-sm)', fontSize: 13 }}>
            {balanceLine(result.balance)}
          </div>
        )}
        {(others.length > 0 || unnamed > 0) && (
          <ul data-testid="bank-skipped-lines" style={{ ...listStyle, color: 'var(--color-neutral-700)' }}>
            {others.map((skipped) => (
              <li key={skipped.line}>{skippedLineText(skipped)}</li>
            ))}
            {unnamed > 0 && <li>{`… dan ${unnamed} baris lain`}</li>}
          </ul>
        )}
      </div>
      {(result.not_imported_count > 0 || mismatch) && (
        <div
          role="alert"
          data-testid="bank-import-warning"
          className="card"
          style={{
            marginBottom: 'var(--space-md)',
            background: 'var(--color-warning-light)',
            borderLeft: '4px solid var(--color-warning)',
            color: 'var(--color-neutral-700)',
          }}
        >
          {result.not_imported_count > 0 && (
            <div data-testid="bank-unread-lines" style={{ maxHeight: 200, overflowY: 'auto' }}>
              ⚠ {unreadWarning(result.not_imported_count, unread)}
            </div>
          )}
          {mismatch && (
            <div data-testid="bank-balance-mismatch" style={{ marginTop: result.not_imported_count > 0 ? 'var(--space-sm)' : 0 }}>
              ⚠ {mismatch}
            </div>
          )}
        </div>
      )}
    </>
  );
}
