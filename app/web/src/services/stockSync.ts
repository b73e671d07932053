// Products whose stock or average cost a write moved (a sale, an inventory
// bill, a stock count, an import), queued as they are stored after it, so
// that the other installations show the same stock and cost instead of
// counting the document's goods again. A product's record replaces the row
// whole where it is applied: of two writes on two installations between
// cycles, the later record wins.
import { invoke } from './bridge';
import type { Product } from './products';
import { syncQueueActive, type Change } from './sync';

function listProducts(organizationId: string): Promise<Product[]> {
  return invoke<Product[]>('list_products', { organizationId });
}

function movedFrom(before: Product | undefined, after: Product): boolean {
  return before === undefined || before.quantity_on_hand !== after.quantity_on_hand || before.average_cost !== after.average_cost;
}

// Runs a write and resolves with its result and a change for each product it
// moved: a product whose stock or average cost differs after it, or one it
// added. Only the products `named` accepts are looked at (what a document's
// lines or a count's items name), so that a pull applied meanwhile is not
// sent back. No changes while nothing is queued, or when the products cannot
// be read before or after the write (reported on the console). Rejects as
// the write does.
export async function productsMovedBy<T>(
  organizationId: string,
  named: (productId: string) => boolean,
  write: () => Promise<T>,
): Promise<{ result: T; moved: Change[] }> {
  if (!syncQueueActive()) return { result: await write(), moved: [] };
  let before: Map<string, Product> | null = null;
  try {
    before = new Map((await listProducts(organizationId)).map((product) => [product.id, product]));
  } catch (error) {
    console.error('[Sync] Failed to read the products:', error);
  }
  const result = await write();
  if (before === null) return { result, moved: [] };
  try {
    const known = before;
    const moved = (await listProducts(organizationId))
      .filter((product) => named(product.id) && movedFrom(known.get(product.id), product))
      .map((product): Change => ({
        entityType: 'product',
        entityId: product.id,
        action: known.has(product.id) ? 'update' : 'create',
        data: product,
      }));
    return { result, moved };
  } catch (error) {
    console.error('[Sync] Failed to read the products:', error);
    return { result, moved: [] };
  }
}

// The products a set of lines or items names.
export function namedIn(items: readonly { product_id?: string | null }[]): (productId: string) => boolean {
  const ids = new Set(items.map((item) => item.product_id).filter((id): id is string => typeof id === 'string'));
  return (productId) => ids.has(productId);
}
