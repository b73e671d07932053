// The product import's spreadsheet side: the template workbook and the
// reading of a chosen file into the comma-separated text the back end takes.
// SheetJS is loaded only when one of these runs, not with the page.
import type { CellObject, WorkBook } from '@e965/xlsx';
import { nextDownloadOutcome, type DownloadOutcome } from '../../services/dialog';

export const TEMPLATE_FILE = 'template_produk.xlsx';
export const TEMPLATE_SHEET = 'Produk';
export const TEMPLATE_HEADER = ['nama', 'sku', 'kategori', 'satuan', 'harga_beli', 'harga_jual', 'stok_awal'];
export const TEMPLATE_ROWS: (string | number)[][] = [
  ['Sepatu Pantofel Hitam Ukuran 42', 'SKU-001', 'Sepatu', 'pasang', 850000, 1200000, 25],
  ['Kaos Polo Ukuran L', 'SKU-002', 'Pakaian', 'pcs', 150000, 350000, 100],
  ['Tas Ransel 30 Liter', 'SKU-003', 'Tas', 'pcs', 450000, 650000, 15],
];
export const TEMPLATE_WIDTHS = [35, 12, 12, 8, 12, 12, 10];

export const NOT_A_SPREADSHEET = 'File bukan spreadsheet Excel (xlsx, xls) atau CSV.';
export const EMPTY_FILE = 'File kosong.';
export const NO_DATA_ROWS = 'File tidak berisi baris data produk.';

const loadSheetJs = () => import('@e965/xlsx');

export async function buildTemplateWorkbook(): Promise<WorkBook> {
  const XLSX = await loadSheetJs();
  const sheet = XLSX.utils.aoa_to_sheet([TEMPLATE_HEADER, ...TEMPLATE_ROWS]);
  sheet['!cols'] = TEMPLATE_WIDTHS.map((wch) => ({ wch }));
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, sheet, TEMPLATE_SHEET);
  return book;
}

// Hands the template to the web view as a file download; resolves with how
// the window's save of it ended.
export async function downloadTemplate(): Promise<DownloadOutcome> {
  const XLSX = await loadSheetJs();
  const book = await buildTemplateWorkbook();
  const ended = nextDownloadOutcome();
  XLSX.writeFile(book, TEMPLATE_FILE, { bookType: 'xlsx' });
  return ended;
}

type FileKind = 'xlsx' | 'xls' | 'text' | 'other';

function startsWith(bytes: Uint8Array, signature: number[]): boolean {
  return signature.every((b, i) => bytes[i] === b);
}

// Workbooks by their container's signature; anything else must be text (a
// CSV in any single-byte code page, or UTF-16 with its byte order mark).
function fileKind(bytes: Uint8Array): FileKind {
  if (startsWith(bytes, [0x50, 0x4b, 0x03, 0x04])) return 'xlsx';
  if (startsWith(bytes, [0xd0, 0xcf, 0x11, 0xe0, 0xa1, 0xb1, 0x1a, 0xe1])) return 'xls';
  if (startsWith(bytes, [0xff, 0xfe]) || startsWith(bytes, [0xfe, 0xff])) return 'text';
  return bytes.includes(0) ? 'other' : 'text';
}

// The import's columns that hold numbers, by position (the back end reads them so).
export const PRODUCT_NUMBER_COLUMNS: readonly number[] = ['harga_beli', 'harga_jual', 'stok_awal'].map((name) => TEMPLATE_HEADER.indexOf(name));

// The first sheet of the file as comma-separated lines: one per row of the
// used range, cells as displayed, quoted when they hold a comma, a quote or a
// line break. A number in one of `numberColumns` is written as the back end
// reads it, with a decimal comma and no grouping ("2,5", "1500000"): the text
// a spreadsheet shows for it has a decimal point (read there as grouping: 2.5
// would be 25) or groups thousands with commas ("1,500,000"). A number in any
// other column (a SKU, a name, a phone number) is text to the back end and
// keeps the text the sheet shows: a SKU 12.5 stays "12.5". A cell holding a
// semicolon would make the back end split its row there, so then every cell
// is quoted. Throws a sentence for the notice when the file is unusable.
export async function spreadsheetToCsv(bytes: Uint8Array, numberColumns: readonly number[]): Promise<string> {
  if (bytes.length === 0) throw new Error(EMPTY_FILE);
  const kind = fileKind(bytes);
  if (kind === 'other') throw new Error(NOT_A_SPREADSHEET);
  const XLSX = await loadSheetJs();
  let book: WorkBook;
  try {
    // Text is kept as typed: the back end reads the Indonesian number notation.
    // Dates stay dates, shown as the sheet shows them.
    book = XLSX.read(bytes, { type: 'array', raw: kind === 'text', cellDates: true });
  } catch {
    throw new Error(NOT_A_SPREADSHEET);
  }
  const first = book.SheetNames[0];
  const sheet = first === undefined ? undefined : book.Sheets[first];
  if (!sheet) throw new Error(NOT_A_SPREADSHEET);
  let semicolon = false;
  for (const [address, cell] of Object.entries(sheet)) {
    if (address.startsWith('!')) continue;
    const shown = cell as CellObject;
    if (shown.t === 'n' && numberColumns.includes(XLSX.utils.decode_cell(address).c)) shown.w = String(shown.v).replace('.', ',');
    if (XLSX.utils.format_cell(shown).includes(';')) semicolon = true;
  }
  return XLSX.utils.sheet_to_csv(sheet, { FS: ',', RS: '\n', forceQuotes: semicolon });
}

// True when the text has a line after the header that is not blank.
export function hasDataRows(csv: string): boolean {
  return csv
    .split('\n')
    .slice(1)
    .some((line) => line.replace(/,/g, '').trim() !== '');
}
