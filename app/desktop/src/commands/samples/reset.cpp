#include "commands/samples/sample_data.h"

#include <array>

#include "commands/samples/samples_internal.h"
#include "db/derived_tables.h"

namespace bukira::commands {

namespace sample {

namespace {

// Children before the rows they refer to. Depreciation rows point at entries
// that the wipe removes, so they go too and their assets start afresh; so do
// the entries runs recorded for the page. What deletions kept of contacts and
// products goes with them: the owner wiped it all. The claims of numbers stay
// (commands/sync/number_claims.h): the documents and entries they number live
// on in the cloud and on the other installations, whose numbers a new one
// made here must not take.
constexpr std::array<const char*, 20> kWipe{
    "DELETE FROM notifications;",    "DELETE FROM bank_transactions;", "DELETE FROM bank_accounts;",
    "DELETE FROM bill_payments;",    "DELETE FROM bill_lines;",        "DELETE FROM bills;",
    "DELETE FROM invoice_payments;", "DELETE FROM invoice_lines;",     "DELETE FROM invoices;",
    "DELETE FROM journal_lines;",    "DELETE FROM closing_periods;",   "DELETE FROM asset_depreciation;",
    "UPDATE fixed_assets SET status = 'active' WHERE status <> 'active';",
    "DELETE FROM journal_entries;",  "DELETE FROM stock_movements;",   "DELETE FROM products;",
    "DELETE FROM contacts;",         "DELETE FROM run_entries;",       "DELETE FROM deleted_rows;",
    "DELETE FROM shared_rows;",
};

}  // namespace

Result<void> wipe_transaction_data(db::Connection& conn) {
  // Every journal row goes: the derived tables are emptied once at the end
  // instead of being counted down line by line.
  BUKIRA_TRY(db::pause_derived_tables(conn));
  for (const char* statement : kWipe) BUKIRA_TRY(conn.execute_batch(statement));
  return db::rebuild_derived_tables(conn);
}

Result<void> commit_wipe(db::Connection& conn, db::Transaction& tx) {
  BUKIRA_TRY(tx.commit());
  (void)conn.truncate_log();
  return {};
}

}  // namespace sample

Result<std::string> reset_all_data(db::DbState& state) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  auto organizations = conn.query_int("SELECT COUNT(*) FROM organizations");
  if (!organizations || *organizations <= 0) return Error{sample::kNoOrganization};
  BUKIRA_TRY(sample::wipe_transaction_data(conn));
  BUKIRA_TRY(sample::commit_wipe(conn, tx));
  return std::string("Semua data transaksi berhasil dihapus. Organisasi dan daftar akun tetap tersimpan.");
}

}  // namespace bukira::commands
