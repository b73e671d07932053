// Commands of the organisation, and its records for the cloud.
import { invoke, invokeForText, type ReplyText } from './bridge';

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

// `applied`, `skipped` and `errors` count the records handed over; a refused
// record waits in the book and is tried again at every later apply.
export interface ApplyRemoteResult {
  applied: number;
  skipped: number;
  errors: string[];
  // Waiting records that went in at this apply.
  resumed: number;
  // Records still waiting after it, and why the first of them was refused.
  waiting: number;
  waiting_reason: string | null;
}

// One of `errors` without its "{type}/{id}: ": the record as the user sees
// it and why it was refused, in their words. Neither the type nor an id (a
// UUID) holds ": ", so the first one ends them.
export function refusalText(error: string): string {
  const at = error.indexOf(': ');
  return at < 0 ? error : error.slice(at + 2);
}

// The pulled records of an organisation that wait to be applied.
export interface WaitingRemoteChanges {
  count: number;
  first_reason: string | null;
}

export function getWaitingRemoteChanges(organizationId: string): Promise<WaitingRemoteChanges> {
  return invoke<WaitingRemoteChanges>('get_waiting_remote_changes', { organizationId });
}

// Applies the records that wait, when a pull brought none: null when none wait.
export async function retryWaitingRemoteChanges(organizationId: string): Promise<ApplyRemoteResult | null> {
  if ((await getWaitingRemoteChanges(organizationId)).count === 0) return null;
  return invoke<ApplyRemoteResult>('apply_remote_changes', { organizationId, input: { entities: [] } });
}

// The rows of these records are going to the cloud: the engine holds them to
// be shared from now on (a deletion here then keeps what other installations
// may need). It looks only at contacts and products.
export function markRecordsPushed(organizationId: string, records: RemoteEntity[]): Promise<null> {
  const keys = records
    .filter(({ entity_type }) => entity_type === 'contact' || entity_type === 'product')
    .map(({ entity_type, entity_id }) => ({ entity_type, entity_id }));
  return keys.length === 0 ? Promise.resolve(null) : invoke<null>('mark_records_pushed', { organizationId, records: keys });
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

// Every synchronised record of the organisation, read: for the few rows a
// sample load writes, which the page queues itself.
export function exportRecordsForSync(organizationId: string): Promise<RemoteEntity[]> {
  return invoke<RemoteEntity[]>('export_all_for_sync', { organizationId });
}

// Every synchronised record of the organisation, as the JSON text of an
// array of "create" change records, unread, for a push to send on; null when
// there is none. Only a reply that came whole, at most a megabyte, is read,
// to see whether it is empty.
export async function exportAllForSync(organizationId: string): Promise<ReplyText | null> {
  const text = await invokeForText('export_all_for_sync', { organizationId });
  return typeof text === 'string' && (JSON.parse(text) as unknown[]).length === 0 ? null : text;
}
