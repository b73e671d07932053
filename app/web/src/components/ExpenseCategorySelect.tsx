// The "Kategori Beban *" field of the expense forms.
import { EXPENSE_CATEGORIES } from './expenseCategories';

interface ExpenseCategorySelectProps {
  id: string;
  value: string;
  onChange: (code: string) => void;
}

export function ExpenseCategorySelect({ id, value, onChange }: ExpenseCategorySelectProps) {
  return (
    <div>
      <label className="form-label" htmlFor={id}>
        Kategori Beban *
      </label>
      <select id={id} className="form-input" value={value} onChange={(e) => onChange(e.target.value)}>
        {EXPENSE_CATEGORIES.map((category) => (
          <option key={category.code} value={category.code}>
            {category.label}
          </option>
        ))}
      </select>
    </div>
  );
}
