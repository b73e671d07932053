import { describe, expect, it } from 'vitest';
import * as XLSX from '@e965/xlsx';
import {
  EMPTY_FILE,
  NOT_A_SPREADSHEET,
  PRODUCT_NUMBER_COLUMNS,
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
        ['Teh', 'T-1'],
      ]),
      'Pertama',
    );
    XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet([['lain']]), 'Kedua');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    expect(await spreadsheetToCsv(bytes, [])).toBe('nama,sku\n"Kopi, bubuk","SKU ""A"""\n,\nTeh,T-1');
  });

  // A SKU typed as the number 12.5 was stored as "12,5": only the number
  // columns are written for the back end's number reader.
  it('writes a number in a text column as the sheet shows it, and in a number column with a decimal comma', async () => {
    const sheet = XLSX.utils.aoa_to_sheet([
      TEMPLATE_HEADER,
      [2024, 12.5, 7, 'kg', 14000.5, 16500, 2.5],
      ['Teh Celup', 123, 'Minuman', 'box', 1500000, 0.75, 40],
    ]);
    sheet.B3.z = '00000';
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, sheet, 'Produk');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    expect(await spreadsheetToCsv(bytes, PRODUCT_NUMBER_COLUMNS)).toBe(
      `${TEMPLATE_HEADER.join(',')}\n2024,12.5,7,kg,"14000,5",16500,"2,5"\nTeh Celup,00123,Minuman,box,1500000,"0,75",40`,
    );
  });

  it('writes numbers by their value, whatever format shows them', async () => {
    const sheet = XLSX.utils.aoa_to_sheet([['nama', 'harga_beli', 'stok_awal'], ['Gula', 1500000, 0.25]]);
    sheet.B2.z = '"Rp "#,##0';
    sheet.C2.z = '0%';
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, sheet, 'Produk');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    expect(XLSX.read(bytes, { type: 'array' }).Sheets.Produk.B2.w).toBe('Rp 1,500,000');
    expect(await spreadsheetToCsv(bytes, [1, 2])).toBe('nama,harga_beli,stok_awal\nGula,1500000,"0,25"');
  });

  // What a person typed in a sheet, read back from the conversion as CSV is
  // read, cell by cell; the texts are those the back end's import tests read.
  it.each([
    {
      name: 'the products template',
      rows: [
        ['Kaos, Merah', 'SKU-K', 'Pakaian', 'pcs', 150000, 350000, 100],
        ['Sepatu "Pantofel", Hitam', 'SKU-001', 'Sepatu, Kulit', 'pasang', 850000, 1200000, 25],
        ['Gula Pasir\n1 kg', 'GL-1', 'Bahan', 'kg', 14000.5, 16500, 2.5],
        ['Kaos Polos', 'SKU-P', 'Pakaian', 'pcs', 'Rp 150.000', 350000, 10],
      ],
      csv:
        'nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\n' +
        '"Kaos, Merah",SKU-K,Pakaian,pcs,150000,350000,100\n' +
        '"Sepatu ""Pantofel"", Hitam",SKU-001,"Sepatu, Kulit",pasang,850000,1200000,25\n' +
        '"Gula Pasir\n1 kg",GL-1,Bahan,kg,"14000,5",16500,"2,5"\n' +
        'Kaos Polos,SKU-P,Pakaian,pcs,Rp 150.000,350000,10',
    },
    {
      name: 'a contacts sheet with a semicolon in a name',
      rows: [
        ['Nama', 'Tipe', 'Email', 'Telepon', 'Alamat'],
        ['Budi, S.E.', 'pelanggan', 'budi@contoh.id', '0812 1111 2222', 'Jl. Merdeka 1, Jakarta'],
        ['Toko "Sinar"; Cabang 2', 'pemasok', '', 812555, 'Jl. Kenanga 3\nBandung'],
      ],
      // A semicolon outside quotes would split the row there: every cell is quoted.
      csv:
        '"Nama","Tipe","Email","Telepon","Alamat"\n' +
        '"Budi, S.E.","pelanggan","budi@contoh.id","0812 1111 2222","Jl. Merdeka 1, Jakarta"\n' +
        '"Toko ""Sinar""; Cabang 2","pemasok",,"812555","Jl. Kenanga 3\nBandung"',
    },
  ])('converts $name so that every cell reads back in its column', async ({ name, rows, csv }) => {
    let bytes: Uint8Array;
    if (name === 'the products template') {
      const book = await buildTemplateWorkbook();
      XLSX.utils.sheet_add_aoa(book.Sheets.Produk, rows, { origin: 'A2' });
      bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    } else {
      bytes = xlsxBytes(rows, 'Kontak');
    }
    const numberColumns = name === 'the products template' ? PRODUCT_NUMBER_COLUMNS : [];
    const converted = await spreadsheetToCsv(bytes, numberColumns);
    expect(converted).toBe(csv);
    const read = XLSX.read(converted, { type: 'string', raw: true });
    const cells = XLSX.utils.sheet_to_json<string[]>(read.Sheets[read.SheetNames[0]], { header: 1, defval: '' });
    const typed = rows.map((row) => row.map((cell, column) => (typeof cell !== 'number' ? cell : numberColumns.includes(column) ? String(cell).replace('.', ',') : String(cell))));
    expect(cells.slice(-rows.length)).toEqual(typed);
  });

  it('reads old Excel workbooks and CSV text as typed', async () => {
    expect(await spreadsheetToCsv(xlsxBytes([['nama'], ['Gula']], 'S', 'biff8'), PRODUCT_NUMBER_COLUMNS)).toBe('nama\nGula');
    const csv = new TextEncoder().encode('nama;harga_beli\nGula;1.500.000\n');
    // The reader splits semicolon-separated files too; the back end gets commas.
    expect(await spreadsheetToCsv(csv, PRODUCT_NUMBER_COLUMNS)).toBe('nama,harga_beli\nGula,1.500.000');
  });

  it('gives an empty text for an empty first sheet', async () => {
    const book = XLSX.utils.book_new();
    XLSX.utils.book_append_sheet(book, {}, 'Kosong');
    const bytes = new Uint8Array(XLSX.write(book, { type: 'array', bookType: 'xlsx' }) as ArrayBuffer);
    expect(await spreadsheetToCsv(bytes, PRODUCT_NUMBER_COLUMNS)).toBe('');
  });

  it.each([
    ['an empty file', new Uint8Array(), EMPTY_FILE],
    ['a picture', new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0x0d]), NOT_A_SPREADSHEET],
    ['a zip that is no workbook', new Uint8Array([0x50, 0x4b, 0x03, 0x04, 1, 2, 3, 4, 5]), NOT_A_SPREADSHEET],
  ])('refuses %s in words the user reads', async (_name, bytes, message) => {
    await expect(spreadsheetToCsv(bytes, PRODUCT_NUMBER_COLUMNS)).rejects.toThrow(message);
  });

  it.each([
    ['nama,sku\nGula,G1', true],
    ['nama,sku', false],
    ['nama,sku\n,\n  ,  ', false],
  ])('knows whether %j has data rows', (csv, expected) => {
    expect(hasDataRows(csv)).toBe(expected);
  });
});
