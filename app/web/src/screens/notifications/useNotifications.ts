import { getNotifications } from '../../services/dashboard';
import { useOrganizationList } from '../../components/useOrganizationList';

// The organisation's notifications as the back end reckons them, loaded when
// the screen opens.
export function useNotifications() {
  const { items, loading } = useOrganizationList(getNotifications);
  return { items, loading };
}
