import { useState } from 'react';
import { useAppStore } from '../../store/appStore';
import { useReloadOnPull } from '../../store/reloadOnPull';
import type { Product, ProductMutation } from '../../services/products';
import { useProducts } from './useProducts';
import { useProductImport } from './ProductImport';
import ProductList from './ProductList';
import ProductForm, { useProductForm } from './ProductForm';
import ProductDetail from './ProductDetail';
import StockCount, { useStockCount } from './StockCount';

type View =
  | { kind: 'list' }
  | { kind: 'form' }
  | { kind: 'detail'; product: Product; movements: ProductMutation[] }
  | { kind: 'count' };

const LIST: View = { kind: 'list' };

export default function ProductsScreen() {
  const organization = useAppStore((s) => s.organization);
  const [view, setView] = useState<View>(LIST);

  const catalogue = useProducts(organization);
  const imports = useProductImport(organization, catalogue.load);
  const form = useProductForm(organization, async () => {
    setView(LIST);
    await catalogue.load();
  });
  const count = useStockCount(organization, catalogue.load);

  const openCreate = () => {
    form.clear();
    setView({ kind: 'form' });
  };

  const openEdit = (product: Product) => {
    form.edit(product);
    setView({ kind: 'form' });
  };

  // The list stays on screen when the history cannot be read.
  const openDetail = async (product: Product) => {
    const movements = await catalogue.movementsOf(product);
    if (movements) setView({ kind: 'detail', product, movements });
  };

  const openCount = () => {
    count.start(catalogue.products);
    setView({ kind: 'count' });
  };

  const backToList = () => setView(LIST);

  // A pull reads the shown product's history again (the catalogue reads its
  // figures); a history that no longer reads keeps what it showed.
  useReloadOnPull(() => {
    if (view.kind !== 'detail') return;
    const { product } = view;
    void catalogue.movementsOf(product).then((movements) => {
      if (movements) setView((current) => (current.kind === 'detail' && current.product.id === product.id ? { ...current, movements } : current));
    });
  });

  switch (view.kind) {
    case 'form':
      return (
        <ProductForm
          form={form}
          onCancel={() => {
            form.clear();
            backToList();
          }}
        />
      );
    case 'detail':
      return (
        <ProductDetail
          product={catalogue.products.find((product) => product.id === view.product.id) ?? view.product}
          movements={view.movements}
          onBack={backToList}
        />
      );
    case 'count':
      return <StockCount count={count} onBack={backToList} />;
    case 'list':
      return (
        <ProductList
          catalogue={catalogue}
          imports={imports}
          onCreate={openCreate}
          onCount={openCount}
          onShow={(product) => void openDetail(product)}
          onEdit={openEdit}
        />
      );
  }
}
