// The frame of a screen test: before each case the clock stands still at
// `now`, browser storage is empty, the store holds the test organisation and
// `window.alert` is caught; after it the page, the clock, the spies and the
// fake bridge are gone.
import { afterEach, beforeEach, vi, type MockInstance } from 'vitest';
import { cleanup } from '@testing-library/react';
import { resetStore, testOrganization } from './bridgeFake';

export function frameScreenTests(now: Date): { alert: () => MockInstance<(message?: unknown) => void> } {
  let alert: MockInstance<(message?: unknown) => void>;
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(now);
    localStorage.clear();
    resetStore({ organization: testOrganization });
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

// A customer or supplier as `list_contacts` answers it.
export function testContact(id: string, name: string, contactType: 'customer' | 'supplier') {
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
