// The frame of a screen test: before each case the clock stands still at
// `now` (when given) in the time zone `zone` (when given), browser storage is empty, the store holds the test
// organisation (and `store`'s fields), `window.alert` is caught and, with
// `cloud`, a cloud account is signed in; after it the page, the clock, the
// spies, the cloud sign-in and the fake bridge are gone.
import { afterEach, beforeEach, vi, type MockInstance } from 'vitest';
import { cleanup } from '@testing-library/react';
import type { AppFields } from '../store/appStore';
import { resetStore, testOrganization } from './bridgeFake';
import { signInToCloud, signOutOfCloud } from './cloudSignIn';

interface Frame {
  now?: Date;
  // The computer's time zone, e.g. 'Asia/Jakarta'.
  zone?: string;
  store?: Partial<AppFields>;
  // Signed in to a cloud account, so that writes queue their changes.
  cloud?: boolean;
}

export function frameScreenTests({ now, zone, store, cloud }: Frame = {}): { alert: () => MockInstance<(message?: unknown) => void> } {
  let alert: MockInstance<(message?: unknown) => void>;
  beforeEach(async () => {
    if (zone) vi.stubEnv('TZ', zone);
    if (now) {
      vi.useFakeTimers({ toFake: ['Date'] });
      vi.setSystemTime(now);
    }
    localStorage.clear();
    resetStore({ organization: testOrganization, ...store });
    alert = vi.spyOn(window, 'alert').mockImplementation(() => undefined);
    if (cloud) await signInToCloud();
  });
  afterEach(() => {
    cleanup();
    signOutOfCloud();
    vi.useRealTimers();
    vi.restoreAllMocks();
    vi.unstubAllEnvs();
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
