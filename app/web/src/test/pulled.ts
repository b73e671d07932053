// A synchronisation cycle's apply as the open screens hear of it: `applied`
// records taken into the books (none: a pull that changed nothing).
import { act } from '@testing-library/react';
import { announceApplied } from '../services/cloudPull';

export function pullApplied(applied = 1): void {
  act(() => announceApplied({ applied, skipped: 0, errors: [], resumed: 0, waiting: 0, waiting_reason: null }));
}
