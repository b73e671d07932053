import { MONTH_NAMES, parseCount } from './closingRules';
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
        <input
          id="closing-year"
          className="form-input"
          // eslint-disable-next-line no-restricted-syntax -- a year, not an amount
          type="number"
          style={{ width: 100 }}
          value={year}
          onChange={(e) => onYear(parseCount(e.target.value))}
        />
      </div>
      <span style={{ ...muted, paddingBottom: 10 }} data-testid="closing-period">
        Periode: {periodStart} s/d {periodEnd}
      </span>
    </div>
  );
}
