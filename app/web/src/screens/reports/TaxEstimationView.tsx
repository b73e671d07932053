import { formatRupiah, formatRupiahToSen, toSen } from '../../components/money';
import type { TaxEstimation } from '../../services/reports';
import type { FormatRp } from './ReportViews';
import { gaugeWidth, listedTaxMonths, noRevenueThisYear, taxStatus, thresholdLine } from './reportRules';
import { useTaxPayment } from './useReports';

const muted = { color: 'var(--color-neutral-500)' } as const;
const mono = { fontFamily: 'var(--font-mono)' } as const;
const right = { ...mono, textAlign: 'right' } as const;

export function TaxEstimationView({
  data,
  formatRp,
}: {
  data: TaxEstimation;
  formatRp: FormatRp;
}) {
  const { chosen, choose, billingCode, setBillingCode, close: closePanel, confirm } = useTaxPayment(data.year);

  const percentage = data.threshold_percentage;
  const warning = data.threshold_warning;
  const over = percentage >= 100;

  return (
    <div className="card">
      <div className="card-title">Estimasi PPh Final 0,5%</div>
      <div style={{ ...muted, fontSize: 12, marginBottom: 'var(--space-md)' }}>
        Tahun {data.year} — Tarif 0,5% dari omzet bruto (PP 55/2022)
      </div>

      {warning ? (
        <div
          role="alert"
          data-testid="tax-warning"
          style={{
            padding: 'var(--space-md)',
            borderRadius: 'var(--radius-md)',
            marginBottom: 'var(--space-md)',
            background: over ? 'var(--color-danger-light)' : 'var(--color-warning-light)',
            color: over ? 'var(--color-danger)' : 'var(--color-warning)',
            border: `1px solid ${over ? 'var(--color-danger)' : 'var(--color-warning)'}`,
          }}
        >
          {warning}
        </div>
      ) : null}

      <div style={{ marginBottom: 'var(--space-md)' }}>
        <div style={{ display: 'flex', justifyContent: 'space-between', fontSize: 13, marginBottom: 6 }}>
          <span>Omzet YTD: {formatRp(data.ytd_revenue)}</span>
          <span>Batas: Rp 500.000.000</span>
        </div>
        <div style={{ height: 8, background: 'var(--color-neutral-100)', borderRadius: 4, overflow: 'hidden' }}>
          <div
            data-testid="tax-gauge"
            style={{
              height: '100%',
              width: `${gaugeWidth(percentage)}%`,
              background: percentage >= 80 ? 'var(--color-warning)' : 'var(--color-secondary)',
              transition: 'width 0.3s',
            }}
          />
        </div>
        <div style={{ ...muted, fontSize: 12, marginTop: 4 }}>{thresholdLine(percentage)}</div>
      </div>

      <table className="data-table">
        <thead>
          <tr>
            <th>Bulan</th>
            <th style={{ textAlign: 'right' }}>Omzet</th>
            <th style={{ textAlign: 'right' }}>PPh Final</th>
            <th>Status</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {listedTaxMonths(data.months).map((m) => {
            const status = taxStatus(m);
            return (
              <tr key={m.month_number}>
                <td>{m.month}</td>
                <td style={right}>{formatRp(m.gross_revenue)}</td>
                <td style={right}>{formatRupiahToSen(m.tax_amount)}</td>
                <td>
                  {status?.kind === 'paid' ? (
                    <span className="badge badge-revenue" title={status.hover}>
                      Sudah Setor
                    </span>
                  ) : status?.kind === 'unpaid' ? (
                    <span className="badge badge-warning">Belum Setor</span>
                  ) : null}
                </td>
                <td>
                  {!m.is_paid && m.tax_amount > 0 ? (
                    <button
                      className="btn-secondary"
                      style={{ padding: '2px 10px', fontSize: 12 }}
                      onClick={() => choose({ month: m.month_number, amount: toSen(m.tax_amount) })}
                    >
                      Tandai Setor
                    </button>
                  ) : null}
                </td>
              </tr>
            );
          })}
          {noRevenueThisYear(data.months) ? (
            <tr>
              <td colSpan={5} style={{ ...muted, textAlign: 'center' }}>
                Belum ada pendapatan tercatat tahun ini
              </td>
            </tr>
          ) : null}
          <tr className="totals-row">
            <td>TOTAL</td>
            <td style={right}>{formatRp(data.total_revenue)}</td>
            <td style={right}>{formatRupiahToSen(data.total_tax)}</td>
            <td />
            <td />
          </tr>
        </tbody>
      </table>

      <p style={{ ...muted, fontSize: 12, marginTop: 'var(--space-md)' }}>
        Batas setor: tanggal 15 bulan berikutnya. Contoh: PPh Agustus disetor paling lambat 15 September.
      </p>

      {chosen ? (
        <div
          data-testid="tax-payment-panel"
          style={{
            marginTop: 'var(--space-md)',
            padding: 'var(--space-md)',
            border: '1px solid var(--color-neutral-200)',
            borderRadius: 'var(--radius-md)',
          }}
        >
          <h4 style={{ marginBottom: 'var(--space-sm)' }}>Tandai Setor PPh Final</h4>
          <p style={{ marginBottom: 'var(--space-sm)' }}>Jumlah: {formatRupiah(chosen.amount)}</p>
          <label className="form-label" htmlFor="tax-billing-code">
            Kode Billing DJP (opsional)
          </label>
          <input
            id="tax-billing-code"
            className="form-input"
            style={{ maxWidth: 280 }}
            placeholder="Contoh: 123456789012345"
            value={billingCode}
            onChange={(event) => setBillingCode(event.target.value)}
          />
          <div style={{ display: 'flex', gap: 'var(--space-sm)', marginTop: 'var(--space-sm)' }}>
            <button className="btn-primary" onClick={() => void confirm()}>
              Konfirmasi Setor
            </button>
            <button className="btn-secondary" onClick={closePanel}>
              Batal
            </button>
          </div>
        </div>
      ) : null}
    </div>
  );
}
