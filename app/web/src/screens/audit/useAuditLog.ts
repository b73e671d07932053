import { listAuditLog } from '../../services/audit';
import { useOrganizationList } from '../../components/useOrganizationList';

const ROW_LIMIT = 200;

const listRecentChanges = (organizationId: string) => listAuditLog(organizationId, ROW_LIMIT);

// The organisation's latest changes, newest first, loaded when the screen opens.
export function useAuditLog() {
  const { items: entries, loading } = useOrganizationList(listRecentChanges);
  return { entries, loading };
}
