// A list of the open organisation's records, loaded when the screen opens and
// again on `reload` and after a pull that changed the books. A failed load
// keeps what the screen showed; an answer for an organisation no longer open
// is dropped.
import { useCallback, useEffect, useState } from 'react';
import { useAppStore } from '../store/appStore';
import { useReloadOnPull } from '../store/reloadOnPull';

// `fetch` must be stable (a module function), since the list loads again
// whenever it changes.
export function useOrganizationList<T>(fetch: (organizationId: string) => Promise<T[]>) {
  const organization = useAppStore((s) => s.organization);
  const [items, setItems] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    if (!organization) return;
    let current = true;
    setLoading(true);
    fetch(organization.id)
      .then((rows) => {
        if (current) setItems(rows);
      })
      .catch((error) => console.error(error))
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, [organization, fetch]);

  const reload = useCallback(async () => {
    if (!organization) return;
    try {
      setItems(await fetch(organization.id));
    } catch (error) {
      console.error(error);
    }
  }, [organization, fetch]);
  useReloadOnPull(() => void reload());

  return { items, setItems, loading, reload };
}
