import { useState } from 'react';
import { importBankStatement, type BankImportResult } from '../../services/bank';
import { openFileDialog } from '../../services/dialog';
import {
  balanceLine,
  importHeadline,
  importWarns,
  MEND_ADVICE,
  REFUSED_HEADLINE,
  skippedLineText,
  splitSkippedLines,
  unreadLines,
} from './bankRules';

// The import of a statement file into the chosen account; its result, or
// why the file was refused, stays on screen until the next import. A
// refusal is shown there alone: an alert would repeat it and hide the page
// while the owner reads the line to mend.
export function useStatementImport(selected: string, reload: () => Promise<void>) {
  const [importing, setImporting] = useState(false);
  const [result, setResult] = useState<BankImportResult | null>(null);
  const [refusal, setRefusal] = useState<string | null>(null);

  const importStatement = async () => {
    if (!selected) return;
    try {
      const path = await openFileDialog({ filters: [{ name: 'CSV', extensions: ['csv'] }] });
      if (!path) return;
      setImporting(true);
      setResult(null);
      setRefusal(null);
      try {
        setResult(await importBankStatement(selected, path));
      } catch (error) {
        setRefusal(String(error));
        return;
      }
      await reload();
    } catch (error) {
      window.alert(`Gagal impor: ${error}`);
    } finally {
      setImporting(false);
    }
  };

  return { importing, result, refusal, importStatement };
}

const listStyle = { margin: 'var(--space-sm) 0 0', paddingLeft: 'var(--space-md)', maxHeight: 200, overflowY: 'auto', fontSize: 13 } as const;

const warningStyle = {
  marginBottom: 'var(--space-md)',
  background: 'var(--color-warning-light)',
  borderLeft: '4px solid var(--color-warning)',
  color: 'var(--color-neutral-700)',
} as const;

// A file refused whole: nothing stored, and why.
export function ImportRefusalNotice({ refusal }: { refusal: string }) {
  return (
    <div role="alert" data-testid="bank-import-refused" className="card" style={warningStyle}>
      <div style={{ fontWeight: 600, color: 'var(--color-warning)' }}>{REFUSED_HEADLINE}</div>
      <div data-testid="bank-import-refusal" style={{ marginTop: 'var(--space-sm)', fontSize: 13 }}>
        {refusal}
      </div>
    </div>
  );
}

// What the import stored and the file's balances; a warning instead of a
// success where it left a movement out, with the lines and what to do.
export function ImportResultNotice({ result }: { result: BankImportResult }) {
  const { unread, others } = splitSkippedLines(result.skipped_lines);
  const unnamed = result.skipped_count - result.skipped_lines.length;
  const warns = importWarns(result);
  const stored = result.imported_count > 0;
  const look = warns
    ? warningStyle
    : {
        marginBottom: 'var(--space-md)',
        background: stored ? 'var(--color-secondary-light)' : 'var(--color-neutral-100)',
        color: stored ? 'var(--color-secondary)' : 'var(--color-neutral-700)',
      };
  return (
    <div role={warns ? 'alert' : 'status'} data-testid={warns ? 'bank-import-warning' : 'bank-import-result'} className="card" style={look}>
      <div style={warns ? { fontWeight: 600, color: 'var(--color-warning)' } : undefined}>{importHeadline(result)}</div>
      {warns && (
        <>
          <ul data-testid="bank-unread-lines" style={listStyle}>
            {unreadLines(result.not_imported_count, unread).map((text) => (
              <li key={text}>{text}</li>
            ))}
          </ul>
          <div data-testid="bank-import-advice" style={{ marginTop: 'var(--space-sm)', fontSize: 13 }}>
            {MEND_ADVICE}
          </div>
        </>
      )}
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
  );
}
