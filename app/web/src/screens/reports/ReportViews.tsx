import type { ReactNode } from 'react';
import type {
  BalanceSheetLine,
  BalanceSheetReport,
  CashFlowItem,
  CashFlowReport,
  IncomeStatementReport,
  TrialBalanceReport,
} from '../../services/reports';
import { isBalanced } from './reportRules';

export type FormatRp = (value: number) => string;

const muted = { color: 'var(--color-neutral-500)' } as const;
const mono = { fontFamily: 'var(--font-mono)' } as const;
const subtitle = { ...muted, fontSize: 12, marginBottom: 'var(--space-md)' } as const;
const thinRule = { borderTop: '1px solid var(--color-neutral-200)' } as const;
const heavyRule = { borderTop: '2px solid var(--color-neutral-700)', marginTop: 'var(--space-md)' } as const;
const signColour = (value: number) => (value >= 0 ? 'var(--color-secondary)' : 'var(--color-danger)');

function Row({
  label,
  value,
  indent = false,
  style,
  valueStyle,
}: {
  label: ReactNode;
  value: string;
  indent?: boolean;
  style?: React.CSSProperties;
  valueStyle?: React.CSSProperties;
}) {
  return (
    <div
      style={{ display: 'flex', justifyContent: 'space-between', padding: '6px 0', paddingLeft: indent ? 16 : 0, ...style }}
    >
      <span>{label}</span>
      <span style={{ ...mono, ...valueStyle }}>{value}</span>
    </div>
  );
}

function Heading({ text, colour }: { text: string; colour: string }) {
  return <div style={{ fontWeight: 600, color: colour, marginTop: 'var(--space-md)', fontSize: 13 }}>{text}</div>;
}

export function IncomeStatementView({ data, formatRp }: { data: IncomeStatementReport; formatRp: FormatRp }) {
  return (
    <div className="card">
      <div className="card-title">Laporan Laba Rugi</div>
      <div style={subtitle}>
        {data.period_start} s/d {data.period_end}
      </div>
      <Heading text="PENDAPATAN" colour="var(--color-secondary)" />
      {data.revenue_lines.map((line) => (
        <Row key={line.account_code} indent label={`${line.account_code} — ${line.account_name}`} value={formatRp(line.amount)} />
      ))}
      <Row label="Total Pendapatan" value={formatRp(data.total_revenue)} style={{ ...thinRule, fontWeight: 600 }} />
      <Heading text="BEBAN" colour="var(--color-danger)" />
      {data.expense_lines.map((line) => (
        <Row key={line.account_code} indent label={`${line.account_code} — ${line.account_name}`} value={formatRp(line.amount)} />
      ))}
      <Row label="Total Beban" value={formatRp(data.total_expense)} style={{ ...thinRule, fontWeight: 600 }} />
      <Row
        label="Laba Bersih"
        value={formatRp(data.net_profit)}
        style={{ ...heavyRule, fontSize: 17, fontWeight: 700 }}
        valueStyle={{ color: signColour(data.net_profit) }}
      />
    </div>
  );
}

function BalanceRows({ lines, formatRp }: { lines: BalanceSheetLine[]; formatRp: FormatRp }) {
  return (
    <>
      {lines.map((line) => (
        <Row key={`${line.account_code}|${line.account_name}`} indent label={line.account_name} value={formatRp(line.balance)} />
      ))}
    </>
  );
}

export function BalanceSheetView({ data, formatRp }: { data: BalanceSheetReport; formatRp: FormatRp }) {
  return (
    <div className="card">
      <div className="card-title">Neraca</div>
      <div style={subtitle}>Per {data.as_of_date}</div>
      <div style={{ display: 'grid', gridTemplateColumns: '1fr 1fr', gap: 'var(--space-lg)' }}>
        <div>
          <Heading text="ASET" colour="var(--color-primary)" />
          <BalanceRows lines={data.asset_lines} formatRp={formatRp} />
          <Row label="Total Aset" value={formatRp(data.total_assets)} style={{ ...heavyRule, fontWeight: 700 }} />
        </div>
        <div>
          <Heading text="LIABILITAS" colour="var(--color-danger)" />
          <BalanceRows lines={data.liability_lines} formatRp={formatRp} />
          <Heading text="EKUITAS" colour="var(--color-secondary)" />
          <BalanceRows lines={data.equity_lines} formatRp={formatRp} />
          <Row
            label="Total L + E"
            value={formatRp(data.total_liabilities + data.total_equity)}
            style={{ ...heavyRule, fontWeight: 700 }}
          />
        </div>
      </div>
    </div>
  );
}

function CashSection({
  title,
  colour,
  items,
  total,
  formatRp,
}: {
  title: string;
  colour: string;
  items: CashFlowItem[];
  total: number;
  formatRp: FormatRp;
}) {
  return (
    <>
      <Heading text={title} colour={colour} />
      {items.length === 0 ? (
        <div style={{ ...muted, padding: '6px 16px', fontSize: 13 }}>Tidak ada aktivitas</div>
      ) : (
        items.map((item) => (
          <Row
            key={item.description}
            indent
            label={item.description}
            value={formatRp(item.amount)}
            valueStyle={{ color: signColour(item.amount) }}
          />
        ))
      )}
      <Row
        label="Subtotal"
        value={formatRp(total)}
        style={{ ...thinRule, fontWeight: 600 }}
        valueStyle={{ color: signColour(total) }}
      />
    </>
  );
}

export function CashFlowView({ data, formatRp }: { data: CashFlowReport; formatRp: FormatRp }) {
  return (
    <div className="card">
      <div className="card-title">Laporan Arus Kas</div>
      <div style={subtitle}>
        {data.period_start} s/d {data.period_end} (Metode Langsung)
      </div>
      <CashSection
        title="AKTIVITAS OPERASIONAL"
        colour="var(--color-primary)"
        items={data.operating_lines}
        total={data.total_operating}
        formatRp={formatRp}
      />
      <CashSection
        title="AKTIVITAS INVESTASI"
        colour="var(--color-ai)"
        items={data.investing_lines}
        total={data.total_investing}
        formatRp={formatRp}
      />
      <CashSection
        title="AKTIVITAS PENDANAAN"
        colour="var(--color-warning)"
        items={data.financing_lines}
        total={data.total_financing}
        formatRp={formatRp}
      />
      <Row
        label="Kenaikan (Penurunan) Kas Bersih"
        value={formatRp(data.net_change)}
        style={{ ...heavyRule, fontWeight: 600 }}
        valueStyle={{ color: signColour(data.net_change) }}
      />
      <Row label="Kas Awal Periode" value={formatRp(data.opening_cash)} style={muted} />
      <Row label="Kas Akhir Periode" value={formatRp(data.closing_cash)} style={{ fontSize: 17, fontWeight: 700 }} />
    </div>
  );
}

export function TrialBalanceView({ data, formatRp }: { data: TrialBalanceReport; formatRp: FormatRp }) {
  const balanced = isBalanced(data.total_debit, data.total_credit);
  return (
    <div className="card">
      <div className="card-title">Neraca Saldo</div>
      <div style={subtitle}>
        {data.period_start} s/d {data.period_end}
      </div>
      <table className="data-table">
        <thead>
          <tr>
            <th>Kode</th>
            <th>Nama Akun</th>
            <th style={{ textAlign: 'right' }}>Debit</th>
            <th style={{ textAlign: 'right' }}>Kredit</th>
          </tr>
        </thead>
        <tbody>
          {data.lines.map((line) => (
            <tr key={line.account_code}>
              <td style={mono}>{line.account_code}</td>
              <td>{line.account_name}</td>
              <td style={{ ...mono, textAlign: 'right' }}>{line.debit_balance > 0 ? formatRp(line.debit_balance) : ''}</td>
              <td style={{ ...mono, textAlign: 'right' }}>{line.credit_balance > 0 ? formatRp(line.credit_balance) : ''}</td>
            </tr>
          ))}
          <tr className="totals-row">
            <td colSpan={2}>TOTAL</td>
            <td style={{ ...mono, textAlign: 'right' }}>{formatRp(data.total_debit)}</td>
            <td style={{ ...mono, textAlign: 'right' }}>{formatRp(data.total_credit)}</td>
          </tr>
        </tbody>
      </table>
      <div className={`balance-indicator ${balanced ? 'balanced' : 'unbalanced'}`}>
        {balanced ? '✓ Neraca Saldo seimbang' : '✕ Tidak seimbang'}
      </div>
    </div>
  );
}
