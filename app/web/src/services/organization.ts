// Commands of the organisation, and the take-over of an organisation kept in the cloud.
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

export interface CreateOrganizationInput {
  name: string;
  business_type: string;
  // Absent: the back end makes a new id; present: the organisation keeps it.
  id?: string;
}

// An organisation as the cloud service lists it for the signed-in user.
export interface CloudOrg {
  id: string;
  name: string;
  business_type: string;
}

export interface RemoteEntity {
  entity_type: string;
  entity_id: string;
  action: string;
  data: unknown;
  timestamp: string;
}

export interface ApplyRemoteResult {
  applied: number;
  skipped: number;
  errors: string[];
}

export function getOrganization(): Promise<Organization | null> {
  return invoke<Organization | null>('get_organization');
}

export function createOrganization(input: CreateOrganizationInput): Promise<Organization> {
  return invoke<Organization>('create_organization', { input });
}

export function deleteOrganization(organizationId: string): Promise<null> {
  return invoke<null>('delete_organization', { organizationId });
}

export function fetchCloudOrgs(token: string): Promise<CloudOrg[]> {
  return invoke<CloudOrg[]>('fetch_cloud_orgs', { token });
}

export function applyRemoteChanges(entities: RemoteEntity[]): Promise<ApplyRemoteResult> {
  return invoke<ApplyRemoteResult>('apply_remote_changes', { input: { entities } });
}

const EPOCH = '1970-01-01T00:00:00Z';

// Every change record the cloud service holds for the organisation, from the
// beginning of time. A reply outside 2xx yields no records; a request that
// cannot be made, or a reply that is not JSON, rejects.
export async function pullAllChanges(baseUrl: string, token: string | null, organizationId: string): Promise<RemoteEntity[]> {
  const response = await fetch(`${baseUrl}/sync/pull`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token ?? ''}` },
    body: JSON.stringify({ organization_id: organizationId, since: EPOCH }),
  });
  if (!response.ok) return [];
  const reply: unknown = await response.json();
  const entities = typeof reply === 'object' && reply !== null ? (reply as { entities?: unknown }).entities : undefined;
  return Array.isArray(entities) ? (entities as RemoteEntity[]) : [];
}
