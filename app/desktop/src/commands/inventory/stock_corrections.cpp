/*
 * Keeps the ledger's inventory value in step with what each stock movement needs, by posting
 * adjustment entries for the difference. The central step sums the corrections already posted for
 * a movement, subtracts them from the need and books only the remainder, so a repeat with the same
 * need posts nothing. One way in rereads a stored movement and its need; another removes the
 * movements an entry booked, replays their products and takes their corrections back. The journal
 * is the shared memory: corrections are found again by source type and movement id, and new ones
 * are added beside them.
 */
#include "commands/inventory/stock_corrections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/inventory/stock_movements.h"
#include "core/money.h"
#include "core/uuid.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"
#include "ledger/run_entries.h"

namespace bukira::inventory {

namespace {

// The movement's corrections as stored, whatever their ids: what they add to
// inventory together, and the date of the last.
struct Stored {
  // Signed, debits less credits on the inventory account: corrections of +20 and -5 stand here as
  // 15.
  double total = 0;
  std::string last_date;
};

Result<Stored> stored_corrections(db::Connection& conn, const std::string& movement_id) {
  // Gives one row per entry. The CASE zeroes lines on other accounts, because a balanced entry
  // summed over all its lines would come to 0. An entry without an inventory line still gives a
  // row, so its date counts.
  BUKIRA_TRY_ASSIGN(
      db::Statement * stmt,
      conn.cached("SELECT e.date, COALESCE(SUM(CASE WHEN a.code = '" + std::string(chart::kInventory) +
                  "' THEN l.debit_amount - l.credit_amount ELSE 0 END), 0) FROM journal_entries e JOIN journal_lines "
                  "l ON l.journal_entry_id = e.id LEFT JOIN accounts a ON a.id = l.account_id WHERE e.source_id = "
                  "?1 AND e.source_type = 'adjustment' GROUP BY e.id"));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(movement_id);
  Stored s;
  BUKIRA_TRY(db::for_each_row(*stmt, [&](const db::Statement& row) -> Result<void> {
    const std::string date = row.text_or_empty(0);
    // Compared as text, which finds the latest date as long as dates are stored year first.
    if (date > s.last_date) s.last_date = date;
    s.total += row.real_or_zero(1);
    return {};
  }));
  return s;
}

// The id of the movement's correction at `step` of its chain.
std::string correction_id(const std::string& movement_id, int64_t step) {
  // Only the movement id and the step enter the name, so the chain can be recomputed at any time.
  // Changing this text would give the same steps other ids.
  return name_uuid("stock-correction-step\n" + movement_id + "\n" + std::to_string(step));
}

// The id of the first step of the chain that is neither stored nor claimed
// by a record of another installation (one that waits, refused).
Result<std::string> next_correction_id(db::Connection& conn, const Correction& c) {
  // With step 0 stored and step 1 claimed, the id of step 2 is returned. Claims are matched within
  // the organisation, journal ids across all of them.
  for (int64_t step = 0;; ++step) {
    std::string id = correction_id(c.movement_id, step);
    BUKIRA_TRY_ASSIGN(const int64_t taken,
                      conn.query_int_cached("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE id = ?1) OR EXISTS "
                                            "(SELECT 1 FROM number_claims WHERE organization_id = ?2 AND kind = ?3 "
                                            "AND id = ?1)",
                                            id, c.organization_id, kCorrectionClaim));
    if (!taken) return id;
  }
}

// The date of the entry that booked the movement, else of its last
// correction, else today; moved to the first open day when it is closed.
Result<std::string> correction_date(db::Db& db, const Correction& c, const Stored& s) {
  auto& conn = db.conn();
  std::string date;
  // An entry that is not found is no failure: the date stays empty and the fallbacks below apply.
  // Movements being removed arrive without an entry id, so their reversal takes the date of their
  // last correction.
  if (c.journal_entry_id) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn.cached("SELECT date FROM journal_entries WHERE id = ?1"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(*c.journal_entry_id);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (found) date = stmt->text_or_empty(0);
  }
  if (date.empty()) date = s.last_date;
  if (date.empty()) date = db.today();
  return ledger::first_open_date(conn, c.organization_id, date);
}

}  // namespace

// A reversal uses the account of the kind it reverses, so both meet in the same account. Only one
// step back is followed. If the reversed row is gone or its kind cannot be read, the movement's
// own kind decides.
Result<const char*> booked_against(db::Connection& conn, StockKind kind, const std::optional<std::string>& reverses) {
  if (reverses) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn.cached("SELECT kind FROM stock_movements WHERE id = ?1"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(*reverses);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (found) kind = read_stock_kind(stmt->text_or_empty(0)).value_or(kind);
  }
  return rules_of(kind).booked_against;
}

// The need is the full value the corrections should add up to, not an increment. With a need of
// 120 and 100 stored, 20 is posted; with a need of 0 and 20 stored, -20.
Result<void> post_correction(db::Db& db, const Correction& c) {
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(const Stored stored, stored_corrections(conn, c.movement_id));
  // Whole sen, as every amount the books post: what differs by less than
  // half a sen (the fractions an earlier version booked) posts nothing.
  const double amount = round_to_sen(c.need - stored.total);
  // Leaves before an id is sought or an account ensured, so a movement already in step writes
  // nothing.
  if (amount == 0) return {};
  BUKIRA_TRY_ASSIGN(const std::string id, next_correction_id(conn, c));

  BUKIRA_TRY_ASSIGN(const std::string date, correction_date(db, c, stored));
  std::string product;
  {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn.cached("SELECT name FROM products WHERE id = ?1"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(c.product_id);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    if (found) product = stmt->text_or_empty(0);
  }
  const std::string now = db.timestamp();
  BUKIRA_TRY_ASSIGN(const std::string inventory,
                    db::ensure_account(conn, c.organization_id, chart::kInventory, "Persediaan", "asset", now));
  // Compared through string_view because the account code is a C string, and == on two pointers
  // would compare addresses.
  const bool differences = std::string_view(c.against) == chart::kInventoryDifferences;
  BUKIRA_TRY_ASSIGN(const std::string other,
                    db::ensure_account(conn, c.organization_id, c.against,
                                       differences ? "Selisih Persediaan" : "Harga Pokok Penjualan", "expense", now));
  const std::string other_text = (differences ? "Koreksi selisih persediaan " : "Koreksi HPP ") + product;
  const std::string inventory_text = "Koreksi persediaan " + product;
  // The type and the movement id given here are what stored_corrections searches for. Under other
  // values the entry would not be counted, and the next call would post the same amount again.
  ledger::NewEntry entry{c.organization_id, date, "Koreksi nilai persediaan " + product, "adjustment",
                         c.movement_id,     {},   id};
  if (amount > 0) {
    entry.lines = {{inventory, amount, 0, inventory_text}, {other, 0, amount, other_text}};
  } else {
    // The sides swap and the sign is turned, so line amounts stay positive: -20 debits the other
    // account 20 and credits inventory 20.
    entry.lines = {{other, -amount, 0, other_text}, {inventory, 0, -amount, inventory_text}};
  }
  BUKIRA_TRY(ledger::post_entry(db, entry));
  return ledger::record_run_entry(conn, c.organization_id, ledger::RunKind::correction, id);
}

Result<void> recheck_correction(db::Db& db, const std::string& movement_id) {
  auto& conn = db.conn();
  Correction c;
  StockKind kind = StockKind::sale;
  std::optional<std::string> reverses;
  std::optional<double> need;
  {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                      conn.cached("SELECT organization_id, product_id, journal_entry_id, kind, reverses, need FROM "
                                  "stock_movements WHERE id = ?1"));
    const db::ResetOnExit reset(*stmt);
    stmt->bind_all(movement_id);
    BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
    // An unknown movement is no failure and posts nothing.
    if (!found) return {};
    c.movement_id = movement_id;
    c.organization_id = stmt->text_or_empty(0);
    c.product_id = stmt->text_or_empty(1);
    BUKIRA_TRY_ASSIGN(c.journal_entry_id, stmt->optional_text(2));
    kind = read_stock_kind(stmt->text_or_empty(3)).value_or(kind);
    BUKIRA_TRY_ASSIGN(reverses, stmt->optional_text(4));
    BUKIRA_TRY_ASSIGN(need, stmt->optional_real(5));
  }
  // A movement booked by no entry has nothing to correct; one not replayed
  // yet is corrected by its replay.
  if (!c.journal_entry_id || !need) return {};
  c.need = *need;
  BUKIRA_TRY_ASSIGN(c.against, booked_against(conn, kind, reverses));
  return post_correction(db, c);
}

Result<bool> corrects_stock(db::Connection& conn, const std::optional<std::string>& source_type,
                            const std::optional<std::string>& source_id) {
  // An absent type compares unequal to the text, so it also gives false.
  if (source_type != "adjustment" || !source_id) return false;
  // Tells corrections from other adjustments by whether the source is a stored movement. Once that
  // movement is deleted, its corrections no longer answer true.
  BUKIRA_TRY_ASSIGN(const int64_t movement, conn.query_int_cached("SELECT EXISTS (SELECT 1 FROM stock_movements "
                                                                  "WHERE id = ?1)",
                                                                  *source_id));
  return movement != 0;
}

Result<std::vector<std::string>> remove_entry_movements(db::Db& db, const std::string& entry_id) {
  auto& conn = db.conn();
  struct Removed {
    Correction correction;
    StockKind kind = StockKind::sale;
    std::optional<std::string> reverses;
    std::string created_at;
    std::string place;
  };
  std::vector<Removed> removed;
  {
    // The order matters below, where the first match for a product is taken as its earliest
    // movement.
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT id, organization_id, product_id, kind, reverses, created_at, place "
                                            "FROM stock_movements WHERE journal_entry_id = ?1 ORDER BY created_at, "
                                            "place",
                                            entry_id));
    BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
      Removed r;
      BUKIRA_TRY_ASSIGN(r.correction.movement_id, row.text(0));
      r.correction.organization_id = row.text_or_empty(1);
      r.correction.product_id = row.text_or_empty(2);
      r.kind = read_stock_kind(row.text_or_empty(3)).value_or(r.kind);
      BUKIRA_TRY_ASSIGN(r.reverses, row.optional_text(4));
      r.created_at = row.text_or_empty(5);
      r.place = row.text_or_empty(6);
      removed.push_back(std::move(r));
      return {};
    }));
  }
  std::vector<std::string> products;
  // Accounts are settled while the rows still exist: booked_against reads the reversed movement,
  // which may itself be about to be deleted.
  for (auto& r : removed) {
    // A movement no longer booked needs no correction: what was posted for it goes back.
    BUKIRA_TRY_ASSIGN(r.correction.against, booked_against(conn, r.kind, r.reverses));
    if (std::find(products.begin(), products.end(), r.correction.product_id) != products.end()) continue;
    products.push_back(r.correction.product_id);
  }
  BUKIRA_TRY(conn.execute_cached("DELETE FROM stock_movements WHERE journal_entry_id = ?1", entry_id));
  for (const auto& product : products) {
    // One replay per product, from its earliest removed movement, also covers the later ones. It
    // runs after the deletion so that the removed rows no longer take part.
    const auto first = std::find_if(removed.begin(), removed.end(),
                                    [&](const Removed& r) { return r.correction.product_id == product; });
    BUKIRA_TRY(replay_from(conn, product, first->created_at, first->place));
  }
  // This works with the rows gone, since post_correction finds earlier corrections in the journal
  // by movement id. A movement that was never corrected posts nothing.
  for (const auto& r : removed) BUKIRA_TRY(post_correction(db, r.correction));
  return products;
}

}  // namespace bukira::inventory
