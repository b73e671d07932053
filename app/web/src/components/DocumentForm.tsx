// The form of a new invoice or bill: contact and dates, the kind's own
// fields, the line rows, the total and the save button.
import type { ReactNode } from 'react';
import { AmountRefusals, useAmountRefusals } from './AmountInput';
import { DocumentLines } from './DocumentLines';
import { formatRupiah } from './money';
import type { DocumentFormState } from './useDocumentBook';
import { FormActions, PageHeader } from './PageParts';
import { TextField } from './TextField';
import { SelectField } from './SelectField';

export interface DocumentFormTexts {
  title: string;
  subtitle: string;
  contactLabel: string;  // "Pelanggan *"
  contactPlaceholder: string;
  save: string;
  // Why a form worth nothing cannot be saved, as the books refuse it.
  noValue: string;  // "Faktur harus memiliki nilai"
}

interface DocumentFormProps {
  texts: DocumentFormTexts;
  // The ids of the fields: `${idPrefix}-date`, `${idPrefix}-due` and `contactId`.
  idPrefix: string;
  contactId: string;
  form: DocumentFormState;
  // Fields drawn between the dates and the rows.
  extraFields?: ReactNode;
  onChooseProduct: (key: number, productId: string) => void;
  onCancel: () => void;
  onSave: () => void;
}

export function DocumentForm({ texts, idPrefix, contactId, form, extraFields, onChooseProduct, onCancel, onSave }: DocumentFormProps) {
  const amounts = useAmountRefusals();
  return (
    <AmountRefusals report={amounts.report}>
      <div>
        <PageHeader title={texts.title} subtitle={texts.subtitle} />
        <div className="card">
          <div
            style={{
              display: 'grid',
              gridTemplateColumns: '2fr 1fr 1fr',
              gap: 'var(--space-md)',
              marginBottom: extraFields ? 'var(--space-md)' : 'var(--space-lg)',
            }}
          >
            <SelectField id={contactId} label={texts.contactLabel} value={form.contact} onChange={form.setContact}>
              <option value="">{texts.contactPlaceholder}</option>
              {form.contacts.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.name}
                </option>
              ))}
            </SelectField>
            <TextField id={`${idPrefix}-date`} label="Tanggal" type="date" value={form.date} onChange={form.setDate} />
            <TextField id={`${idPrefix}-due`} label="Jatuh Tempo" type="date" value={form.dueDate} onChange={form.setDueDate} />
          </div>
          {extraFields}

          <DocumentLines
            rows={form.rows}
            products={form.products}
            onChange={form.changeRow}
            onChooseProduct={onChooseProduct}
            onRemove={form.removeRow}
            onAdd={form.addRow}
          />

          <div
            style={{
              display: 'flex',
              justifyContent: 'space-between',
              alignItems: 'center',
              marginTop: 'var(--space-lg)',
            }}
          >
            <div style={{ fontSize: 18, fontWeight: 600 }}>
              Total: <span style={{ fontFamily: 'var(--font-mono)' }}>{formatRupiah(form.total)}</span>
            </div>
            <FormActions
              saveLabel={texts.save}
              saving={form.saving}
              disabled={!form.contact || form.total === 0 || form.saving || amounts.refused}
              reason={form.total === 0 ? texts.noValue : null}
              onCancel={onCancel}
              onSave={onSave}
              marginTop="0"
            />
          </div>
        </div>
      </div>
    </AmountRefusals>
  );
}
