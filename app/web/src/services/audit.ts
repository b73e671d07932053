// The activity (audit) log.
import { invoke } from './bridge';

export interface AuditLogEntry {
  id: string;
  organization_id: string;
  timestamp: string;
  action: string;
  entity_type: string;
  entity_id: string | null;
  description: string;
  user_id: string | null;
}

// Newest first; `limit` null lets the back end apply its own bound.
export function listAuditLog(organizationId: string, limit: number | null = null): Promise<AuditLogEntry[]> {
  return invoke<AuditLogEntry[]>('list_audit_log', { organizationId, limit });
}
