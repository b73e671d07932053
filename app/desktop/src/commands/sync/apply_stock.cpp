// Pulled products and stock movements: a movement travels with the record of
// what booked it (an entry, or its product for an opening) and is stored
// once; a product's quantity and cost are never written from its record over
// a stored product, only ever from its movements.
#include <map>
#include <utility>

#include "commands/inventory/stock_movements.h"
#include "commands/sync/apply_internal.h"
#include "db/stock_openings.h"

namespace bukira::commands::remote_apply {

namespace {

// The record's creation time as given, else none.
std::string created_given(const Json& data) {
  if (!data.is_object()) return {};
  auto it = data.find("created_at");
  return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Result<Applier::Carried> Applier::carried_movements(const Json& data, const std::string& org,
                                                    const std::optional<std::string>& product) {
  auto read = pulled::read_movements(data);
  if (!read) return Carried{std::move(read).error().message, std::nullopt};
  if (!*read) return Carried{};
  for (const auto& m : **read) {
    if (product && m.product_id != *product) {
      return Carried{"salah satu pergerakan stoknya milik produk lain", std::nullopt};
    }
    BUKIRA_TRY_ASSIGN(auto owner, owner_of("products", m.product_id));
    if (owner && *owner != org) return Carried{kOtherOrganization, std::nullopt};
  }
  return Carried{std::nullopt, std::move(*read)};
}

void Applier::settle_stock(const std::string& product_id) {
  settle_later_.insert(product_id);
}

Result<void> Applier::store_movements(const std::string& org, const std::optional<std::string>& entry,
                                      const std::vector<pulled::Movement>& movements, const std::string& created_at) {
  const std::string fallback = created_at.empty() ? db_.timestamp() : created_at;
  for (const auto& m : movements) {
    const inventory::StockMovement movement{m.id,
                                            org,
                                            m.product_id,
                                            m.quantity,
                                            m.unit_cost,
                                            m.enters_average != 0,
                                            m.kind,
                                            entry,
                                            m.created_at.empty() ? fallback : m.created_at,
                                            m.counted,
                                            m.reverses};
    BUKIRA_TRY_ASSIGN(const bool stored, inventory::store_movement(conn_, movement));
    if (stored) settle_stock(m.product_id);
  }
  return {};
}

Result<Applier::Outcome> Applier::upsert_entry_with_stock(const std::string& id, const Json& d,
                                                          const std::optional<int64_t>& claimed) {
  const std::string org = organization_of(d).value_or("");
  BUKIRA_TRY_ASSIGN(auto carried, carried_movements(d, org, std::nullopt));
  if (carried.refusal) return refused(std::move(*carried.refusal));
  BUKIRA_TRY_ASSIGN(auto outcome, upsert_entry(id, d, claimed));
  if (outcome.refusal || !carried.movements) return outcome;
  BUKIRA_TRY(store_movements(org, id, *carried.movements, created_given(d)));
  return outcome;
}

Result<Applier::Outcome> Applier::upsert_product(const std::string& id, bool stored, const Json& given,
                                                 bool fill_organization) {
  Json owned;
  auto data = completed<SyncProduct>("products", id, stored, given, fill_organization, owned);
  if (!data) return unforeseen(std::move(data).error());
  auto p = pulled::read_product(**data);
  if (!p) return refused(std::move(p).error().message);
  if (auto missing = missing_organization(p->organization_id); !missing || *missing) {
    return refusal_of(std::move(missing));
  }
  BUKIRA_TRY_ASSIGN(auto carried, carried_movements(**data, p->organization_id, id));
  if (carried.refusal) return refused(std::move(*carried.refusal));
  const std::string created = created_of(p->stamps);
  const std::string updated = updated_of(p->stamps);
  if (stored) {
    BUKIRA_TRY_ASSIGN(auto written,
                      write_one("UPDATE products SET organization_id = ?2, name = ?3, sku = ?4, unit = ?5, is_active "
                                "= ?6, created_at = ?7, updated_at = ?8, category = ?9, selling_price = ?10 WHERE id "
                                "= ?1",
                                id, p->organization_id, p->name, p->sku, p->unit, p->is_active, created, updated,
                                p->category, p->selling_price));
    if (written.refusal || !carried.movements) return written;
    BUKIRA_TRY(store_movements(p->organization_id, std::nullopt, *carried.movements, created));
    return written;
  }
  // A new product starts from nothing; its movements give its figures.
  BUKIRA_TRY_ASSIGN(auto written,
                    write_one("INSERT INTO products (id, organization_id, name, sku, unit, average_cost, "
                              "quantity_on_hand, is_active, created_at, updated_at, category, selling_price)\nVALUES "
                              "(?1, ?2, ?3, ?4, ?5, 0, 0, ?6, ?7, ?8, ?9, ?10)",
                              id, p->organization_id, p->name, p->sku, p->unit, p->is_active, created, updated,
                              p->category, p->selling_price));
  if (written.refusal) return written;
  for (const auto& m : carried.movements.value_or(std::vector<pulled::Movement>{})) {
    BUKIRA_TRY(inventory::store_movement(conn_, {m.id, p->organization_id, m.product_id, m.quantity, m.unit_cost,
                                                 m.enters_average != 0, m.kind, std::nullopt,
                                                 m.created_at.empty() ? created : m.created_at, m.counted,
                                                 m.reverses}));
  }
  BUKIRA_TRY_ASSIGN(const int64_t moved, conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE "
                                                                "product_id = ?1)",
                                                                id));
  if (!moved) {
    BUKIRA_TRY(inventory::store_movement(conn_, {db::opening_movement_id(p->organization_id, id), p->organization_id,
                                                 id, p->quantity_on_hand, p->average_cost, true, "opening",
                                                 std::nullopt, created}));
  }
  // Movements stored before their product came were replayed for no row:
  // the product takes what all of them give.
  BUKIRA_TRY(inventory::replay_from(conn_, id, "", ""));
  settle_stock(id);
  return written;
}

Result<void> Applier::remove_entry_movements(const std::string& entry_id) {
  // Each product replays from the first movement the entry booked.
  std::map<std::string, std::pair<std::string, std::string>> firsts;
  {
    BUKIRA_TRY_ASSIGN(auto stmt, conn_.query("SELECT product_id, created_at, id FROM stock_movements WHERE "
                                             "journal_entry_id = ?1 ORDER BY created_at, id",
                                             entry_id));
    BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
      firsts.emplace(row.text_or_empty(0), std::pair{row.text_or_empty(1), row.text_or_empty(2)});
      return {};
    }));
  }
  if (firsts.empty()) return {};
  BUKIRA_TRY(run("DELETE FROM stock_movements WHERE journal_entry_id = ?1", entry_id));
  for (const auto& [product, first] : firsts) {
    const auto& [created_at, id] = first;
    BUKIRA_TRY(inventory::replay_from(conn_, product, created_at, id));
    settle_stock(product);
  }
  return {};
}

Result<void> Applier::replay_stock() {
  for (const auto& product : settle_later_) BUKIRA_TRY(inventory::settle_product(db_, product));
  settle_later_.clear();
  return {};
}

}  // namespace bukira::commands::remote_apply
