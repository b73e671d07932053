// The detail view of an invoice or a bill: its four figures (a fifth, the
// excess, for one paid beyond its total), its payment history and, while it
// takes payments (neither paid nor voided), the payment form.
import { AmountInput, AmountRefusals, useAmountRefusals } from './AmountInput';
import { formatNumber, formatRupiah, toSen } from './money';
import { canPay, statusBadge, takesPayments } from './documentForm';
import { PageHeader } from './PageParts';

export interface DocumentDetailTexts {
  subtitle: string;  // "Detail faktur — "
  total: string;
  paid: string;
  remaining: string;
  noPayments: string;
  paymentCard: string;
  paymentDate: string;
  payButton: string;
}

export interface PaymentRow {
  id: string;
  date: string;
  amount: number;
}

interface DocumentDetailProps {
  texts: DocumentDetailTexts;
  number: string;
  contactName: string | null;
  status: string;
  total: number;
  // What its payments put beyond its total; 0 mostly.
  overpaid: number;
  totalPaid: number;
  remaining: number;
  dateLine: string;
  payments: PaymentRow[];
  // The payment field's amount; 0 while it is empty.
  amount: number;
  paymentDate: string;
  paying: boolean;
  onAmount: (amount: number) => void;
  onPaymentDate: (date: string) => void;
  onPay: () => void;
  onBack: () => void;
}

const figureLabel = { fontSize: 12, color: 'var(--color-neutral-500)', marginBottom: 4 };
const figureValue = { fontSize: 20, fontWeight: 600, fontFamily: 'var(--font-mono)' };

export function DocumentDetail(props: DocumentDetailProps) {
  const { texts, status, remaining, overpaid } = props;
  const badge = statusBadge(status, overpaid);
  const amounts = useAmountRefusals();
  return (
    <div>
      <PageHeader
        title={props.number}
        subtitle={
          <>
            {texts.subtitle}
            {props.contactName}
          </>
        }
      />

      <div className="card" style={{ marginBottom: 'var(--space-lg)' }}>
        <div style={{ display: 'grid', gridTemplateColumns: `repeat(${overpaid > 0 ? 5 : 4}, 1fr)`, gap: 'var(--space-md)' }}>
          <div>
            <div style={figureLabel}>{texts.total}</div>
            <div style={figureValue}>{formatRupiah(props.total)}</div>
          </div>
          <div>
            <div style={figureLabel}>{texts.paid}</div>
            <div style={{ ...figureValue, color: 'var(--color-success)' }}>{formatRupiah(props.totalPaid)}</div>
          </div>
          <div>
            <div style={figureLabel}>{texts.remaining}</div>
            <div
              data-testid="remaining"
              style={{ ...figureValue, color: remaining > 0 ? 'var(--color-danger)' : 'var(--color-success)' }}
            >
              {formatRupiah(remaining)}
            </div>
          </div>
          {overpaid > 0 && (
            <div>
              <div style={figureLabel}>Kelebihan Bayar</div>
              <div style={{ ...figureValue, color: 'var(--color-warning)' }}>{formatRupiah(overpaid)}</div>
            </div>
          )}
          <div>
            <div style={figureLabel}>Status</div>
            <span className={badge.className}>{badge.text}</span>
          </div>
        </div>
        <p style={{ marginTop: 'var(--space-md)', fontSize: 13, color: 'var(--color-neutral-500)' }}>{props.dateLine}</p>
      </div>

      <div className="card" style={{ marginBottom: 'var(--space-lg)' }}>
        <h3 className="card-title">Riwayat Pembayaran</h3>
        {props.payments.length === 0 ? (
          <p style={{ color: 'var(--color-neutral-500)', fontSize: 13 }}>{texts.noPayments}</p>
        ) : (
          <table className="data-table">
            <thead>
              <tr>
                <th>No</th>
                <th>Tanggal</th>
                <th style={{ textAlign: 'right' }}>Jumlah</th>
              </tr>
            </thead>
            <tbody>
              {props.payments.map((payment, index) => (
                <tr key={payment.id}>
                  <td>{index + 1}</td>
                  <td>{payment.date}</td>
                  <td style={{ textAlign: 'right', fontFamily: 'var(--font-mono)' }}>{formatRupiah(payment.amount)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </div>

      {takesPayments(status) && (
        <AmountRefusals report={amounts.report}>
          <div className="card" style={{ marginBottom: 'var(--space-lg)' }}>
            <h3 className="card-title">{texts.paymentCard}</h3>
            <div style={{ display: 'flex', gap: 'var(--space-md)', alignItems: 'flex-end', flexWrap: 'wrap' }}>
              <div>
                <label className="form-label" htmlFor="payment-amount">
                  Jumlah (Rp)
                </label>
                {/* Payments are whole sen, as the books take them; "Lunasi" fills in what is left. */}
                <AmountInput
                  id="payment-amount"
                  className="form-input amount-input"
                  placeholder={`Maks ${formatNumber(remaining)}`}
                  value={props.amount}
                  onChange={props.onAmount}
                />
              </div>
              <div>
                <label className="form-label" htmlFor="payment-date">
                  {texts.paymentDate}
                </label>
                <input
                  id="payment-date"
                  className="form-input"
                  type="date"
                  value={props.paymentDate}
                  onChange={(e) => props.onPaymentDate(e.target.value)}
                />
              </div>
              <button type="button" className="btn-secondary" onClick={() => props.onAmount(toSen(remaining))}>
                Lunasi
              </button>
              <button
                type="button"
                className="btn-primary"
                disabled={!canPay(props.amount, props.paying) || amounts.refused}
                onClick={props.onPay}
              >
                {props.paying ? 'Menyimpan...' : texts.payButton}
              </button>
            </div>
          </div>
        </AmountRefusals>
      )}

      <button type="button" className="btn-secondary" onClick={props.onBack}>
        ← Kembali ke Daftar
      </button>
    </div>
  );
}
