// Products and stock.
import { accountCreated, accountsAddedBy } from './accounts';
import { invoke } from './bridge';
import type { CsvImportResult } from './contacts';
import { entryChangeOf } from './journalSync';
import { namedIn, productsMovedBy } from './stockSync';
import { queueSync, queueSyncAll, syncQueueActive, type Change } from './sync';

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

// The new product is queued whole for synchronisation once it is stored.
export async function createProduct(input: CreateProductInput): Promise<Product> {
  const product = await invoke<Product>('create_product', { input });
  queueSync('product', product.id, 'create', product);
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

export function updateProduct(input: UpdateProductInput): Promise<null> {
  return invoke<null>('update_product', { input });
}

export function deleteProduct(productId: string): Promise<null> {
  return invoke<null>('delete_product', { productId });
}

// The account the count added, its adjusting entry when it posted one, and
// the products it adjusted are queued for synchronisation, in one write,
// before the promise resolves.
export async function stockOpname(input: StockOpnameInput): Promise<StockOpnameResult> {
  const organizationId = input.organization_id;
  const count = () => invoke<StockOpnameResult>('stock_opname', { input });
  if (!syncQueueActive()) return count();
  const {
    result: { result, added },
    moved,
  } = await productsMovedBy(organizationId, namedIn(input.items), () => accountsAddedBy(organizationId, count));
  const changes: Change[] = (added ?? []).map(accountCreated);
  const entry = await entryChangeOf(result.journal_entry_id);
  if (entry !== null) changes.push(entry);
  queueSyncAll([...changes, ...moved]);
  return result;
}

// The products the import added are queued for synchronisation, with their
// opening stock and cost, before the promise resolves.
export async function importProductsCsv(input: ImportProductsInput): Promise<CsvImportResult> {
  const { result, moved } = await productsMovedBy(
    input.organization_id,
    () => true,
    () => invoke<CsvImportResult>('import_products_csv', { input }),
  );
  queueSyncAll(moved.filter((change) => change.action === 'create'));
  return result;
}
