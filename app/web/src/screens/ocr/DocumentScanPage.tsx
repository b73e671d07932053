import { Camera, CloudUpload, Receipt, TriangleAlert } from 'lucide-react';
import { scanMoney } from './scanRules';
import { useDocumentScan } from './useDocumentScan';

function textOrDash(value: unknown): string {
  return typeof value === 'string' && value !== '' ? value : '-';
}

const mono = { fontFamily: 'var(--font-mono)' };
const label = { fontSize: 11, color: 'var(--color-neutral-500)', marginBottom: 2 };

export default function DocumentScanPage() {
  const { processing, result, fileName, pick } = useDocumentScan();

  return (
    <div>
      <div className="page-header">
        <h1 style={{ display: 'flex', alignItems: 'center', gap: 'var(--space-sm)' }}>
          <Camera size={24} fill="currentColor" fillOpacity={0.2} aria-hidden="true" /> Scan Dokumen (OCR)
        </h1>
        <p>Upload foto nota/faktur — AI membaca dan mengekstrak data otomatis</p>
      </div>

      <div className="card" style={{ display: 'flex', justifyContent: 'center' }}>
        <div
          style={{
            border: '2px dashed var(--color-neutral-300)',
            borderRadius: 'var(--radius-md)',
            maxWidth: 460,
            width: '100%',
            padding: 'var(--space-lg)',
            textAlign: 'center',
          }}
        >
          <CloudUpload size={40} color="var(--color-primary)" fill="currentColor" fillOpacity={0.15} aria-hidden="true" />
          <p style={{ color: 'var(--color-neutral-600)', fontSize: 14 }}>
            Pilih foto nota, kwitansi, atau faktur (JPG/PNG). AI akan membaca tanggal, vendor, item, dan total.
          </p>
          <button type="button" className="btn-primary" disabled={processing} onClick={() => void pick()}>
            <Camera size={16} aria-hidden="true" /> {processing ? 'Memproses...' : 'Pilih Gambar'}
          </button>
          {fileName !== null && <div style={{ marginTop: 8, fontSize: 12, color: 'var(--color-neutral-500)' }}>{fileName}</div>}
        </div>
      </div>

      {result && !result.success && (
        <div
          className="card"
          role="alert"
          style={{
            background: 'var(--color-warning-light)',
            border: '1px solid var(--color-warning)',
            color: 'var(--color-warning)',
            display: 'flex',
            alignItems: 'center',
            gap: 'var(--space-sm)',
          }}
        >
          <TriangleAlert size={18} aria-hidden="true" />
          <span>{typeof result.message === 'string' && result.message !== '' ? result.message : 'Tidak ada data yang bisa diekstrak.'}</span>
        </div>
      )}

      {result && result.success && (
        <div className="card">
          <h2 className="card-title" style={{ display: 'flex', alignItems: 'center', gap: 4 }}>
            <Receipt size={18} aria-hidden="true" /> Hasil Ekstraksi
          </h2>
          <div style={{ display: 'grid', gridTemplateColumns: 'repeat(3, 1fr)', gap: 'var(--space-md)', marginBottom: 'var(--space-md)' }}>
            <div>
              <div style={label}>Vendor</div>
              <div>{textOrDash(result.vendor)}</div>
            </div>
            <div>
              <div style={label}>Tanggal</div>
              <div style={mono}>{textOrDash(result.date)}</div>
            </div>
            <div>
              <div style={label}>Total</div>
              <div style={mono}>{scanMoney(result.total)}</div>
            </div>
          </div>
          {Array.isArray(result.items) && result.items.length > 0 && (
            <table className="data-table" style={{ width: '100%' }}>
              <thead>
                <tr>
                  <th>Item</th>
                  <th style={{ textAlign: 'right' }}>Qty</th>
                  <th style={{ textAlign: 'right' }}>Harga</th>
                  <th style={{ textAlign: 'right' }}>Jumlah</th>
                </tr>
              </thead>
              <tbody>
                {result.items.map((item, index) => (
                  <tr key={index}>
                    <td>{String(item.description ?? '')}</td>
                    <td style={{ ...mono, textAlign: 'right' }}>{typeof item.quantity === 'number' ? String(item.quantity) : '-'}</td>
                    <td style={{ ...mono, textAlign: 'right' }}>{scanMoney(item.unit_price)}</td>
                    <td style={{ ...mono, textAlign: 'right' }}>{scanMoney(item.amount)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          )}
          <p style={{ fontSize: 12, color: 'var(--color-neutral-500)', marginTop: 'var(--space-md)' }}>
            Periksa hasil sebelum mencatat. Ekstraksi otomatis bisa keliru — cocokkan dengan dokumen asli.
          </p>
        </div>
      )}
    </div>
  );
}
