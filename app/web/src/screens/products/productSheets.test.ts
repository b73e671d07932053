import { describe, expect, it } from 'vitest';
import * as XLSX from '@e965/xlsx';
import {
  EMPTY_FILE,
  NOT_A_SPREADSHEET,
  TEMPLATE_HEADER,
  buildTemplateWorkbook,
  hasDataRows,
  spreadsheetToCsv,
} from './productSheets';

function xlsxBytes(rows: unknown[][], sheetName = 'Produk', bookType: XLSX.BookType = 'xlsx'): Uint8Array {
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), sheetName);
  return new Uint8Array(XLSX.write(book, { type: 'array', bookType }) as ArrayBuffer);
}

describe('import template', () => {
  it('is one sheet "Produk" with the header, three plain examples and the column widths', async () => {
    const book = await buildTemplateWorkbook();
    expect(book.SheetNames).toEqual(['Produk']);
    const sheet = book.Sheets.Produk;
    expect(sheet['!cols']?.map((c) => c.wch)).toEqual([35, 12, 12, 8, 12, 12, 10]);
    const rows = XLSX.utils.sheet_to_json<unknown[]>(sheet, { header: 1 });
    expect(rows[0]).toEqual(TEMPLATE_HEADER);
    expect(rows.slice(1)).toEqual([
      ['Sepatu Pantofel Hitam Ukuran 42', 'SKU-001', 'Sepatu', 'pasang', 850000, 1200000, 25],
      ['Kaos Polo Ukuran L', 'SKU-002', 'Pakaian', 'pcs', 150000, 350000, 100],
      ['Tas Ransel 30 Liter', 'SKU-003', 'Tas', 'pcs', 450000, 650000, 15],
    ]);
    expect(sheet.B2.t).toBe('s');
    expect(sheet.E2.t).toBe('n');
  });
});

describe('reading a chosen file', () => {
  it('turns the first sheet into comma-separated lines, quoting only where needed', async () => {
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(
      book,
      XLSX.utils.aoa_to_sheet([
        ['nama', 'sku'],
        ['Kopi, bubuk', 'SKU "A"'],
        [],
        ['Teh', 12.5],
      ]),
      'Pertama',
    );
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['lain']]), 'Kedua');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    expect(await spreadsheetToCsv(bytes)).toBe('nama,sku\n"Kopi, bubuk","SKU ""A"""\n,\nTeh,12.5');
  });

  it('reads old Excel workbooks and CSV text as typed', async () => {
    expect(await spreadsheetToCsv(xlsxBytes([['nama'], ['Gula']], 'S', 'biff8'))).toBe('nama\nGula');
    const csv = new TextEncoder().encode('nama;harga_beli\nGula;1.500.000\n');
    // The reader splits semicolon-separated files too; the back end gets commas.
    expect(await spreadsheetToCsv(csv)).toBe('nama,harga_beli\nGula,1.500.000');
  });

  it('gives an empty text for an empty first sheet', async () => {
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, {}, 'Kosong');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    expect(await spreadsheetToCsv(bytes)).toBe('');
  });

  it.each([
    ['an empty file', new Uint8Array(), EMPTY_FILE],
    ['a picture', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]), NOT_A_SPREADSHEET],
    ['a zip that is no workbook', new Uint8Array([0x50, 0x4b, 0x03, 0x04, 1, 2, 3, 4, 5]), NOT_A_SPREADSHEET],
  ])('refuses %s in words the user reads', async (_name, bytes, message) => {
    await expect(spreadsheetToCsv(bytes)).rejects.toThrow(message);
  });

  it.each([
    ['nama,sku\nGula,G1', true],
    ['nama,sku', false],
    ['nama,sku\n,\n  ,  ', false],
  ])('knows whether %j has data rows', (csv, expected) => {
    expect(hasDataRows(csv)).toBe(expected);
  });
});
