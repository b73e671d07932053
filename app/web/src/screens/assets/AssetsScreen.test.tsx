import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import AssetsScreen from './AssetsScreen';
import type { FixedAssetSummary } from '../../services/assets';
import { dialogAnswering, installFakeBridge, refuse, type FakeBridge } from '../../test/bridgeFake';
import { frameScreenTests } from '../../test/screenTest';

let bridge: FakeBridge;

function summary(id: string, fields: Partial<FixedAssetSummary['asset']> = {}, figures: Partial<FixedAssetSummary> = {}): FixedAssetSummary {
  return {
    asset: {
      id,
      organization_id: 'org-1',
      name: `Aset ${id}`,
      asset_code: `AST-000${id}`,
      category: 'equipment',
      acquisition_date: '2025-01-15',
      acquisition_cost: 12000000,
      useful_life_months: 48,
      depreciation_method: 'straight_line',
      salvage_value: 2000000,
      status: 'active',
      asset_type: 'fixed',
      source_bill_id: null,
      notes: null,
      created_at: '2025-01-15T08:00:00+00:00',
      ...fields,
    },
    total_depreciation: 625000,
    book_value: 11375000,
    monthly_depreciation: 10000000 / 48,
    ...figures,
  };
}

const car = summary('1', { name: 'Mobil Operasional', asset_type: 'fixed' });
const oven = summary('2', { name: 'Oven Lama', status: 'fully_depreciated' }, { monthly_depreciation: 100000, book_value: 0 });
const rent = summary(
  '3',
  { name: 'Sewa Ruko', asset_type: 'prepaid', category: 'rent', salvage_value: 0, useful_life_months: 12 },
  { monthly_depreciation: 1000000, total_depreciation: 0, book_value: 12000000 },
);

// 01:00 on 1 April in Jakarta, still 31 March in UTC.
const { alert } = frameScreenTests({ now: new Date('2025-03-31T18:00:00Z'), zone: 'Asia/Jakarta' });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

const cardOf = (title: string) => screen.getByText(title).closest('.card') as HTMLElement;

describe('asset list', () => {
  it('splits fixed assets and prepaid rent and sums the monthly charge of active ones only', async () => {
    bridge = installFakeBridge({ list_fixed_assets: () => [car, oven, rent] });
    render(<AssetsScreen />);
    await screen.findByText('Mobil Operasional');

    const fixed = within(cardOf('Aset Tetap (Penyusutan)')).getAllByRole('row');
    expect(fixed).toHaveLength(3);
    expect(within(fixed[1]).getByText('Rp 208.333')).toBeInTheDocument();
    expect(within(fixed[1]).getByText('Aktif')).toBeInTheDocument();
    expect(within(fixed[2]).getByText('Selesai')).toBeInTheDocument();
    expect(within(cardOf('Sewa / Dibayar Dimuka (Amortisasi)')).getAllByRole('row')).toHaveLength(2);

    const figure = (label: string) => within(screen.getAllByText(label)[0].closest('.metric-card') as HTMLElement);
    expect(figure('Total Aset').getByText('3')).toBeInTheDocument();
    expect(figure('Nilai Perolehan').getByText('Rp 36.000.000')).toBeInTheDocument();
    expect(figure('Beban / Bulan').getByText('Rp 1.208.333')).toBeInTheDocument();
    expect(bridge.argsOf('list_fixed_assets')).toEqual([{ organizationId: 'org-1' }]);
  });

  it('offers the first asset when there is none, and no run', async () => {
    bridge = installFakeBridge({ list_fixed_assets: () => [] });
    render(<AssetsScreen />);
    expect(await screen.findByText('Belum ada aset')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Hitung Bulan Ini/ })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: /Tambah Aset Pertama/ }));
    expect(screen.queryByText('Belum ada aset')).toBeNull();
    expect(screen.getByText('Tambah Aset / Sewa')).toBeInTheDocument();
  });

  it("runs the months up to today's local date and shows the reply, or the failure", async () => {
    bridge = installFakeBridge({ list_fixed_assets: () => [car], run_depreciation: () => '2 jurnal penyusutan berhasil dibuat.', take_run_entries: () => ['je-1', 'je-2'] });
    render(<AssetsScreen />);
    fireEvent.click(await screen.findByRole('button', { name: /Hitung Bulan Ini/ }));
    expect(await screen.findByText('2 jurnal penyusutan berhasil dibuat.')).toBeInTheDocument();
    expect(bridge.argsOf('run_depreciation')).toEqual([{ organizationId: 'org-1', upToDate: '2025-04-01' }]);
    await waitFor(() => expect(bridge.argsOf('list_fixed_assets')).toHaveLength(2));

    bridge.on('run_depreciation', refuse('database is locked'));
    fireEvent.click(screen.getByRole('button', { name: /Hitung Bulan Ini/ }));
    expect(await screen.findByText('Gagal: database is locked')).toHaveStyle({ color: 'var(--color-danger)' });
  });
});

describe('asset form', () => {
  async function openForm() {
    bridge = installFakeBridge({ list_fixed_assets: () => [], create_fixed_asset: () => car.asset });
    render(<AssetsScreen />);
    fireEvent.click(await screen.findByRole('button', { name: /Tambah Aset Pertama/ }));
  }
  const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
  const saveButton = () => screen.getByRole('button', { name: 'Simpan Aset' });

  it('previews the month and sends a fixed asset', async () => {
    await openForm();
    type('Nama', '  Mobil Operasional ');
    fireEvent.change(screen.getByLabelText('Kategori'), { target: { value: 'vehicle' } });
    type('Nilai Perolehan (Rp)', '12.000.000');
    type('Nilai Residu (Rp)', '2000000');
    expect(screen.getByTestId('monthly-preview')).toHaveTextContent('Penyusutan per bulan: Rp 208.333');
    fireEvent.click(saveButton());
    await waitFor(() => expect(bridge.argsOf('create_fixed_asset')).toHaveLength(1));
    expect(bridge.argsOf('create_fixed_asset')[0]).toEqual({
      input: {
        organization_id: 'org-1',
        name: 'Mobil Operasional',
        category: 'vehicle',
        acquisition_date: '2025-04-01',
        acquisition_cost: 12000000,
        useful_life_months: 48,
        salvage_value: 2000000,
        asset_type: 'fixed',
      },
    });
    await waitFor(() => expect(screen.queryByText('Tambah Aset / Sewa')).toBeNull());
  });

  it('sends prepaid rent with category rent and no salvage value', async () => {
    await openForm();
    type('Nilai Residu (Rp)', '2000000');
    fireEvent.click(screen.getByLabelText(/Sewa \/ Dibayar Dimuka/));
    expect(screen.queryByLabelText('Kategori')).toBeNull();
    expect(screen.getByLabelText('Nama')).toHaveAttribute('placeholder', 'mis. Sewa Ruko Jl. Mawar');
    type('Nama', 'Sewa Ruko');
    type('Nilai Perolehan (Rp)', '12000000');
    expect(screen.getByTestId('monthly-preview')).toHaveTextContent('Amortisasi per bulan: Rp 250.000');
    fireEvent.click(saveButton());
    await waitFor(() => expect(bridge.argsOf('create_fixed_asset')).toHaveLength(1));
    expect(bridge.argsOf('create_fixed_asset')[0].input).toMatchObject({ category: 'rent', salvage_value: 0, asset_type: 'prepaid' });
  });

  it('keeps saving disabled without a name, a cost or a life, and on an unreadable amount', async () => {
    await openForm();
    type('Nama', 'Mobil');
    expect(saveButton()).toBeDisabled();
    type('Nilai Perolehan (Rp)', '12.000,505');
    expect(screen.getByText('Paling banyak dua angka di belakang koma.')).toBeInTheDocument();
    expect(saveButton()).toBeDisabled();
    type('Nilai Perolehan (Rp)', '12000000');
    expect(saveButton()).toBeEnabled();
    type('Masa Manfaat (bulan)', '');
    expect(screen.getByLabelText('Masa Manfaat (bulan)')).toHaveValue('');
    expect(screen.getByTestId('monthly-preview')).toHaveTextContent('Rp 0');
    expect(saveButton()).toBeDisabled();
    type('Masa Manfaat (bulan)', '48');
    expect(saveButton()).toBeEnabled();

    // A salvage text that does not read says only that, not how its last amount compares with the cost.
    type('Nilai Residu (Rp)', '20.000.000');
    expect(screen.getByText('Nilai residu melebihi nilai perolehan.')).toBeInTheDocument();
    type('Nilai Residu (Rp)', '20.000.000,005');
    expect(screen.getByRole('alert')).toHaveTextContent('Paling banyak dua angka di belakang koma.');
    expect(screen.queryByText('Nilai residu melebihi nilai perolehan.')).toBeNull();
    expect(saveButton()).toBeDisabled();
  });

  it('refuses a salvage value above the cost under its field, previews no negative month and keeps saving disabled', async () => {
    await openForm();
    type('Nama', 'Mesin Jahit');
    type('Nilai Perolehan (Rp)', '12.000.000');
    type('Nilai Residu (Rp)', '20.000.000');
    expect(screen.getByText('Nilai residu melebihi nilai perolehan.')).toBeInTheDocument();
    expect(screen.getByTestId('monthly-preview')).toHaveTextContent('Penyusutan per bulan: Rp 0');
    expect(saveButton()).toBeDisabled();

    // Prepaid rent keeps no salvage value: the same amounts save.
    fireEvent.click(screen.getByLabelText(/Sewa \/ Dibayar Dimuka/));
    expect(screen.queryByText('Nilai residu melebihi nilai perolehan.')).toBeNull();
    expect(saveButton()).toBeEnabled();
    fireEvent.click(screen.getByLabelText(/Aset Tetap/));

    type('Nilai Residu (Rp)', '2.000.000');
    expect(screen.queryByText('Nilai residu melebihi nilai perolehan.')).toBeNull();
    expect(screen.getByTestId('monthly-preview')).toHaveTextContent('Penyusutan per bulan: Rp 208.333');
    fireEvent.click(saveButton());
    await waitFor(() => expect(bridge.argsOf('create_fixed_asset')).toHaveLength(1));
    expect(bridge.argsOf('create_fixed_asset')[0].input).toMatchObject({ acquisition_cost: 12000000, salvage_value: 2000000 });
  });

  it('shows the refusal of a save and keeps the form as typed', async () => {
    await openForm();
    bridge.on('create_fixed_asset', refuse('database is locked'));
    type('Nama', 'Mobil');
    type('Nilai Perolehan (Rp)', '1000');
    type('Masa Manfaat (bulan)', '36');
    fireEvent.click(saveButton());
    await waitFor(() => expect(alert()).toHaveBeenCalledWith('Gagal menyimpan aset: database is locked'));
    expect(bridge.argsOf('create_fixed_asset')[0].input).toMatchObject({ useful_life_months: 36 });
    expect(screen.getByText('Tambah Aset / Sewa')).toBeInTheDocument();
    expect(screen.getByLabelText('Masa Manfaat (bulan)')).toHaveValue('36');
  });

  // An asset registered from a bill takes the bill's total as its cost, fraction and all.
  it('edits an asset whose recorded cost and salvage value carry a fraction, sending the salvage value as recorded', async () => {
    const fromBill = summary('4', { name: 'Etalase Kaca', acquisition_cost: 1234567.5, salvage_value: 100000.25 });
    bridge = installFakeBridge({ list_fixed_assets: () => [fromBill], update_fixed_asset: () => null });
    render(<AssetsScreen />);
    fireEvent.click(within((await screen.findByText('Etalase Kaca')).closest('tr')!).getByRole('button', { name: 'Edit' }));
    expect(screen.getByLabelText('Nilai Perolehan (Rp) (tetap)')).toHaveValue('1.234.567,5');
    expect(screen.getByLabelText('Nilai Residu (Rp)')).toHaveValue('100.000,25');
    expect(screen.queryByRole('alert')).toBeNull();
    type('Masa Manfaat (bulan)', '60');
    fireEvent.click(screen.getByRole('button', { name: 'Perbarui Aset' }));
    await waitFor(() => expect(bridge.argsOf('update_fixed_asset')).toHaveLength(1));
    expect(bridge.argsOf('update_fixed_asset')[0].input).toMatchObject({ useful_life_months: 60, salvage_value: 100000.25 });
  });

  it('edits prepaid rent without kind, date, cost, category or salvage, and clears the notes', async () => {
    bridge = installFakeBridge({ list_fixed_assets: () => [rent], update_fixed_asset: () => null });
    render(<AssetsScreen />);
    const row = (await screen.findByText('Sewa Ruko')).closest('tr')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Edit' }));
    expect(screen.getByText('Edit Aset / Sewa')).toBeInTheDocument();
    expect(screen.getByLabelText(/Sewa \/ Dibayar Dimuka/)).toBeChecked();
    expect(screen.getByLabelText(/Aset Tetap \(disusutkan\)/)).toBeDisabled();
    expect(screen.getByLabelText('Tanggal Perolehan (tetap)')).toBeDisabled();
    expect(screen.getByLabelText('Nilai Perolehan (Rp) (tetap)')).toBeDisabled();
    expect(screen.queryByLabelText('Kategori')).toBeNull();
    expect(screen.queryByLabelText('Nilai Residu (Rp)')).toBeNull();
    type('Masa Manfaat (bulan)', '24');
    fireEvent.click(screen.getByRole('button', { name: 'Perbarui Aset' }));
    await waitFor(() => expect(bridge.argsOf('update_fixed_asset')).toHaveLength(1));
    expect(bridge.argsOf('update_fixed_asset')[0]).toEqual({
      input: { id: '3', name: 'Sewa Ruko', category: 'rent', useful_life_months: 24, salvage_value: 0, notes: null },
    });
  });
});

describe('asset detail', () => {
  it('shows the schedule with deferred months and deletes after the question', async () => {
    const questions: Record<string, unknown>[] = [];
    bridge = installFakeBridge({
      list_fixed_assets: () => [car],
      list_asset_depreciation: () => [
        { period_date: '2025-01-28', amount: 208333.33, posted: true },
        { period_date: '2025-02-28', amount: 0, posted: false },
      ],
      'plugin:dialog|message': dialogAnswering(true, questions),
      delete_fixed_asset: () => null,
    });
    render(<AssetsScreen />);
    fireEvent.click(await screen.findByText('Mobil Operasional'));
    const detail = screen.getByTestId('asset-detail');
    expect(within(detail).getByText('AST-0001 · Aset Tetap (penyusutan) · Perolehan 2025-01-15')).toBeInTheDocument();
    expect(within(detail).getByText('48 bln')).toBeInTheDocument();
    expect(within(detail).getByText('Jadwal Penyusutan')).toBeInTheDocument();
    expect(await within(detail).findByText('Ditangguhkan (periode ditutup)')).toBeInTheDocument();
    expect(within(detail).getByText('Diposting')).toBeInTheDocument();
    expect(bridge.argsOf('list_asset_depreciation')).toEqual([{ assetId: '1' }]);

    fireEvent.click(within(detail).getByRole('button', { name: /Hapus/ }));
    await waitFor(() => expect(bridge.argsOf('delete_fixed_asset')).toEqual([{ assetId: '1' }]));
    expect(questions[0]).toMatchObject({ title: 'Hapus Aset', kind: 'warning' });
    expect(questions[0].message).toMatch(/^Hapus "Mobil Operasional"\?\n\nSemua jurnal/);
    await waitFor(() => expect(screen.queryByTestId('asset-detail')).toBeNull());
  });

  it('reads an unloadable schedule as empty and reports a refused deletion', async () => {
    bridge = installFakeBridge({
      list_fixed_assets: () => [car],
      list_asset_depreciation: refuse('database is locked'),
      'plugin:dialog|message': dialogAnswering(true),
      delete_fixed_asset: refuse('Aset ini memiliki jurnal penyusutan pada periode yang sudah ditutup.'),
    });
    render(<AssetsScreen />);
    const row = (await screen.findByText('Mobil Operasional')).closest('tr')!;
    fireEvent.click(within(row).getByRole('button', { name: 'Detail & jadwal' }));
    expect(await screen.findByText(/Belum ada jadwal tercatat\. Klik "Hitung Bulan Ini" untuk membuat/)).toBeInTheDocument();
    fireEvent.click(within(row).getByRole('button', { name: 'Hapus' }));
    await waitFor(() =>
      expect(alert()).toHaveBeenCalledWith('Gagal menghapus: Aset ini memiliki jurnal penyusutan pada periode yang sudah ditutup.'),
    );
    expect(screen.getByTestId('asset-detail')).toBeInTheDocument();
  });
});
