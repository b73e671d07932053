import { AmountInput } from '../../components/AmountInput';
import { MONTH_NAMES } from './closingRules';
import { muted } from './styles';

interface Props {
  year: number;
  month: number;
  periodStart: string;
  periodEnd: string;
  onYear: (year: number) => void;
  onMonth: (month: number) => void;
}

// The month and year whose books are being closed.
export default function PeriodPicker({ year, month, periodStart, periodEnd, onYear, onMonth }: Props) {
  return (
    <div className="card" style={{ display: 'flex', alignItems: 'flex-end', gap: 'var(--space-md)', marginBottom: 'var(--space-md)', flexWrap: 'wrap' }}>
      <div>
        <label className="form-label" htmlFor="closing-month">
          Bulan
        </label>
        <select id="closing-month" className="form-input" value={month} onChange={(e) => onMonth(Number(e.target.value))}>
          {MONTH_NAMES.map((name, index) => (
            <option key={name} value={index + 1}>
              {name}
            </option>
          ))}
        </select>
      </div>
      <div>
        <label className="form-label" htmlFor="closing-year">
          Tahun
        </label>
        <AmountInput id="closing-year" className="form-input" count style={{ width: 100 }} value={year} onChange={onYear} />
      </div>
      <span style={{ ...muted, paddingBottom: 10 }} data-testid="closing-period">
        Periode: {periodStart} s/d {periodEnd}
      </span>
    </div>
  );
}
