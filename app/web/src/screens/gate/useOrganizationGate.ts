import { useEffect, useState } from 'react';
import { failureText } from '../../components/failureText';
import { useAppStore } from '../../store/appStore';
import { getToken } from '../../services/cloudAccount';
import { builtInCloudUrl } from '../../services/config';
import { createOrganization, deleteOrganization, fetchCloudOrgs, type CloudOrg } from '../../services/organization';
import { pullAllRecords } from '../../services/sync';

type GatePhase = 'checking' | 'found' | 'not_found' | 'pulling' | 'error';

const TOKEN_WAIT_MS = 1000;

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// What the gate shows before the book opens: the look-up of the user's cloud
// organisations when the gate opens, and the take-over of the one chosen
// (its local organisation made, then its whole book pulled), with the line
// of progress or failure it leaves in `status`.
export function useOrganizationGate() {
  const initialize = useAppStore((s) => s.initialize);
  const [phase, setPhase] = useState<GatePhase>('checking');
  const [organizations, setOrganizations] = useState<CloudOrg[]>([]);
  const [status, setStatus] = useState('');

  // Every failure of the look-up leads to the wizard without a message.
  useEffect(() => {
    let active = true;
    const lookUp = async () => {
      if (builtInCloudUrl() === null) return 'not_found';
      let token = getToken();
      if (!token) {
        await sleep(TOKEN_WAIT_MS);
        token = getToken();
      }
      if (!token) return 'not_found';
      try {
        const found = await fetchCloudOrgs(token);
        if (!active) return null;
        if (Array.isArray(found) && found.length > 0) {
          setOrganizations(found);
          return 'found';
        }
      } catch {
        // falls through to the wizard
      }
      return 'not_found';
    };
    lookUp().then((next) => {
      if (active && next) setPhase(next);
    });
    return () => {
      active = false;
    };
  }, []);

  const download = async (organization: CloudOrg) => {
    setPhase('pulling');
    setStatus('Membuat organisasi lokal...');
    let created = false;
    try {
      await createOrganization({ name: organization.name, business_type: organization.business_type, id: organization.id });
      created = true;
      setStatus('Mengunduh data dari cloud...');
      const pulled = await pullAllRecords(organization.id, (records) => setStatus(`Menerapkan ${records} data...`));
      if (!pulled.ok) throw new Error(`server menjawab dengan status ${pulled.status}`);
      setStatus('Selesai!');
      await initialize();
    } catch (error) {
      // A failed take-over leaves no empty organisation behind: the wizard
      // that follows would otherwise add a second one.
      if (created) await deleteOrganization(organization.id).catch(() => undefined);
      setStatus(failureText(error));
      setPhase('error');
    }
  };

  const startAfresh = () => setPhase('not_found');

  return { phase, organizations, status, download, startAfresh };
}
