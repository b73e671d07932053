import { useState } from 'react';
import { Download, Upload } from 'lucide-react';
import type { Organization } from '../../services/organization';
import { importProductsCsv } from '../../services/products';
import { openFileDialog } from '../../services/dialog';
import { readFileBytes } from '../../services/files';
import { failureText } from '../../components/failureText';
import { importNotice } from './productRules';
import { NO_DATA_ROWS, PRODUCT_NUMBER_COLUMNS, downloadTemplate, hasDataRows, spreadsheetToCsv } from './productSheets';

// The template download and the import of a spreadsheet or CSV file; the
// notice says how either went.
export function useProductImport(organization: Organization | null, reload: () => Promise<void>) {
  const [notice, setNotice] = useState('');

  // Says the template was downloaded only once it was saved: a cancelled
  // save dialog says nothing, and the window tells a failed save itself.
  const template = async () => {
    setNotice('');
    try {
      if ((await downloadTemplate()) === 'saved') setNotice('Template berhasil diunduh. Isi data lalu import kembali.');
    } catch (error) {
      setNotice(failureText(error));
    }
  };

  const importFile = async () => {
    if (!organization) return;
    setNotice('');
    try {
      const path = await openFileDialog({ filters: [{ name: 'Excel/CSV', extensions: ['xlsx', 'xls', 'csv'] }] });
      if (path === null) return;
      const csv = await spreadsheetToCsv(await readFileBytes(path), PRODUCT_NUMBER_COLUMNS);
      if (csv !== '' && !hasDataRows(csv)) throw new Error(NO_DATA_ROWS);
      const result = await importProductsCsv({ organization_id: organization.id, csv_content: csv });
      setNotice(importNotice(result));
      await reload();
    } catch (error) {
      setNotice(failureText(error));
    }
  };

  return { notice, template, importFile };
}

export type ProductImportState = ReturnType<typeof useProductImport>;

export function ImportButtons({ imports }: { imports: ProductImportState }) {
  return (
    <>
      <button type="button" className="btn-secondary" title="Download template CSV" onClick={imports.template}>
        <Download size={16} /> Template
      </button>
      <button type="button" className="btn-secondary" title="Import dari file Excel/CSV" onClick={imports.importFile}>
        <Upload size={16} /> Import Excel
      </button>
    </>
  );
}

// How the last template download or import went; a failure in the danger colour.
export function ImportNotice({ notice }: { notice: string }) {
  if (notice === '') return null;
  const failed = notice.startsWith('Gagal');
  return (
    <div
      role="status"
      style={{
        fontSize: 13,
        whiteSpace: 'pre-line',
        padding: '8px 12px',
        borderRadius: 'var(--radius-sm)',
        marginBottom: 'var(--space-md)',
        color: failed ? 'var(--color-danger)' : 'var(--color-secondary)',
        background: failed ? 'var(--color-danger-light)' : 'var(--color-secondary-light)',
      }}
    >
      {notice}
    </div>
  );
}
