#include "commands/inventory/products.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "commands/books/audit.h"
#include "commands/inventory/product_csv.h"
#include "core/money.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "db/deleted_rows.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

constexpr const char* kProductNotFound = "Produk tidak ditemukan";
constexpr const char* kInventoryAccountMissing = "Akun Persediaan (1-4000) tidak ditemukan";

// Counts within a thousandth of a unit of the books are taken as agreeing.
constexpr double kQuantityTolerance = 0.001;

constexpr const char* kProductColumns =
    "SELECT id, organization_id, name, sku, category, unit, average_cost, selling_price, quantity_on_hand, "
    "is_active FROM products";

Result<Product> read_product(const db::Statement& stmt) {
  Product p;
  BUKIRA_TRY_ASSIGN(p.id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(p.organization_id, stmt.text(1));
  BUKIRA_TRY_ASSIGN(p.name, stmt.text(2));
  BUKIRA_TRY_ASSIGN(p.sku, stmt.optional_text(3));
  BUKIRA_TRY_ASSIGN(p.category, stmt.optional_text(4));
  BUKIRA_TRY_ASSIGN(p.unit, stmt.text(5));
  BUKIRA_TRY_ASSIGN(p.average_cost, stmt.real(6));
  // A price that is not a number (an old or synchronised row) shows as none.
  auto price = stmt.real(7);
  p.selling_price = price ? *price : 0;
  BUKIRA_TRY_ASSIGN(p.quantity_on_hand, stmt.real(8));
  BUKIRA_TRY_ASSIGN(int64_t active, stmt.integer(9));
  p.is_active = active != 0;
  return p;
}

constexpr const char* kInsertProduct =
    "INSERT INTO products (id, organization_id, name, sku, category, unit, average_cost, selling_price, "
    "quantity_on_hand, is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10, ?11)";

}  // namespace

Result<Product> create_product(db::DbState& state, CreateProductInput input) {
  BUKIRA_TRY_ASSIGN(input.initial_cost, check_amount(input.initial_cost));
  BUKIRA_TRY_ASSIGN(const double selling_price, check_amount(input.selling_price.value_or(0)));
  BUKIRA_TRY_ASSIGN(input.initial_quantity, check_quantity(input.initial_quantity));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  const std::string id = new_uuid();
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(db.conn()));
  BUKIRA_TRY(db.conn().execute(kInsertProduct, id, input.organization_id, input.name, input.sku, input.category,
                               input.unit, input.initial_cost, selling_price, input.initial_quantity, now, now));
  BUKIRA_TRY(inventory::record_opening(db, input.organization_id, id, input.initial_quantity, input.initial_cost,
                                       inventory::StockKind::opening, now));
  write_audit_log(db, input.organization_id, "create", "product", id, "Produk: " + input.name);
  BUKIRA_TRY(tx.commit());
  return Product{id,
                 std::move(input.organization_id),
                 std::move(input.name),
                 std::move(input.sku),
                 std::move(input.category),
                 std::move(input.unit),
                 input.initial_cost,
                 selling_price,
                 input.initial_quantity,
                 true};
}

Result<std::vector<Product>> list_products(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt,
                    db.conn().query(std::string(kProductColumns) +
                                        " WHERE organization_id = ?1 AND is_active = 1 ORDER BY name",
                                    organization_id));
  return db::collect_rows<Product>(stmt, read_product);
}

Result<command::Nothing> update_product(db::DbState& state, UpdateProductInput input) {
  BUKIRA_TRY_ASSIGN(const double selling_price, check_amount(input.selling_price.value_or(0)));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY(db.conn().execute(
      "UPDATE products SET name = ?1, sku = ?2, category = ?3, unit = ?4, selling_price = ?5, updated_at = ?6 "
      "WHERE id = ?7",
      input.name, input.sku, input.category, input.unit, selling_price, db.timestamp(), input.id));
  return command::Nothing{};
}

Result<command::Nothing> delete_product(db::DbState& state, std::string product_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Who removed it is kept while another installation may sell it unaware:
  // its owner is told when such a sale arrives (commands/sync).
  BUKIRA_TRY(db::keep_deleted_row(conn, db::DeletedKind::product, product_id, db::DeletedBy::this_installation, now));
  BUKIRA_TRY(conn.execute("UPDATE products SET is_active = 0, updated_at = ?1 WHERE id = ?2", now, product_id));
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

Result<ProductSummary> get_product_summary(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // The four figures in one pass over the active products; a query that
  // fails gives zeros.
  ProductSummary s;
  auto stmt = db.conn().query(
      "SELECT COUNT(*), COALESCE(SUM(quantity_on_hand <= 0), 0), "
      "COALESCE(SUM(quantity_on_hand > 0 AND quantity_on_hand < 5), 0), "
      "COALESCE(SUM(stock_value), 0) FROM products WHERE organization_id = ?1 AND is_active = 1",
      organization_id);
  if (!stmt || !stmt->first_row()) return s;
  s.total_products = stmt->integer_or_zero(0);
  s.out_of_stock = stmt->integer_or_zero(1);
  s.low_stock = stmt->integer_or_zero(2);
  s.total_inventory_value = stmt->real_or_zero(3);
  return s;
}

Result<Product> record_product_purchase(db::DbState& state, std::string product_id, double quantity,
                                        double cost_per_unit) {
  BUKIRA_TRY_ASSIGN(quantity, check_quantity(quantity));
  BUKIRA_TRY_ASSIGN(cost_per_unit, check_amount(cost_per_unit));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // The stock is read inside the write transaction: another window buying or
  // selling the same product waits, and its change is counted, not overwritten.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  auto read = [&]() -> Result<Product> {
    auto stmt = conn.query(std::string(kProductColumns) + " WHERE id = ?1", product_id);
    if (!stmt) return Error{kProductNotFound};
    auto row = stmt->step();
    if (!row || !*row) return Error{kProductNotFound};
    auto product = read_product(*stmt);
    if (!product) return Error{kProductNotFound};
    return product;
  };
  BUKIRA_TRY_ASSIGN(const Product before, read());
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(const auto place, inventory::place_movement(db, product_id, now));
  BUKIRA_TRY(
      inventory::append_movement(db, {inventory::new_movement_ids(1)[0], before.organization_id, product_id, quantity,
                                      cost_per_unit, true, inventory::StockKind::purchase, std::nullopt,
                                      place.created_at}));
  BUKIRA_TRY(conn.execute("UPDATE products SET updated_at = ?1 WHERE id = ?2", now, product_id));
  BUKIRA_TRY_ASSIGN(Product product, read());
  BUKIRA_TRY(tx.commit());
  return product;
}

Result<double> record_product_sale(db::DbState& state, std::string product_id, double quantity) {
  BUKIRA_TRY_ASSIGN(quantity, check_quantity(quantity));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  std::string organization_id;
  {
    auto stmt = conn.query("SELECT organization_id, quantity_on_hand, average_cost FROM products WHERE id = ?1",
                           product_id);
    if (!stmt) return Error{kProductNotFound};
    auto row = stmt->step();
    if (!row || !*row) return Error{kProductNotFound};
    auto org = stmt->text(0);
    auto q = stmt->real(1);
    auto c = stmt->real(2);
    if (!org || !q || !c) return Error{kProductNotFound};
    organization_id = std::move(*org);
  }
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(const auto place, inventory::place_movement(db, product_id, now));
  inventory::StockFigures stock = place.before;
  const double cost = -inventory::take_step(stock, {-quantity, std::nullopt});
  BUKIRA_TRY(inventory::append_movement(db, {inventory::new_movement_ids(1)[0], organization_id, product_id, -quantity,
                                             place.before.average_cost, false, inventory::StockKind::sale,
                                             std::nullopt, place.created_at}));
  BUKIRA_TRY(conn.execute("UPDATE products SET updated_at = ?1 WHERE id = ?2", now, product_id));
  BUKIRA_TRY(tx.commit());
  return cost;
}

Result<std::vector<ProductMutation>> get_product_mutations(db::DbState& state, std::string product_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  constexpr int64_t kNewest = 50;
  std::vector<ProductMutation> rows;
  // Each kind gives its 50 newest lines whose document exists, limited
  // before the merge. The document is looked up only for the lines that come
  // first: the lines are read newest first in ever longer runs of the same
  // order, until 50 with a document are found or no line is left.
  auto collect = [&](const std::string& lines_sql, const char* document_sql, double sign,
                     const char* source_type) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto document, conn.prepare(document_sql));
    for (int64_t limit = kNewest;; limit *= 8) {
      BUKIRA_TRY_ASSIGN(auto stmt, conn.query(lines_sql + " LIMIT ?2", product_id, limit));
      std::vector<ProductMutation> kept;
      int64_t read = 0;
      int64_t found = 0;
      bool stopped = false;
      while (found < kNewest) {
        auto row = stmt.step();
        if (!row || !*row) {
          stopped = !row;  // a failure while stepping ends the list with what was read
          break;
        }
        ++read;
        document.reset();
        document.bind_all(stmt.text_or_empty(3));
        if (auto exists = document.step(); !exists || !*exists) continue;
        ++found;
        auto date = stmt.text(0);
        auto description = stmt.text(1);
        auto quantity = stmt.real(2);
        if (!date || !description || !quantity) continue;  // an unreadable row is left out
        kept.push_back({std::move(date).value(), std::move(description).value(), sign * *quantity, source_type});
      }
      if (found == kNewest || read < limit || stopped) {
        for (auto& row : kept) rows.push_back(std::move(row));
        return {};
      }
    }
  };
  BUKIRA_TRY(collect("SELECT je.date, je.description, il.quantity, il.invoice_id FROM invoice_lines il "
                     "JOIN journal_entries je ON je.source_id = il.invoice_id AND je.source_type = 'invoice' "
                     "WHERE il.product_id = ?1 ORDER BY je.date DESC",
                     "SELECT 1 FROM invoices WHERE id = ?1", -1, "sale"));
  BUKIRA_TRY(collect("SELECT je.date, je.description, bl.quantity, bl.bill_id FROM bill_lines bl "
                     "JOIN journal_entries je ON je.source_id = bl.bill_id AND je.source_type = 'bill' "
                     "WHERE bl.product_id = ?1 ORDER BY je.date DESC",
                     "SELECT 1 FROM bills WHERE id = ?1", 1, "purchase"));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ProductMutation& a, const ProductMutation& b) { return a.date > b.date; });
  return rows;
}

Result<StockOpnameResult> stock_opname(db::DbState& state, StockOpnameInput input) {
  for (auto& item : input.items) {
    BUKIRA_TRY_ASSIGN(item.physical_count, check_quantity(item.physical_count));
  }
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));

  // The inventory account is read before anything is written; a missing
  // 1-4000 only matters once there is a difference to post.
  BUKIRA_TRY_ASSIGN(const auto inventory_account, db::find_account(conn, input.organization_id, chart::kInventory));

  // Another organisation's product is as unknown as a missing one, and so is
  // a row whose stock does not read.
  BUKIRA_TRY_ASSIGN(auto read, conn.prepare("SELECT quantity_on_hand, average_cost FROM products WHERE id = ?1 AND "
                                            "organization_id = ?2"));
  BUKIRA_TRY_ASSIGN(auto touch, conn.prepare("UPDATE products SET updated_at = ?1 WHERE id = ?2"));
  // Each count is a movement the count's entry books: the quantity found,
  // which the replay sets the stock to, and its difference from the stock as
  // it stands after every movement the book holds (an item of a product
  // counted before it in the same call compares with that count), which the
  // entry values. The movement's unit cost is the value the step moved per
  // unit, so that its quantity at that cost is, to the sen, what the entry
  // booked for it: a count to 0 takes all the value that stood, which after
  // a short sale may lie a sen from the shortfall at the average cost. Each
  // product is replayed once, after all the items.
  const std::string entry_id = new_uuid();
  const auto movement_ids = inventory::new_movement_ids(input.items.size());
  std::map<std::string, inventory::Placement> counted;
  uint64_t adjusted = 0;
  double total = 0;
  for (size_t i = 0; i < input.items.size(); ++i) {
    const auto& item = input.items[i];
    read.reset();
    read.bind_all(item.product_id, input.organization_id);
    auto row = read.step();
    const bool readable = row && *row && read.real(0) && read.real(1);
    read.reset();
    if (!readable) return Error{"Produk " + item.product_id + " tidak ditemukan"};
    auto place = counted.find(item.product_id);
    if (place == counted.end()) {
      BUKIRA_TRY_ASSIGN(auto placed, inventory::place_movement(db, item.product_id, now));
      place = counted.emplace(item.product_id, std::move(placed)).first;
    }
    inventory::StockFigures& stock = place->second.before;
    const double difference = item.physical_count - stock.quantity;
    if (std::abs(difference) <= kQuantityTolerance) continue;
    const double value = inventory::take_step(stock, {difference, std::nullopt});
    BUKIRA_TRY(inventory::store_movement(
        conn, {movement_ids[i], input.organization_id, item.product_id, difference, value / difference, false,
               inventory::StockKind::count, entry_id, place->second.created_at, item.physical_count}));
    touch.reset();
    touch.bind_all(now, item.product_id);
    BUKIRA_TRY(touch.run());
    ++adjusted;
    total = round_to_sen(total + value);
  }
  for (const auto& [product, place] : counted) BUKIRA_TRY(inventory::settle_product(db, product));

  StockOpnameResult result{adjusted, input.items.size() - adjusted, std::nullopt};
  if (adjusted == 0) {
    BUKIRA_TRY(tx.commit());
    return result;
  }
  if (!inventory_account) return Error{kInventoryAccountMissing};
  BUKIRA_TRY_ASSIGN(const std::string differences_account,
                    db::ensure_account(conn, input.organization_id, chart::kInventoryDifferences, "Selisih Persediaan",
                                       "expense", now));

  const std::string loss_text = "Selisih persediaan (stock opname)";
  ledger::NewEntry entry{input.organization_id, db.today(), "Stock Opname - Penyesuaian Persediaan",
                         "adjustment", std::nullopt, {}, entry_id};
  if (total < 0) {
    entry.lines = {{differences_account, -total, 0, loss_text},
                   {inventory_account->id, 0, -total, "Penyesuaian persediaan berkurang"}};
  } else {
    entry.lines = {{inventory_account->id, total, 0, "Penyesuaian persediaan bertambah"},
                   {differences_account, 0, total, loss_text}};
  }
  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, entry));
  BUKIRA_TRY(tx.commit());
  result.journal_entry_id = std::move(posted.id);
  return result;
}

Result<CsvImportResult> import_products_csv(db::DbState& state, ImportProductsInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto parsed, parse_product_csv(input.csv_content));
  auto& conn = db.conn();
  const std::string now = db.timestamp();
  CsvImportResult result;
  result.skipped = parsed.skipped;
  // One transaction for speed; a refused row fails only its own statement, so
  // the other lines still go in, as they would one by one.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY_ASSIGN(auto insert, conn.prepare(kInsertProduct));
  for (const auto& row : parsed.rows) {
    // A row the reader refused is reported like a row the table refuses.
    if (row.refused) {
      result.errors.push_back(line_failure(row.line, *row.refused));
      continue;
    }
    const std::string id = new_uuid();
    insert.reset();
    insert.bind_all(id, input.organization_id, row.name, row.sku, row.category, row.unit, row.purchase_price,
                    row.selling_price, row.opening_stock, now, now);
    if (auto done = insert.run(); done) {
      BUKIRA_TRY(inventory::record_opening(db, input.organization_id, id, row.opening_stock, row.purchase_price,
                                           inventory::StockKind::import, now));
      ++result.imported;
    } else {
      // A failure that ended the whole transaction (disk full, I/O) has
      // already undone the earlier lines: report it rather than a partial count.
      if (!conn.in_transaction()) return std::move(done).error();
      result.errors.push_back(line_failure(row.line, done.error().message));
    }
  }
  BUKIRA_TRY(tx.commit());
  return result;
}

}  // namespace bukira::commands
