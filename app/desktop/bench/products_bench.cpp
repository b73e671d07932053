// Inventory commands on the shared large book: a catalogue of 10,000
// products, a stock count of 1,000 of them, an import of 10,000 lines and the
// movement history of one product sold and bought on 20,000 document lines.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "large_book.h"

namespace {

using namespace bukira;
using command::Json;

// These sizes pass through bench::scaled, so code below must not rely on the literal figures. The
// stock count indexes the product ids from 0 up to kCounted, so kCounted must not exceed
// kProducts.
const int kProducts = bench::scaled(10000);
const int kCounted = bench::scaled(1000);
const int kImportLines = bench::scaled(10000);
const int kDocumentLines = bench::scaled(10000);  // of each kind

// Throws on failure, so a broken setup statement stops the run instead of leaving a half-filled
// book to be measured. The string may hold several statements, and the caller must already hold
// the database lock.
void exec(db::Db& db, const std::string& sql) {
  if (auto done = db.conn().execute_batch(sql); !done) throw std::runtime_error(done.error().message);
}

// Built once, on the first call of shared(), and then used by all benchmarks here. Each of them
// calls shared() before its timing loop, so the slow construction is never measured.
struct Catalogue {
  bench::LargeBook& book = bench::LargeBook::shared();
  // In order of creation: ids[i] belongs to the product with SKU-i.
  std::vector<std::string> ids;
  std::string traded;  // the product on the invoice and bill lines
  // An organization of its own, so the imported products can be deleted by organization without
  // touching the catalogue.
  std::string import_org = "bench-import-org";

  static Catalogue& shared() {
    static Catalogue catalogue;
    return catalogue;
  }

 private:
  Catalogue() {
    for (int i = 0; i < kProducts; ++i) {
      // Multiplying by the prime 7919 scatters the names: with 10,000 products, i = 1 gives 7919
      // and i = 2 gives 5838, with no name repeated. Creation order therefore differs from name
      // order. Starting stock runs from 0 to 10, and the first product starts with none.
      const Json input = {{"organization_id", book.org()},
                          {"name", "Produk " + std::to_string((i * 7919) % kProducts)},
                          {"sku", "SKU-" + std::to_string(i)},
                          {"category", i % 3 == 0 ? "Pakaian" : "Sepatu"},
                          {"unit", "pcs"},
                          {"initial_cost", 1000 + i % 500},
                          {"selling_price", 2000 + i % 700},
                          {"initial_quantity", i % 11}};
      ids.push_back(command::parse_json(book.call("create_product", {{"input", input}}))["id"].get<std::string>());
    }
    traded = ids.front();
    const std::string contact = book.contact();

    auto db = book.state().db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    // One transaction covers the organization and all documents, so an exception before the commit
    // leaves none of them behind.
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    exec(*db, "INSERT INTO organizations (id, name, business_type, created_at, updated_at) VALUES ('" + import_org +
                  "', 'Impor', 'dagang', 'x', 'x')");
    // The book's invoice and bill entries (every fourth entry, from 2 and from
    // 3) get their documents, each with one line of the traded product.
    for (int n = 0; n < kDocumentLines; ++n) {
      // n = 0 gives 2 and 3, n = 1 gives 6 and 7, so invoice and bill numbers never meet.
      const std::string inv = std::to_string(4 * n + 2);
      const std::string bill = std::to_string(4 * n + 3);
      // Each header goes in before the line that refers to it, and the amounts agree with quantity
      // times price: 2 * 100 = 200 and 3 * 90 = 270.
      exec(*db, "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, "
                "created_at, updated_at) VALUES ('inv-" + inv + "', '" + book.org() + "', 'INV-" + inv +
                    "', '" + contact + "', '2024-01-01', '2024-01-31', 'x', 'x');"
                    "INSERT INTO invoice_lines (id, invoice_id, product_id, description, quantity, unit_price, "
                    "amount) VALUES ('il-" + inv + "', 'inv-" + inv + "', '" + traded + "', 'x', 2, 100, 200);"
                    "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, category, "
                    "created_at, updated_at) VALUES ('bill-" + bill + "', '" + book.org() + "', 'B-" + bill +
                    "', '" + contact + "', '2024-01-01', '2024-01-31', 'inventory', 'x', 'x');"
                    "INSERT INTO bill_lines (id, bill_id, product_id, description, quantity, unit_price, amount) "
                    "VALUES ('bl-" + bill + "', 'bill-" + bill + "', '" + traded + "', 'x', 3, 90, 270)");
    }
    if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().message);
  }
};

void BM_ListProducts(benchmark::State& state) {
  auto& c = Catalogue::shared();
  const Json args = {{"organizationId", c.book.org()}};
  for (auto _ : state) benchmark::DoNotOptimize(c.book.call("list_products", args));
}
BENCHMARK(BM_ListProducts)->Unit(benchmark::kMillisecond);

void BM_GetProductSummary(benchmark::State& state) {
  auto& c = Catalogue::shared();
  const Json args = {{"organizationId", c.book.org()}};
  for (auto _ : state) benchmark::DoNotOptimize(c.book.call("get_product_summary", args));
}
BENCHMARK(BM_GetProductSummary)->Unit(benchmark::kMillisecond);

// Every round moves all 1,000 counts, so every round updates each product and posts.
void BM_StockOpname(benchmark::State& state) {
  auto& c = Catalogue::shared();
  std::vector<Json> args;
  // The two sets of counts differ by one for each product: product 7 is counted as 22 in one and
  // 23 in the other. Both are built ahead of the loop, so only the command is timed.
  for (int round = 0; round < 2; ++round) {
    Json items = Json::array();
    for (int i = 0; i < kCounted; ++i) {
      items.push_back({{"product_id", c.ids[static_cast<size_t>(i)]}, {"physical_count", 20 + round + i % 5}});
    }
    args.push_back({{"input", {{"organization_id", c.book.org()}, {"items", items}}}});
  }
  size_t round = 0;
  for (auto _ : state) benchmark::DoNotOptimize(c.book.call("stock_opname", args[round++ % 2]));
}
BENCHMARK(BM_StockOpname)->Unit(benchmark::kMillisecond);

void BM_ImportProductsCsv(benchmark::State& state) {
  auto& c = Catalogue::shared();
  std::string csv = "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\n";
  for (int i = 0; i < kImportLines; ++i) {
    // The dots group thousands in the prices; with no commas inside a field, each line splits into
    // the seven columns of the header without quoting.
    csv += "Barang Impor " + std::to_string(i) + ",IMP-" + std::to_string(i) + ",Pakaian,pcs,1.250.000,1.500.000,12\n";
  }
  const Json args = {{"input", {{"organization_id", c.import_org}, {"csv_content", csv}}}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(c.book.call("import_products_csv", args));
    // The clean-up is not timed. Without it, the next round would import SKUs that are already
    // stored.
    state.PauseTiming();
    {
      // The inner scope releases the lock before timing resumes and the next import starts.
      auto db = c.book.state().db->lock();
      exec(*db, "DELETE FROM products WHERE organization_id = '" + c.import_org + "'");
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportProductsCsv)->Unit(benchmark::kMillisecond);

void BM_GetProductMutations(benchmark::State& state) {
  auto& c = Catalogue::shared();
  const Json args = {{"productId", c.traded}};
  for (auto _ : state) benchmark::DoNotOptimize(c.book.call("get_product_mutations", args));
}
BENCHMARK(BM_GetProductMutations)->Unit(benchmark::kMillisecond);

}  // namespace
