// A labelled text input of a form; `onChange` receives the typed text.
import type { CSSProperties, InputHTMLAttributes, ReactNode } from 'react';

interface TextFieldProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'id' | 'value' | 'onChange' | 'className' | 'style'> {
  id: string;
  label: ReactNode;
  value: string;
  onChange: (text: string) => void;
  // The style of the field's box (its place in the form's grid).
  boxStyle?: CSSProperties;
}

export function TextField({ id, label, value, onChange, boxStyle, ...input }: TextFieldProps) {
  return (
    <div style={boxStyle}>
      <label className="form-label" htmlFor={id}>
        {label}
      </label>
      <input id={id} className="form-input" value={value} onChange={(e) => onChange(e.target.value)} {...input} />
    </div>
  );
}
