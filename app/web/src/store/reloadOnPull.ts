// The one way an open screen follows the synchronisation: when a pull has
// put records into the books (the store's `pulledChanges` moves), the
// screen's hook reads its data again, in place. What the user is typing
// lives apart from the data read, so it stays as typed.
import { useEffect, useRef } from 'react';
import { useAppStore } from './appStore';

// Runs `reload` after every pull that changed the books while the calling
// screen is shown; not when it is first drawn, where it loads on its own.
export function useReloadOnPull(reload: () => void): void {
  const pulled = useAppStore((s) => s.pulledChanges);
  const latest = useRef(reload);
  const seen = useRef(pulled);
  useEffect(() => {
    latest.current = reload;
  });
  useEffect(() => {
    if (seen.current === pulled) return;
    seen.current = pulled;
    latest.current();
  }, [pulled]);
}
