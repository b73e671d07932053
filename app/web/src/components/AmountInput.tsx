import { useEffect, useState, type CSSProperties } from 'react';
import { formatAmountInput, readAmount } from './amount';

interface AmountInputProps {
  id?: string;
  value: number;
  onChange: (value: number) => void;
  // Prices and quantities take a decimal comma; amounts are whole rupiah otherwise.
  fractions?: boolean;
  className?: string;
  style?: CSSProperties;
  placeholder?: string;
  disabled?: boolean;
  'aria-label'?: string;
}

// A text field for an amount typed the Indonesian way: the thousands are
// grouped with "." as the user types ("12.500"), and a text the reader
// refuses (a decimal comma in a whole-rupiah field) stays as typed with a
// short message under it, never silently changed into another amount.
export function AmountInput({ id, value, onChange, fractions = false, className, style, placeholder, disabled, ...rest }: AmountInputProps) {
  const shown = (v: number) => (v === 0 ? '' : formatAmountInput(v));
  const [text, setText] = useState(() => shown(value));
  const [message, setMessage] = useState<string | null>(null);

  // A value set from outside (a cleared form, a chosen suggestion) replaces the text.
  useEffect(() => {
    const reading = readAmount(text, { fractions });
    if (!reading.ok || reading.value !== value) {
      setText(shown(value));
      setMessage(null);
    }
    // Only an outside change of the value matters here.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [value]);

  const change = (typed: string) => {
    const reading = readAmount(typed, { fractions });
    if (!reading.ok) {
      setText(typed);
      setMessage(reading.message);
      return;
    }
    setMessage(null);
    // A trailing comma or fraction being typed stays as typed.
    const keepTyping = fractions && /,\d*$/.test(typed.trim());
    setText(keepTyping ? typed : shown(reading.value));
    onChange(reading.value);
  };

  return (
    <>
      <input
        id={id}
        className={className}
        style={style}
        type="text"
        inputMode={fractions ? 'decimal' : 'numeric'}
        placeholder={placeholder}
        disabled={disabled}
        aria-invalid={message !== null}
        aria-label={rest['aria-label']}
        value={text}
        onChange={(e) => change(e.target.value)}
      />
      {message && (
        <div role="alert" className="amount-input-message" style={{ fontSize: 11, color: 'var(--color-danger)', marginTop: 2 }}>
          {message}
        </div>
      )}
    </>
  );
}
