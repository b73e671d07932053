import { useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { deleteOrganization } from '../../services/organization';
import { askYesNo } from '../../services/dialog';

function switchQuestion(): string {
  return 'Ganti organisasi? Data lokal akan dihapus dan Anda bisa memilih organisasi dari cloud.';
}

function deleteQuestion(organizationName: string): string {
  return `PERINGATAN FINAL: Semua data organisasi "${organizationName}" akan dihapus permanen.\n\nAnda harus mengulang onboarding dari awal.\n\nYakin ingin menghapus?`;
}

// The account card's way to another organisation: the local one is deleted
// and the page reloads, which brings the gate back to offer the cloud
// organisations or the wizard.
export function useSwitchOrganization() {
  const organization = useAppStore((s) => s.organization);
  const setOrganization = useAppStore((s) => s.setOrganization);

  return async () => {
    if (!(await askYesNo(switchQuestion(), { title: 'Ganti Organisasi', kind: 'warning' }))) return;
    if (organization) {
      try {
        await deleteOrganization(organization.id);
      } catch {
        // A failed deletion is silent; the reload then shows the same organisation.
      }
    }
    setOrganization(null);
    window.location.reload();
  };
}

// The danger card's deletion of the organisation with all its data, after
// the final question; a refusal is shown and the organisation stays open.
export function useDeleteOrganization() {
  const organization = useAppStore((s) => s.organization);
  const setOrganization = useAppStore((s) => s.setOrganization);
  const [deleting, setDeleting] = useState(false);

  const remove = async () => {
    if (!organization) return;
    if (!(await askYesNo(deleteQuestion(organization.name), { title: 'Hapus Organisasi', kind: 'warning' }))) return;
    setDeleting(true);
    try {
      await deleteOrganization(organization.id);
      setOrganization(null);
    } catch (error) {
      window.alert(`Gagal menghapus: ${error}`);
    } finally {
      setDeleting(false);
    }
  };

  return { deleting, remove };
}
