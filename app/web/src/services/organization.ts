// Commands of the organisation, and the take-over of an organisation kept in the cloud.
import { invoke } from './bridge';
import { isSendableToken, UNSENDABLE_TOKEN } from './cloudAccount';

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

// Applies pulled records to the organisation they were pulled for; records of
// any other organisation are refused by the back end.
export function applyRemoteChanges(entities: RemoteEntity[], organizationId: string): Promise<ApplyRemoteResult> {
  return invoke<ApplyRemoteResult>('apply_remote_changes', { input: { entities, organization_id: organizationId } });
}

// Every synchronised record of the organisation, as "create" change records.
export function exportAllForSync(organizationId: string): Promise<RemoteEntity[]> {
  return invoke<RemoteEntity[]>('export_all_for_sync', { organizationId });
}

const EPOCH = '1970-01-01T00:00:00Z';

// Every change record the cloud service holds for the organisation, from the
// beginning of time. A reply outside 2xx, a request that cannot be made, a
// token that is not a valid header value or a reply that is not JSON rejects.
export async function pullAllChanges(baseUrl: string, token: string | null, organizationId: string): Promise<RemoteEntity[]> {
  if (token !== null && !isSendableToken(token)) throw new Error(UNSENDABLE_TOKEN);
  const response = await fetch(`${baseUrl}/sync/pull`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token ?? ''}` },
    body: JSON.stringify({ organization_id: organizationId, since: EPOCH }),
  });
  if (!response.ok) throw new Error(`Server returned ${response.status}`);
  const reply: unknown = await response.json();
  const entities = typeof reply === 'object' && reply !== null ? (reply as { entities?: unknown }).entities : undefined;
  return Array.isArray(entities) ? (entities as RemoteEntity[]) : [];
}
