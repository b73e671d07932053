// Products and stock.
import { accountCreated, accountsAddedBy } from './accounts';
import { invoke } from './bridge';
import type { CsvImportResult } from './contacts';
import { entryChangeOf } from './journalSync';
import type { RemoteEntity } from './organization';
import { queueSync, queueSyncAll, syncQueueActive, type Change } from './syncQueue';

export interface Product {
  id: string;
  organization_id: string;
  name: string;
  sku: string | null;
  category: string | null;
  unit: string;
  average_cost: number;
  selling_price: number;
  quantity_on_hand: number;
  is_active: boolean;
}

export interface CreateProductInput {
  organization_id: string;
  name: string;
  sku?: string | null;
  category?: string | null;
  unit: string;
  initial_cost: number;
  selling_price?: number | null;
  initial_quantity: number;
}

export interface UpdateProductInput {
  id: string;
  name: string;
  sku?: string | null;
  category?: string | null;
  unit: string;
  selling_price?: number | null;
}

export interface ImportProductsInput {
  organization_id: string;
  csv_content: string;
}

export interface ProductSummary {
  total_products: number;
  out_of_stock: number;
  low_stock: number;
  total_inventory_value: number;
}

export interface ProductMutation {
  date: string;
  description: string;
  quantity_change: number;
  source_type: string;
}

export interface StockOpnameItem {
  product_id: string;
  physical_count: number;
}

export interface StockOpnameInput {
  organization_id: string;
  items: StockOpnameItem[];
}

export interface StockOpnameResult {
  adjusted: number;
  unchanged: number;
  journal_entry_id: string | null;
}

// The product's record as it now stands, with the stock movements no entry
// booked (its opening), as a create; null when it cannot be read or nothing
// is queued. Never throws.
async function productChange(productId: string): Promise<Change | null> {
  if (!syncQueueActive()) return null;
  try {
    const record = await invoke<RemoteEntity | null>('get_product_sync_payload', { productId });
    if (record !== null) return { entityType: 'product', entityId: productId, action: 'create', data: record.data };
  } catch (error) {
    console.error('[Sync] Failed to build the product sync payload:', error);
  }
  return null;
}

// The new product is queued whole, with its opening stock, once it is stored.
export async function createProduct(input: CreateProductInput): Promise<Product> {
  const product = await invoke<Product>('create_product', { input });
  const change = await productChange(product.id);
  if (change !== null) queueSyncAll([change]);
  return product;
}

export function listProducts(organizationId: string): Promise<Product[]> {
  return invoke<Product[]>('list_products', { organizationId });
}

export function getProductSummary(organizationId: string): Promise<ProductSummary> {
  return invoke<ProductSummary>('get_product_summary', { organizationId });
}

export function getProductMutations(productId: string): Promise<ProductMutation[]> {
  return invoke<ProductMutation[]>('get_product_mutations', { productId });
}

type EditedField = 'name' | 'sku' | 'category' | 'unit' | 'selling_price';

// The fields an edit of `before` changes, as the edit stores them: an SKU or
// category left out is stored as none, a price left out as 0.
export function editedFields(before: Product, input: UpdateProductInput): Partial<Pick<Product, EditedField>> {
  const after: Pick<Product, EditedField> = {
    name: input.name,
    sku: input.sku ?? null,
    category: input.category ?? null,
    unit: input.unit,
    selling_price: input.selling_price ?? 0,
  };
  const changed: Partial<Pick<Product, EditedField>> = {};
  for (const key of Object.keys(after) as EditedField[]) {
    if (after[key] !== before[key]) Object.assign(changed, { [key]: after[key] });
  }
  return changed;
}

// Stores the edit of `before`, and queues only the fields it changed: the
// last edit of each field wins wherever the records arrive, and a write
// elsewhere that never touched a field (a sale) never takes it back.
export async function updateProduct(input: UpdateProductInput, before: Product): Promise<null> {
  await invoke<null>('update_product', { input });
  const changed = editedFields(before, input);
  if (Object.keys(changed).length > 0) queueSync('product', input.id, 'update', changed);
  return null;
}

// Removes (deactivates) the product, and queues the removal as the one field
// it changes: every installation then removes it too, and keeps it removed
// whatever it sold of it meanwhile.
export async function deleteProduct(productId: string): Promise<null> {
  await invoke<null>('delete_product', { productId });
  queueSync('product', productId, 'update', { is_active: 0 });
  return null;
}

// The account the count added and its adjusting entry, when it posted one,
// are queued for synchronisation, in one write, before the promise resolves.
// The entry's record carries what the count moved.
export async function stockOpname(input: StockOpnameInput): Promise<StockOpnameResult> {
  const organizationId = input.organization_id;
  const count = () => invoke<StockOpnameResult>('stock_opname', { input });
  if (!syncQueueActive()) return count();
  const { result, added } = await accountsAddedBy(organizationId, count);
  const changes: Change[] = (added ?? []).map(accountCreated);
  const entry = await entryChangeOf(result.journal_entry_id);
  if (entry !== null) changes.push(entry);
  queueSyncAll(changes);
  return result;
}

// The products the import added are queued for synchronisation, each with
// its opening stock, before the promise resolves.
export async function importProductsCsv(input: ImportProductsInput): Promise<CsvImportResult> {
  const importing = () => invoke<CsvImportResult>('import_products_csv', { input });
  if (!syncQueueActive()) return importing();
  const ids = async () => new Set((await listProducts(input.organization_id)).map((product) => product.id));
  let before: Set<string> | null = null;
  try {
    before = await ids();
  } catch (error) {
    console.error('[Sync] Failed to read the products:', error);
  }
  const result = await importing();
  if (before === null) return result;
  try {
    const changes: Change[] = [];
    for (const id of await ids()) {
      if (before.has(id)) continue;
      const change = await productChange(id);
      if (change !== null) changes.push(change);
    }
    queueSyncAll(changes);
  } catch (error) {
    console.error('[Sync] Failed to read the products:', error);
  }
  return result;
}
