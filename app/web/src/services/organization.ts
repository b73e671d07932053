// Commands of the organisation.
import { invoke } from './bridge';

export interface Organization {
  id: string;
  name: string;
  business_type: string;
  fiscal_year_start: number;
  currency: string;
  tax_regime: string;
  onboarding_complete: boolean;
  created_at: string;
  updated_at: string;
}

export function getOrganization(): Promise<Organization | null> {
  return invoke<Organization | null>('get_organization');
}
