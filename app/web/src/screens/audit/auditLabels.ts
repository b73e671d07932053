// How an audit row's action and record type are shown.

const ACTIONS: Record<string, { label: string; color: string }> = {
  create: { label: 'Buat', color: 'var(--color-secondary)' },
  update: { label: 'Ubah', color: 'var(--color-primary)' },
  delete: { label: 'Hapus', color: 'var(--color-danger)' },
  void: { label: 'Batal', color: 'var(--color-warning)' },
  payment: { label: 'Bayar', color: 'var(--color-secondary)' },
};

const ENTITY_TYPES: Record<string, string> = {
  journal: 'Jurnal',
  invoice: 'Faktur',
  bill: 'Tagihan',
  contact: 'Kontak',
  product: 'Produk',
  bank: 'Bank',
};

export function actionLabel(action: string): { label: string; color: string } {
  return Object.hasOwn(ACTIONS, action) ? ACTIONS[action] : { label: action, color: 'var(--color-neutral-500)' };
}

export function entityLabel(entityType: string): string {
  return Object.hasOwn(ENTITY_TYPES, entityType) ? ENTITY_TYPES[entityType] : entityType;
}
