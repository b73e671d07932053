// Pulled products and stock movements: a movement travels with the record of
// what booked it (an entry, or its product for an opening) and is stored
// once; a product's quantity and cost are never written from its record over
// a stored product, only ever from its movements.

#include "commands/books/notices.h"
#include "commands/inventory/stock_movements.h"
#include "commands/sync/apply_internal.h"
#include "core/date.h"
#include "core/money.h"
#include "core/values.h"
#include "db/stock_openings.h"

namespace bukira::commands::remote_apply {

namespace {

// Openings closer than this are the same opening written twice.
constexpr double kOpeningTolerance = 1e-9;

// The record's creation time as given, else none.
std::string created_given(const Json& data) {
  // A record that is no object, lacks the field or holds a non-string there gives an empty string,
  // which store_movements replaces with the current timestamp.
  if (!data.is_object()) return {};
  auto it = data.find("created_at");
  return it != data.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Reads and checks a record's movements before anything is written. A bad record comes back as a
// refusal inside Carried, while a failed database call comes back as the Result's error, so
// callers have to look at both.
Result<Applier::Carried> Applier::carried_movements(const Json& data, const std::string& org,
                                                    const std::optional<std::string>& product) {
  auto read = pulled::read_movements(data);
  if (!read) return Carried{std::move(read).error().message, std::nullopt};
  // A record that says nothing of movements gives neither a refusal nor a list, and upsert_product
  // then leaves a stored product's stock alone.
  if (!*read) return Carried{};
  for (const auto& m : **read) {
    // Only a product's own record passes a product here. An entry may move several products, so it
    // passes none.
    if (product && m.product_id != *product) {
      return Carried{"salah satu pergerakan stoknya milik produk lain", std::nullopt};
    }
    BUKIRA_TRY_ASSIGN(auto owner, owner_of("products", m.product_id));
    // A product with no stored owner yet is let through, because an entry may arrive before the
    // product it moves. Only a product known to belong to another organization is refused.
    if (owner && *owner != org) return Carried{kOtherOrganization, std::nullopt};
  }
  return Carried{std::nullopt, std::move(*read)};
}

// Only notes the product. The work waits for replay_stock, so a product touched by many movements
// is settled once.
void Applier::settle_stock(const std::string& product_id) {
  settle_later_.insert(product_id);
}

// Stores each movement under the given entry, or under none for an opening. A movement without its
// own creation time takes the record's, and failing that the one timestamp read before the loop,
// so all such movements share it.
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
    // A movement already held changes nothing, so its product needs no settling on its account.
    if (stored) settle_stock(m.product_id);
  }
  return {};
}

// Applies an entry together with its stock. The movements are checked before the entry is written,
// so a refusal over them leaves neither behind. Entries naming a correction's source take the path
// through upsert_correction and store no movements here.
Result<Applier::Outcome> Applier::upsert_entry_with_stock(const std::string& id, const Json& d,
                                                          const std::optional<int64_t>& claimed) {
  const std::string org = organization_of(d).value_or("");
  BUKIRA_TRY_ASSIGN(auto carried, carried_movements(d, org, std::nullopt));
  if (carried.refusal) return refused(std::move(*carried.refusal));
  if (const auto source = correction_source(d)) return upsert_correction(id, d, *source, claimed);
  Json dated;
  BUKIRA_TRY(date_shared_reversal(id, d, dated));
  // dated stays null unless date_shared_reversal had to change the day, so most records go on as
  // they came, without a copy.
  BUKIRA_TRY_ASSIGN(auto outcome, upsert_entry(id, dated.is_null() ? d : dated, claimed));
  if (outcome.refusal) return outcome;
  if (!carried.movements) return outcome;
  // Stored only after the entry was accepted, since each movement carries the entry's id.
  BUKIRA_TRY(store_movements(org, id, *carried.movements, created_given(d)));
  return outcome;
}

// Fills dated only when a reversal already stored here has an earlier day than the record. Stored
// on the 5th and pulled with the 9th, it is written with the 5th; pulled with the 2nd, dated stays
// null and the record's own day goes in.
Result<void> Applier::date_shared_reversal(const std::string& id, const Json& d, Json& dated) {
  const auto type = d.find("source_type");
  const auto date = d.find("date");
  // The days are compared as text further down, so a date that check_date rejects goes on
  // unchanged to upsert_entry.
  if (type == d.end() || *type != "reversal" || date == d.end() || !date->is_string() ||
      !check_date(date->get_ref<const std::string&>())) {
    return {};
  }
  BUKIRA_TRY_ASSIGN(const auto stored, first_text("SELECT date FROM journal_entries WHERE id = ?1 AND source_type = "
                                                  "'reversal'",
                                                  id));
  // One entry voided on two installations is one reversal, dated the earlier
  // of the two voids' days on every installation, whichever it learns of
  // first. In a month closed here too: had the earlier record come first, it
  // would have been written there, as any entry another installation dates
  // there is.
  if (!stored || date->get_ref<const std::string&>() <= *stored) return {};
  dated = d;
  dated["date"] = *stored;
  return {};
}

// Updates a stored product's descriptive fields, or inserts a new one at zero and lets a replay of
// its movements fill quantity and cost. A new product left without any movement gets an opening
// made from the record's own figures.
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
    // The claim goes first: it brings an opening already stored here to the record's amounts, and
    // store_movements then adds those not stored yet.
    for (const auto& m : *carried.movements) BUKIRA_TRY(claim_opening(p->organization_id, m));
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
  // No settling is asked for inside this loop, because the replay and the single settle_stock
  // below cover all of the product's movements.
  for (const auto& m : carried.movements.value_or(std::vector<pulled::Movement>{})) {
    BUKIRA_TRY(claim_opening(p->organization_id, m));
    BUKIRA_TRY(inventory::store_movement(conn_, {m.id, p->organization_id, m.product_id, m.quantity, m.unit_cost,
                                                 m.enters_average != 0, m.kind, std::nullopt,
                                                 m.created_at.empty() ? created : m.created_at, m.counted,
                                                 m.reverses}));
  }
  // Counts movements that entries brought before the product as well. With 4 already moved in and
  // a record showing 10 on hand, an added opening of 10 would replay to 14.
  BUKIRA_TRY_ASSIGN(const int64_t moved, conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM stock_movements WHERE "
                                                                "product_id = ?1)",
                                                                id));
  if (!moved) {
    // The id is made from the organization and the product alone, so claim_opening can find the
    // same opening again under it.
    const pulled::Movement opening{db::opening_movement_id(p->organization_id, id), id, p->quantity_on_hand,
                                   p->average_cost, 1, inventory::StockKind::opening, created, std::nullopt,
                                   std::nullopt};
    BUKIRA_TRY(claim_opening(p->organization_id, opening));
    BUKIRA_TRY(inventory::store_movement(conn_, {opening.id, p->organization_id, id, opening.quantity,
                                                 opening.unit_cost, true, opening.kind, std::nullopt, created}));
  }
  // Movements stored before their product came were replayed for no row:
  // the product takes what all of them give.
  BUKIRA_TRY(inventory::replay_from(conn_, id, "", ""));
  // The replay gives the row its figures at once, and replay_stock settles the product again after
  // the records still to come.
  settle_stock(id);
  return written;
}

// The first record to claim an opening's id sets its amounts; later ones get false and change
// nothing. If the stored opening differs, say 10 against a claimed 12, it becomes 12, later
// movements are replayed and a notice tells the user.
Result<bool> Applier::claim_opening(const std::string& org, const pulled::Movement& opening) {
  BUKIRA_TRY(conn_.execute_cached("INSERT OR IGNORE INTO number_claims (organization_id, kind, id, number) VALUES "
                                  "(?1, 'stock_opening', ?2, ?2)",
                                  org, opening.id));
  // No changed row means the insert was ignored because the claim exists. This has to be read
  // before another statement changes the count.
  if (conn_.changes() == 0) return false;
  // The left join still finds an opening whose product is not stored, with empty name and unit.
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    conn_.cached("SELECT m.quantity, m.unit_cost, m.created_at, COALESCE(p.name, ''), "
                                 "COALESCE(p.unit, '') FROM stock_movements m LEFT JOIN products p ON p.id = "
                                 "m.product_id WHERE m.id = ?1 AND m.product_id = ?2 AND m.journal_entry_id IS NULL"));
  double quantity = 0;
  double unit_cost = 0;
  std::string created_at;
  std::string name;
  std::string unit;
  {
    // The block resets the cached statement before the update below writes to the table it reads,
    // so the values are copied out first.
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(opening.id, opening.product_id);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    // The claim stands although nothing is stored yet; the caller adds the opening next.
    if (!found) return true;
    quantity = stmt->real_or_zero(0);
    unit_cost = stmt->real_or_zero(1);
    created_at = stmt->text_or_empty(2);
    name = stmt->text_or_empty(3);
    unit = stmt->text_or_empty(4);
  }
  if (amounts_agree(quantity, opening.quantity, kOpeningTolerance) &&
      amounts_agree(unit_cost, opening.unit_cost, kOpeningTolerance)) {
    return true;
  }
  // The creation time is left as it was, so the opening keeps its place and the replay can start
  // from it.
  BUKIRA_TRY(run("UPDATE stock_movements SET quantity = ?2, unit_cost = ?3 WHERE id = ?1", opening.id,
                 opening.quantity, opening.unit_cost));
  BUKIRA_TRY(inventory::replay_from(conn_, opening.product_id, created_at, opening.id));
  settle_stock(opening.product_id);
  const auto figures = [&unit](double q, double cost) {
    return shortest_number(q) + (unit.empty() ? "" : " " + unit) + " @ Rp " + whole_rupiah(cost);
  };
  Notice notice;
  notice.organization_id = org;
  notice.type = NoticeType::stock_opening_changed;
  notice.title = "Stok awal produk berubah";
  notice.message = "Stok awal " + name + " berubah dari " + figures(quantity, unit_cost) + " menjadi " +
                   figures(opening.quantity, opening.unit_cost) +
                   ", mengikuti stok awal yang lebih dulu tercatat di perangkat lain.";
  notice.reference_type = "product";
  notice.reference_id = opening.product_id;
  BUKIRA_TRY(store_notice(db_, notice));
  return true;
}

// Call this while the entry is still stored, since whether it corrects stock is read from its own
// row.
Result<void> Applier::remove_entry_movements(const std::string& entry_id) {
  // A stock correction taken out: its movement's corrections are made whole
  // again once every record is in.
  BUKIRA_TRY_ASSIGN(db::Statement * source,
                    conn_.cached("SELECT source_type, source_id FROM journal_entries WHERE id = ?1"));
  std::optional<std::string> source_type;
  std::optional<std::string> source_id;
  {
    const db::ResetOnExit reset(*source);
    source->bind_all(entry_id);
    BUKIRA_TRY_ASSIGN(const bool found, source->step());
    if (found) {
      BUKIRA_TRY_ASSIGN(source_type, source->optional_text(0));
      BUKIRA_TRY_ASSIGN(source_id, source->optional_text(1));
    }
  }
  BUKIRA_TRY_ASSIGN(const bool correction, inventory::corrects_stock(conn_, source_type, source_id));
  // A stock correction's source id names the movement it corrects, which replay_stock hands to
  // recheck_correction.
  if (correction) recheck_later_.insert(*source_id);
  BUKIRA_TRY_ASSIGN(const auto products, inventory::remove_entry_movements(db_, entry_id));
  for (const auto& product : products) settle_stock(product);
  return {};
}

// Gives the source id of an adjustment, and none when either field is missing or the id is not
// text, which sends the record down the ordinary entry path.
std::optional<std::string> Applier::correction_source(const Json& d) {
  if (!d.is_object()) return std::nullopt;
  const auto type = d.find("source_type");
  const auto source = d.find("source_id");
  if (type == d.end() || source == d.end() || *type != "adjustment" || !source->is_string()) return std::nullopt;
  return source->get<std::string>();
}

// Run after the last record. Each set is cleared only once its whole loop has succeeded, so a
// failure leaves its ids in place.
Result<void> Applier::replay_stock() {
  for (const auto& product : settle_later_) BUKIRA_TRY(inventory::settle_product(db_, product));
  settle_later_.clear();
  for (const auto& movement : recheck_later_) BUKIRA_TRY(inventory::recheck_correction(db_, movement));
  recheck_later_.clear();
  return {};
}

}  // namespace bukira::commands::remote_apply
