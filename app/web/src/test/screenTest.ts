// The frame of a screen test: before each case the clock stands still at
// `now` (when given), browser storage is empty, the store holds the test
// organisation (and `store`'s fields) and `window.alert` is caught; after it
// the page, the clock, the spies and the fake bridge are gone.
import { afterEach, beforeEach, vi, type MockInstance } from 'vitest';
import { cleanup } from '@testing-library/react';
import type { AppFields } from '../store/appStore';
import { resetStore, testOrganization } from './bridgeFake';

interface Frame {
  now?: Date;
  store?: Partial<AppFields>;
}

export function frameScreenTests({ now, store }: Frame = {}): { alert: () => MockInstance<(message?: unknown) => void> } {
  let alert: MockInstance<(message?: unknown) => void>;
  beforeEach(() => {
    if (now) {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(now);
    }
    localStorage.clear();
    resetStore({ organization: testOrganization, ...store });
    alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.restoreAllMocks();
    delete window.webkit;
  });
  return { alert: () => alert };
}

// A contact as `list_contacts` answers it.
export function testContact(id: string, name: string, contactType: string) {
  return {
    id,
    organization_id: testOrganization.id,
    name,
    contact_type: contactType,
    email: null,
    phone: null,
    address: null,
    tax_id: null,
    outstanding_receivable: 0,
    outstanding_payable: 0,
  };
}
