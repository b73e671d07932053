// The "Kategori Beban *" field of the expense forms.
import { EXPENSE_CATEGORIES } from './expenseCategories';
import { SelectField } from './SelectField';

interface ExpenseCategorySelectProps {
  id: string;
  value: string;
  onChange: (code: string) => void;
}

export function ExpenseCategorySelect({ id, value, onChange }: ExpenseCategorySelectProps) {
  return (
    <SelectField id={id} label="Kategori Beban *" value={value} onChange={onChange}>
      {EXPENSE_CATEGORIES.map((category) => (
        <option key={category.code} value={category.code}>
          {category.label}
        </option>
      ))}
    </SelectField>
  );
}
