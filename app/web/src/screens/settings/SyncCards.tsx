import { CloudUpload, Users } from 'lucide-react';
import { useAppStore } from '../../store/appStore';
import type { WaitingRemoteChanges } from '../../services/organization';
import type { InviteRole, SyncStatus } from '../../services/sync';
import { useCloudSync, useTeamInvite } from './useSyncCards';

const titleStyle = { display: 'flex', alignItems: 'center', gap: 8 } as const;
const smallText = { fontSize: 12, color: 'var(--color-neutral-500)', margin: 0 } as const;

// An outcome line: a text beginning "Gagal" in the danger colour, any other in the success colour.
export function OutcomeLine({ text }: { text: string | null }) {
  if (!text) return null;
  const failed = text.startsWith('Gagal');
  return (
    <p className={failed ? 'outcome-failed' : 'outcome-ok'} style={{ fontSize: 12, margin: 0, color: failed ? 'var(--color-danger)' : 'var(--color-success)' }}>
      {text}
    </p>
  );
}

function localTime(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? iso : date.toLocaleString('id-ID');
}

// What the card says of pulled records that wait; nothing when none do.
export function waitingText(waiting: WaitingRemoteChanges | null): string | null {
  if (!waiting || waiting.count === 0) return null;
  const reason = waiting.first_reason ? ` Alasan pertama: ${waiting.first_reason}` : '';
  return `${waiting.count} perubahan dari cloud belum dapat diterapkan dan akan dicoba lagi pada sinkronisasi berikutnya.${reason}`;
}

// What the card says of cycles that do not pull and of a full queue; nothing
// while neither is so.
export function troubleLines({ pullFailedSince, queueFullSince }: SyncStatus): string[] {
  const lines: string[] = [];
  if (pullFailedSince) lines.push(`Pull gagal sejak ${localTime(pullFailedSince)}: perubahan dari perangkat lain belum diterima.`);
  if (queueFullSince) {
    lines.push(
      `Antrian penuh sejak ${localTime(queueFullSince)}: perubahan baru tidak muat di antrian, ` +
        'jadi seluruh data organisasi ini dikirim ulang ke cloud pada sinkronisasi berikutnya.',
    );
  }
  return lines;
}

export function CloudSyncCard() {
  const navigate = useAppStore((s) => s.navigate);
  const { signedIn, status, waiting, pushing, pushMessage, pushAll, pulling, pullMessage, pullAll } = useCloudSync();
  const waitingLine = waitingText(waiting);
  const failing = status.pullFailedSince !== null;
  const stateColour = failing ? 'var(--color-danger)' : 'var(--color-success)';

  return (
    <div className="card">
      <h2 className="card-title" style={titleStyle}>
        <CloudUpload size={20} color="var(--color-primary)" aria-hidden="true" /> Sinkronisasi Cloud
      </h2>
      {signedIn ? (
        <div style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <div data-testid="sync-state" style={{ display: 'flex', alignItems: 'center', gap: 6, color: stateColour, fontWeight: 600 }}>
            <span style={{ width: 8, height: 8, borderRadius: '50%', background: stateColour }} /> {failing ? 'Sync Gagal' : 'Sync Aktif'}
          </div>
          <div data-testid="sync-status">
            <p style={smallText}>Antrian: {status.queued} item menunggu push</p>
            {status.lastSync && <p style={smallText}>Push terakhir: {localTime(status.lastSync)}</p>}
            {status.lastPull && <p style={smallText}>Pull terakhir: {localTime(status.lastPull)}</p>}
            {!status.lastSync && <p style={smallText}>Belum pernah sync — akan berjalan otomatis setiap 5 menit</p>}
            {troubleLines(status).map((line) => (
              <p key={line} data-testid="sync-trouble" style={{ ...smallText, color: 'var(--color-danger)' }}>
                {line}
              </p>
            ))}
            {waitingLine && (
              <p data-testid="sync-waiting" style={{ ...smallText, color: 'var(--color-warning)' }}>
                {waitingLine}
              </p>
            )}
          </div>
          <div style={{ display: 'flex', alignItems: 'center', gap: 8, flexWrap: 'wrap' }}>
            <button type="button" className="btn-primary" disabled={pushing} onClick={pushAll}>
              {pushing ? 'Sedang sync...' : 'Sync Ulang Semua Data'}
            </button>
            <button
              type="button"
              className="btn-secondary"
              disabled={pulling}
              onClick={pullAll}
              title="Ambil ulang seluruh data organisasi ini dari cloud (untuk perangkat baru atau setelah data hilang)"
            >
              {pulling ? 'Menarik data...' : 'Tarik Data dari Cloud'}
            </button>
            <OutcomeLine text={pushMessage} />
            <OutcomeLine text={pullMessage} />
          </div>
        </div>
      ) : (
        <div>
          <p style={{ ...smallText, marginBottom: 8 }}>Login untuk mengaktifkan sinkronisasi cloud.</p>
          <button type="button" className="btn-primary" onClick={() => navigate('settings')}>
            Login
          </button>
        </div>
      )}
    </div>
  );
}

export function TeamInviteCard() {
  const { email, setEmail, role, setRole, invite } = useTeamInvite();

  return (
    <div className="card">
      <h2 className="card-title" style={titleStyle}>
        <Users size={20} color="var(--color-primary)" aria-hidden="true" /> Tim & Undangan
      </h2>
      <p style={{ ...smallText, marginBottom: 12 }}>Undang akuntan atau partner untuk mengakses data organisasi Anda.</p>
      <div style={{ display: 'flex', alignItems: 'flex-end', gap: 8 }}>
        <label style={{ flex: 1, display: 'flex', flexDirection: 'column', gap: 4, fontSize: 12 }}>
          Email
          <input
            id="invite-email"
            className="form-input"
            type="email"
            placeholder="akuntan@contoh.com"
            value={email}
            onChange={(e) => setEmail(e.target.value)}
          />
        </label>
        <label style={{ width: 140, display: 'flex', flexDirection: 'column', gap: 4, fontSize: 12 }}>
          Role
          <select id="invite-role" className="form-input" value={role} onChange={(e) => setRole(e.target.value as InviteRole)}>
            <option value="accountant">Akuntan</option>
            <option value="viewer">Viewer</option>
          </select>
        </label>
        <button type="button" className="btn-primary" style={{ height: 38 }} onClick={invite}>
          Undang
        </button>
      </div>
    </div>
  );
}
