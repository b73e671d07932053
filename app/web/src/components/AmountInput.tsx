import { createContext, useCallback, useContext, useEffect, useId, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { formatAmountInput, readAmount, readAmountEdit, readCount, regroupTyped, type AmountReading } from './amount';

type RefusalReport = (field: string, refused: boolean) => void;

const RefusalContext = createContext<RefusalReport | null>(null);

// Whether any amount field of a form holds a text the reader refused. While
// one does, the field's last readable amount is not what the user sees, so the
// form must not save: its save button reads `refused`, and the fields report
// through `AmountRefusals` around them.
export function useAmountRefusals(): { refused: boolean; report: RefusalReport } {
  const [fields, setFields] = useState<ReadonlySet<string>>(() => new Set());
  const report = useCallback<RefusalReport>((field, refused) => {
    setFields((current) => {
      if (current.has(field) === refused) return current;
      const next = new Set(current);
      if (refused) next.add(field);
      else next.delete(field);
      return next;
    });
  }, []);
  return { refused: fields.size > 0, report };
}

export function AmountRefusals({ report, children }: { report: RefusalReport; children: ReactNode }) {
  return <RefusalContext.Provider value={report}>{children}</RefusalContext.Provider>;
}

interface AmountInputProps {
  id?: string;
  value: number;
  onChange: (value: number) => void;
  // Prices and quantities take any decimals; money takes two, whole sen.
  fractions?: boolean;
  // A whole number (months, a year): read by readCount and shown as typed, ungrouped.
  count?: boolean;
  // A field holding 0 shows empty, unless its 0 is a figure the user reads
  // (a counted stock of nothing) rather than an amount not yet typed.
  showZero?: boolean;
  className?: string;
  style?: CSSProperties;
  placeholder?: string;
  disabled?: boolean;
  'aria-label'?: string;
}

// A text field for an amount typed the Indonesian way: the thousands are
// grouped with "." as the user types ("12.500"), and a text the reader
// refuses (a third decimal of money, "1.5" for 1,5) stays as typed with a
// short message under it, never silently changed into another amount.
export function AmountInput({ id, value, onChange, fractions = false, count = false, showZero = false, className, style, placeholder, disabled, ...rest }: AmountInputProps) {
  const shown = (amount: number) => {
    if (amount === 0 && !showZero) return '';
    return count ? String(amount) : formatAmountInput(amount);
  };
  const read = (typed: string) => (count ? readCount(typed) : readAmount(typed, { fractions }));
  const [text, setText] = useState(() => shown(value));
  // Whether the dots of the text are the field's own grouping rather than typed.
  const grouped = useRef(!count);
  const [message, setMessage] = useState<string | null>(null);
  const report = useContext(RefusalContext);
  const field = useId();

  const show = (next: string, ownDots: boolean) => {
    setText(next);
    grouped.current = ownDots && !count;
  };

  // A value set from outside (a cleared form, a chosen suggestion) replaces the text.
  useEffect(() => {
    const reading = read(text);
    if (!reading.ok || reading.value !== value) {
      show(shown(value), true);
      setMessage(null);
    }
    // Only an outside change of the value matters here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  useEffect(() => {
    report?.(field, message !== null);
  }, [report, field, message]);
  // A removed field (a deleted row) no longer holds its form back.
  useEffect(() => () => report?.(field, false), [report, field]);

  const change = (typed: string, inserted: string | null) => {
    const reading: AmountReading = grouped.current ? readAmountEdit(text, typed, inserted, { fractions }) : read(typed);
    if (!reading.ok) {
      show(typed, false);
      setMessage(reading.message);
      return;
    }
    setMessage(null);
    // A fraction being typed stays as typed ("3,", "0,50"), and so does a
    // typed "0" (on its way to "0,5"); an emptied field stays empty.
    if (count) show(typed, false);
    else show(regroupTyped(typed), true);
    onChange(reading.value);
  };

  return (
    <>
      <input
        id={id}
        className={className}
        style={style}
        type="text"
        inputMode={count ? 'numeric' : 'decimal'}
        placeholder={placeholder}
        disabled={disabled}
        aria-invalid={message !== null}
        aria-label={rest['aria-label']}
        value={text}
        onChange={(e) => change(e.target.value, insertedBy(e.nativeEvent))}
      />
      {message && (
        <div role="alert" className="amount-input-message" style={{ fontSize: 11, color: 'var(--color-danger)', marginTop: 2 }}>
          {message}
        </div>
      )}
    </>
  );
}

// What a key or a paste put into the field, when its input event says.
function insertedBy(event: Event): string | null {
  return typeof InputEvent !== 'undefined' && event instanceof InputEvent && typeof event.data === 'string' ? event.data : null;
}

interface AmountFieldProps extends Omit<AmountInputProps, 'id' | 'className'> {
  id: string;
  label: ReactNode;
  // The style of the field's box (its place in the form's grid).
  boxStyle?: CSSProperties;
  // Under the field: why the form refuses the amount it reads as, if it does.
  children?: ReactNode;
}

// A labelled amount field of a form, as TextField is for text.
export function AmountField({ id, label, boxStyle, children, ...input }: AmountFieldProps) {
  return (
    <div style={boxStyle}>
      <label className="form-label" htmlFor={id}>
        {label}
      </label>
      <AmountInput id={id} className="form-input amount-input" {...input} />
      {children}
    </div>
  );
}
