import { useCallback, useEffect, useState } from 'react';
import type { Organization } from '../../services/organization';
import {
  deleteProduct,
  getProductMutations,
  getProductSummary,
  listProducts,
  type Product,
  type ProductMutation,
  type ProductSummary,
} from '../../services/products';
import { askYesNo } from '../../services/dialog';
import { failureText } from '../../components/failureText';
import { useReloadOnPull } from '../../store/reloadOnPull';
import { deleteQuestion, filterProducts } from './productRules';

// The catalogue the products screen shows: the products with their figures,
// the list's search and page, and the calls on one product. The search and
// page outlive the other views, so the list comes back as it was left.
export function useProducts(organization: Organization | null) {
  const [products, setProducts] = useState<Product[]>([]);
  const [summary, setSummary] = useState<ProductSummary | null>(null);
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(1);

  const load = useCallback(async () => {
    if (!organization) return;
    try {
      const [list, figures] = await Promise.all([listProducts(organization.id), getProductSummary(organization.id)]);
      setProducts(list);
      setSummary(figures);
    } catch (error) {
      // The screen keeps what it showed.
      console.error(error);
    }
  }, [organization]);

  useEffect(() => {
    void load();
  }, [load]);
  useReloadOnPull(() => void load());

  // A new search starts on the first page.
  const searchFor = (text: string) => {
    setSearch(text);
    setPage(1);
  };

  const remove = async (product: Product) => {
    try {
      if (!(await askYesNo(deleteQuestion(product.name), { title: 'Konfirmasi', kind: 'warning' }))) return;
      await deleteProduct(product.id);
    } catch (error) {
      window.alert(failureText(error));
      return;
    }
    await load();
  };

  // The product's stock movements, or null when they cannot be read.
  const movementsOf = async (product: Product): Promise<ProductMutation[] | null> => {
    try {
      return await getProductMutations(product.id);
    } catch (error) {
      console.error(error);
      return null;
    }
  };

  return { products, summary, filtered: filterProducts(products, search), search, searchFor, page, setPage, load, remove, movementsOf };
}

export type Catalogue = ReturnType<typeof useProducts>;
