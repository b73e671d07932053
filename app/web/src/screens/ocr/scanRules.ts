// The document scan's rules that do not need the page.
import { formatRupiah } from '../../components/money';

// "-" for a missing value, else whole rupiah with Indonesian grouping.
export function scanMoney(value: number | null | undefined): string {
  return typeof value === 'number' ? formatRupiah(Math.round(value)) : '-';
}

// The part of a path after its last "/" (a Windows path stays whole).
export function fileNameOf(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}
