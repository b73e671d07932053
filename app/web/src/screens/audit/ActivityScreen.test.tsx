import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import ActivityScreen from './ActivityScreen';
import { actionLabel, entityLabel } from './auditLabels';
import { installFakeBridge, refuse, resetStore, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests } from '../../test/screenTest';

let bridge: FakeBridge;

frameScreenTests();

describe('labels', () => {
  it.each([
    ['create', 'Buat', 'var(--color-secondary)'],
    ['update', 'Ubah', 'var(--color-primary)'],
    ['delete', 'Hapus', 'var(--color-danger)'],
    ['void', 'Batal', 'var(--color-warning)'],
    ['payment', 'Bayar', 'var(--color-secondary)'],
    ['archive', 'archive', 'var(--color-neutral-500)'],
    ['constructor', 'constructor', 'var(--color-neutral-500)'],
  ])('action %s reads %s', (action, label, color) => {
    expect(actionLabel(action)).toEqual({ label, color });
  });

  it.each([
    ['journal', 'Jurnal'],
    ['invoice', 'Faktur'],
    ['bill', 'Tagihan'],
    ['contact', 'Kontak'],
    ['product', 'Produk'],
    ['bank', 'Bank'],
    ['fixed_asset', 'fixed_asset'],
    ['expense', 'expense'],
    ['toString', 'toString'],
  ])('record type %s reads %s', (type, label) => {
    expect(entityLabel(type)).toBe(label);
  });
});

describe('activity screen', () => {
  it('shows the newest 200 rows as text', async () => {
    bridge = installFakeBridge({
      list_audit_log: () => [
        {
          id: 'a1',
          organization_id: 'org-1',
          timestamp: 'not a time',
          action: 'create',
          entity_type: 'journal',
          entity_id: 'je-1',
          description: 'Jurnal #1: <img src=x onerror=alert(1)>',
          user_id: null,
        },
      ],
    });
    render(<ActivityScreen />);
    expect(screen.getByText('Memuat...')).toBeInTheDocument();
    const row = (await screen.findByText('Jurnal #1: <img src=x onerror=alert(1)>')).closest('tr')!;
    expect(within(row).getByText('Buat')).toBeInTheDocument();
    expect(within(row).getByText('Jurnal')).toBeInTheDocument();
    expect(within(row).getByText('not a time')).toBeInTheDocument();
    expect(row.querySelector('img')).toBeNull();
    expect(bridge.argsOf('list_audit_log')).toEqual([{ organizationId: 'org-1', limit: 200 }]);
  });

  it('shows the empty state after a failed load, reporting only to the console', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    bridge = installFakeBridge({ list_audit_log: refuse('no such table: audit_log') });
    render(<ActivityScreen />);
    expect(await screen.findByText('Belum ada aktivitas')).toBeInTheDocument();
    expect(log).toHaveBeenCalledWith('no such table: audit_log');
  });

  it('waits without an organisation', async () => {
    bridge = installFakeBridge({ list_audit_log: () => [] });
    resetStore({ organization: null });
    render(<ActivityScreen />);
    await waitFor(() => expect(screen.getByText('Memuat...')).toBeInTheDocument());
    expect(bridge.calls).toHaveLength(0);
  });
});
