// The busy flag of a form's write and the one way such a write runs: the flag
// is up while `write` runs, and a refusal is shown as "Gagal: {text}" with the
// form left as it was typed.
import { useState } from 'react';

export function useSaving() {
  const [saving, setSaving] = useState(false);
  const runSave = async (write: () => Promise<void>) => {
    setSaving(true);
    try {
      await write();
    } catch (error) {
      window.alert(`Gagal: ${error}`);
    } finally {
      setSaving(false);
    }
  };
  return [saving, runSave] as const;
}
