import { useCallback, useEffect, useState } from 'react';
import { failureText } from '../../components/failureText';
import { useAppStore } from '../../store/appStore';
import { useReloadOnPull } from '../../store/reloadOnPull';
import { getToken } from '../../services/cloudAccount';
import { askYesNo } from '../../services/dialog';
import {
  exportAllForSync,
  getWaitingRemoteChanges,
  refusalText,
  type WaitingRemoteChanges,
} from '../../services/organization';
import {
  inviteMember,
  onSyncCycle,
  pullAllRecords,
  pushAllRecords,
  receivedCount,
  storeLastPull,
  syncStatus,
  type InviteRole,
} from '../../services/sync';

const PULL_QUESTION =
  'Bukira akan menarik SELURUH data organisasi ini dari cloud dan menerapkannya ke perangkat ini.\n\n' +
  'Gunakan ini jika data di perangkat ini kosong padahal sudah ada di cloud (mis. perangkat baru atau setelah sinkronisasi antar perangkat).\n\n' +
  'Lanjutkan?';

// The organisation's waiting records, read when the card opens, again on
// `reload` and after a pull that changed the books; none are read without an organisation that synchronises.
function useWaitingRemoteChanges(organizationId: string | undefined) {
  const [waiting, setWaiting] = useState<WaitingRemoteChanges | null>(null);
  const reload = useCallback(() => {
    if (!organizationId) return;
    getWaitingRemoteChanges(organizationId)
      .then(setWaiting)
      .catch(() => setWaiting(null));
  }, [organizationId]);
  useEffect(reload, [reload]);
  // The background cycle may have let some in.
  useReloadOnPull(reload);
  return { waiting, reload };
}

// Draws the card again after every cycle of the background synchronisation,
// so that its status lines say what the last cycle did.
function useSyncCycles() {
  const [, setCycles] = useState(0);
  useEffect(() => onSyncCycle(() => setCycles((n) => n + 1)), []);
}

// The sync card's state and its two calls: the push of every record of the
// organisation and, after its question, the pull of the whole book. Each
// leaves one outcome line; a pull also reads the waiting records again.
export function useCloudSync() {
  const organization = useAppStore((s) => s.organization);
  const [pushing, setPushing] = useState(false);
  const [pushMessage, setPushMessage] = useState<string | null>(null);
  const [pulling, setPulling] = useState(false);
  const [pullMessage, setPullMessage] = useState<string | null>(null);
  useSyncCycles();
  const signedIn = getToken() !== null;
  const status = syncStatus();
  const { waiting, reload: reloadWaiting } = useWaitingRemoteChanges(signedIn ? organization?.id : undefined);

  const pushAll = async () => {
    if (!organization) return;
    setPushing(true);
    setPushMessage(null);
    try {
      const records = await exportAllForSync(organization.id);
      if (records === null) {
        setPushMessage('Tidak ada data untuk di-sync.');
        return;
      }
      const outcome = await pushAllRecords(organization.id, records);
      if (!outcome.ok) {
        setPushMessage(`Gagal: ${outcome.text}`);
        return;
      }
      const { accepted, rejected } = outcome.value;
      setPushMessage(`Berhasil sync ${accepted} data ke cloud.${rejected > 0 ? ` (${rejected} gagal)` : ''}`);
    } catch (error) {
      setPushMessage(failureText(error));
    } finally {
      setPushing(false);
    }
  };

  const pullAll = async () => {
    if (!organization) return;
    if (!(await askYesNo(PULL_QUESTION, { title: 'Tarik Data dari Cloud', kind: 'info' }))) return;
    setPulling(true);
    setPullMessage(null);
    try {
      const outcome = await pullAllRecords(organization.id);
      if (!outcome.ok) {
        setPullMessage(`Gagal: ${outcome.text}`);
        return;
      }
      const { result, serverTime } = outcome.value;
      if (result === null) {
        setPullMessage('Tidak ada data di cloud untuk organisasi ini.');
        return;
      }
      if (serverTime) storeLastPull(serverTime);
      const received = receivedCount(result);
      if (result.errors.length > 0) {
        console.error('[Pull] apply errors:', result.errors);
        setPullMessage(
          `Menarik ${received} data: ${result.applied} berhasil, ${result.errors.length} GAGAL. Error pertama: ${refusalText(result.errors[0])}`,
        );
      } else {
        setPullMessage(
          `Berhasil menarik ${received} data (diterapkan ${result.applied}, dilewati ${result.skipped}). Muat ulang halaman untuk melihat data.`,
        );
      }
    } catch (error) {
      setPullMessage(failureText(error));
    } finally {
      setPulling(false);
      reloadWaiting();
    }
  };

  return { signedIn, status, waiting, pushing, pushMessage, pushAll, pulling, pullMessage, pullAll };
}

// The invitation of a member by e-mail with a role; the e-mail is cleared
// once the server accepts it, and every answer is shown in a dialog.
export function useTeamInvite() {
  const organization = useAppStore((s) => s.organization);
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<InviteRole>('accountant');

  const invite = async () => {
    if (email === '') return;
    try {
      const reply = await inviteMember(organization?.id ?? null, email, role);
      if (reply.ok) {
        window.alert(reply.message ?? 'Berhasil diundang!');
        setEmail('');
      } else {
        window.alert(reply.error ?? 'Gagal mengundang');
      }
    } catch {
      window.alert('Server tidak tersedia. Fitur ini memerlukan koneksi internet.');
    }
  };

  return { email, setEmail, role, setRole, invite };
}
