// Pulled deletions, and the rows they removed put back when a record needs
// them. Two installations may delete and use one row between two cycles;
// whatever order the cloud gives their records, both end with the row and
// with what uses it:
// - a "delete" of a contact or an account that this book still uses is
//   kept out: the row stays, and the record counts as applied;
// - a row a deletion removes, here by a command or by a pulled record, is
//   kept among the deleted rows (db/deleted_rows.h) when another
//   installation may hold it;
// - a record that needs a row that is not stored (a document its contact, a
//   line its account, an account its parent) puts it back from there first;
//   the owner who deleted it is told why it came back.
// A product is never removed: documents and stock name it by id. Its removal
// makes it inactive, on every installation its record reaches, and nothing
// makes it active again; what another installation sold, bought or counted
// of it meanwhile stays, with the stock it moved, and the owner who removed
// it is told.
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "commands/books/notices.h"
#include "commands/sync/apply_internal.h"
#include "commands/sync/labels.h"
#include "core/values.h"

namespace bukira::commands::remote_apply {

namespace {

// Whether anything stored refers to the row: one statement per table.
const char* use_query(const std::string& entity_type) {
  static const std::array<std::pair<std::string_view, const char*>, 5> kUses{{
      {"contact",
       "SELECT EXISTS (SELECT 1 FROM invoices WHERE contact_id = ?1) OR EXISTS (SELECT 1 FROM bills WHERE "
       "contact_id = ?1)"},
      {"account",
       "SELECT EXISTS (SELECT 1 FROM journal_lines WHERE account_id = ?1) OR EXISTS (SELECT 1 FROM accounts WHERE "
       "parent_id = ?1) OR EXISTS (SELECT 1 FROM bank_accounts WHERE account_id = ?1)"},
      {"journal_entry",
       "SELECT EXISTS (SELECT 1 FROM invoices WHERE journal_entry_id = ?1) OR EXISTS (SELECT 1 FROM bills WHERE "
       "journal_entry_id = ?1) OR EXISTS (SELECT 1 FROM invoice_payments WHERE journal_entry_id = ?1) OR EXISTS "
       "(SELECT 1 FROM bill_payments WHERE journal_entry_id = ?1) OR EXISTS (SELECT 1 FROM closing_periods WHERE "
       "closing_journal_entry_id = ?1) OR EXISTS (SELECT 1 FROM asset_depreciation WHERE journal_entry_id = ?1) OR "
       "EXISTS (SELECT 1 FROM bank_transactions WHERE reconciled_journal_entry_id = ?1)"},
      {"invoice",
       "SELECT EXISTS (SELECT 1 FROM invoice_lines WHERE invoice_id = ?1) OR EXISTS (SELECT 1 FROM "
       "invoice_payments WHERE invoice_id = ?1)"},
      {"bill",
       "SELECT EXISTS (SELECT 1 FROM bill_lines WHERE bill_id = ?1) OR EXISTS (SELECT 1 FROM bill_payments WHERE "
       "bill_id = ?1)"},
  }};
  for (const auto& [type, sql] : kUses)
    if (entity_type == type) return sql;
  return nullptr;
}

const char* table_of(db::DeletedKind kind) {
  return kind == db::DeletedKind::account ? "accounts" : "contacts";
}

}  // namespace

Result<bool> Applier::in_use(const std::string& entity_type, const std::string& id) {
  const char* sql = use_query(entity_type);
  if (!sql) return false;
  BUKIRA_TRY_ASSIGN(const int64_t used, conn_.query_int_cached(sql, id));
  return used != 0;
}

Result<Applier::Outcome> Applier::remove(const RemoteRecord& record, const char* table) {
  const std::string& type = record.entity_type;
  std::string id = record.entity_id;
  if (type == "account") {
    // The peer's id may stand for this book's account.
    auto known = known_account(org_, id);
    if (!known) return unforeseen(std::move(known).error());
    if (!*known) return Outcome{};
    id = std::move(**known);
  }
  auto other = other_organization(table, id);
  if (!other) return unforeseen(std::move(other).error());
  if (*other) return refused(std::move(**other));
  // A product is never removed: documents and stock name it by id. It is
  // made inactive, as a deletion typed here makes it.
  if (type == "product") {
    return write_one("UPDATE products SET is_active = 0, updated_at = ?2 WHERE id = ?1", id, db_.timestamp());
  }
  auto used = in_use(type, id);
  if (!used) return unforeseen(std::move(used).error());
  const bool kept_row = type == "contact" || type == "account";
  if (*used) {
    // Deleted there while used here: the row stays, and the records of its
    // use put it back there.
    if (kept_row) return Outcome{};
    return refused_as("tidak dapat dihapus karena masih dipakai data lain di buku ini");
  }
  const std::string remove_row = std::string("DELETE FROM ") + table + " WHERE id = ?1";
  if (kept_row) {
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    const auto kind = type == "account" ? db::DeletedKind::account : db::DeletedKind::contact;
    const auto by = kind == db::DeletedKind::contact && deleted_here_put_back_.count(id) != 0
                        ? db::DeletedBy::this_installation
                        : db::DeletedBy::another_installation;
    if (auto kept = db::keep_deleted_row(conn_, kind, id, by, db_.timestamp()); !kept) {
      return unforeseen(std::move(kept).error());
    }
    if (type == "account") {
      if (auto done = run("DELETE FROM account_aliases WHERE account_id = ?1", id); !done) {
        return unforeseen(std::move(done).error());
      }
    }
    if (auto done = run(remove_row, id); !done) return unforeseen(std::move(done).error());
    BUKIRA_TRY(savepoint.release());
    return Outcome{};
  }
  if (type != "journal_entry") return write_one(remove_row, id);
  // The lines go first; a refused entry keeps them, and the stock it moved.
  BUKIRA_TRY(bulk_.reading_entry_lines());
  BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
  if (auto done = remove_entry_movements(id); !done) return unforeseen(std::move(done).error());
  if (auto done = run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id); !done) {
    return unforeseen(std::move(done).error());
  }
  if (auto done = run(remove_row, id); !done) return unforeseen(std::move(done).error());
  BUKIRA_TRY(savepoint.release());
  return Outcome{};
}

Result<bool> Applier::put_back(db::DeletedKind kind, const std::string& organization_id, const std::string& id,
                               bool needed) {
  BUKIRA_TRY_ASSIGN(auto kept, db::find_deleted_row(conn_, kind, organization_id, id));
  if (!kept) return false;
  Json data;
  try {
    data = command::parse_json(kept->data);
  } catch (const std::exception&) {
    return false;
  }
  if (!putting_back_) {
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "put_back"));
    putting_back_.emplace(std::move(savepoint));
  }
  // Forgotten before it is written: a row that needs itself (an account its
  // own parent, through others) is not put back twice.
  BUKIRA_TRY_ASSIGN(auto one, db::Savepoint::begin(conn_, "put_back_row"));
  BUKIRA_TRY(db::forget_deleted_row(conn_, kind, id));
  const RemoteRecord row{db::entity_type_of(kind), id, "create", command::JsonRef{&data}, std::string()};
  BUKIRA_TRY_ASSIGN(auto written, upsert(row, table_of(kind)));
  // A kept row that cannot be written any more stays kept, and the record
  // that needed it is refused for want of it.
  if (written.refusal) return false;
  BUKIRA_TRY(one.release());
  account_owners_.clear();
  put_back_.push_back({kind, organization_id, id, needed && kept->deleted_here});
  if (!needed && kept->deleted_here && kind == db::DeletedKind::contact) deleted_here_put_back_.insert(id);
  return true;
}

Result<void> Applier::tell_put_back(const RemoteRecord& record) {
  for (const PutBack& row : put_back_) {
    if (!row.tell) continue;
    const bool account = row.kind == db::DeletedKind::account;
    BUKIRA_TRY_ASSIGN(const std::string what,
                      record_label(conn_, row.organization_id, db::entity_type_of(row.kind), row.id, Json()));
    BUKIRA_TRY_ASSIGN(const std::string why,
                      record_label(conn_, org_, record.entity_type, record.entity_id, *record.data));
    Notice notice;
    notice.organization_id = row.organization_id;
    notice.type = NoticeType::record_restored;
    notice.title = account ? "Akun dipulihkan" : "Kontak dipulihkan";
    notice.message = what + " dipulihkan karena " + in_sentence(why) +
                     (account ? " yang memakai akun ini" : " untuk kontak ini") + " dibuat di perangkat lain.";
    notice.reference_type = db::entity_type_of(row.kind);
    notice.reference_id = row.id;
    BUKIRA_TRY(store_notice(db_, notice));
  }
  return {};
}

}  // namespace bukira::commands::remote_apply

namespace bukira::commands::remote_apply {

Result<const Json*> Applier::stays_removed(const std::string& id, bool stored, const Json& given, Json& owned) {
  if (!stored || !given.is_object()) return &given;
  BUKIRA_TRY_ASSIGN(
      const int64_t inactive,
      conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM products WHERE id = ?1 AND is_active = 0)", id));
  if (!inactive) return &given;
  owned = given;
  owned["is_active"] = 0;
  return &owned;
}

Result<std::vector<std::string>> Applier::removed_products_used(const Json& entry) {
  std::vector<std::string> used;
  const auto org = organization_of(entry);
  if (!org) return used;
  auto known = removed_here_.find(*org);
  if (known == removed_here_.end()) {
    BUKIRA_TRY_ASSIGN(const bool any, db::removed_products_here(conn_, *org));
    known = removed_here_.emplace(*org, any).first;
  }
  if (!known->second) return used;
  // A record that cannot be read is refused by its own apply, which says why.
  auto movements = pulled::read_movements(entry);
  if (!movements || !*movements) return used;
  for (const auto& m : **movements) {
    // Only what a person does with a listed product: a reversal (a void of
    // an older document) takes back a use that came before the removal.
    if (!inventory::rules_of(m.kind).a_use) continue;
    BUKIRA_TRY_ASSIGN(const int64_t unaware,
                      conn_.query_int_cached(
                          "SELECT EXISTS (SELECT 1 FROM products p JOIN deleted_rows d ON d.entity_type = 'product' "
                          "AND d.entity_id = p.id AND d.deleted_here = 1 WHERE p.id = ?1 AND p.is_active = 0) AND NOT "
                          "EXISTS (SELECT 1 FROM stock_movements WHERE id = ?2)",
                          m.product_id, m.id));
    if (unaware && std::find(used.begin(), used.end(), m.product_id) == used.end()) used.push_back(m.product_id);
  }
  return used;
}

void Applier::used_after_removal(const std::vector<std::string>& products, const std::string& entry_id) {
  for (const auto& product : products) used_after_removal_.emplace(product, entry_id);
}

Result<void> Applier::tell_used_after_removal() {
  for (const auto& [product, entry] : used_after_removal_) {
    BUKIRA_TRY_ASSIGN(
        auto stmt, conn_.query("SELECT organization_id, quantity_on_hand, unit FROM products WHERE id = ?1", product));
    BUKIRA_TRY_ASSIGN(const bool found, stmt.step());
    if (!found) continue;
    Notice notice;
    notice.organization_id = stmt.text_or_empty(0);
    const std::string stock = shortest_number(stmt.real_or_zero(1)) + " " + stmt.text_or_empty(2);
    BUKIRA_TRY_ASSIGN(const std::string what, record_label(conn_, notice.organization_id, "product", product, Json()));
    BUKIRA_TRY_ASSIGN(const std::string why,
                      record_label(conn_, notice.organization_id, "journal_entry", entry, Json()));
    notice.type = NoticeType::removed_in_use;
    notice.title = "Produk terhapus masih dipakai";
    notice.message = what + " sudah dihapus di perangkat ini, tetapi " + in_sentence(why) +
                     " yang memakainya dibuat di perangkat lain. Produk tetap terhapus; stoknya kini " + stock + ".";
    notice.reference_type = "product";
    notice.reference_id = product;
    BUKIRA_TRY(store_notice(db_, notice));
  }
  used_after_removal_.clear();
  return {};
}

}  // namespace bukira::commands::remote_apply
