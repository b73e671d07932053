/*
 * Reads, creates and deletes an organisation together with the rows that hang on it. Each call
 * takes the state's lock first and works on that one connection until it returns. The two writers
 * open a transaction and commit as their last database step, so any earlier return leaves nothing
 * stored. Both reads of a stored row share one column list, whose order must match the record's
 * fields.
 */
#include "commands/books/organization.h"

#include <array>

#include "core/uuid.h"
#include "db/chart.h"

namespace bukira::commands {

namespace {

// The columns of an Organization in the order of its fields.
constexpr const char* kSelectOrganization =
    "SELECT id, name, business_type, fiscal_year_start, currency, tax_regime, onboarding_complete, "
    "created_at, updated_at FROM organizations";

// Every table of an organisation, children before the rows they refer to,
// the organisation itself last.
constexpr std::array<const char*, 28> kDeleteSequence{{
    "DELETE FROM notifications WHERE organization_id = ?1",
    "DELETE FROM bank_transactions WHERE bank_account_id IN (SELECT id FROM bank_accounts WHERE organization_id = ?1)",
    "DELETE FROM bank_accounts WHERE organization_id = ?1",
    "DELETE FROM bill_payments WHERE bill_id IN (SELECT id FROM bills WHERE organization_id = ?1)",
    "DELETE FROM bill_lines WHERE bill_id IN (SELECT id FROM bills WHERE organization_id = ?1)",
    "DELETE FROM bills WHERE organization_id = ?1",
    "DELETE FROM invoice_payments WHERE invoice_id IN (SELECT id FROM invoices WHERE organization_id = ?1)",
    "DELETE FROM invoice_lines WHERE invoice_id IN (SELECT id FROM invoices WHERE organization_id = ?1)",
    "DELETE FROM invoices WHERE organization_id = ?1",
    "DELETE FROM closing_periods WHERE organization_id = ?1",
    "DELETE FROM asset_depreciation WHERE asset_id IN (SELECT id FROM fixed_assets WHERE organization_id = ?1)",
    "DELETE FROM fixed_assets WHERE organization_id = ?1",
    "DELETE FROM journal_lines WHERE journal_entry_id IN (SELECT id FROM journal_entries WHERE organization_id = ?1)",
    "DELETE FROM journal_entries WHERE organization_id = ?1",
    "DELETE FROM stock_movements WHERE organization_id = ?1",
    "DELETE FROM products WHERE organization_id = ?1",
    "DELETE FROM contacts WHERE organization_id = ?1",
    "DELETE FROM account_aliases WHERE organization_id = ?1",
    "DELETE FROM accounts WHERE organization_id = ?1",
    "DELETE FROM audit_log WHERE organization_id = ?1",
    "DELETE FROM tax_payments WHERE organization_id = ?1",
    "DELETE FROM scheduled_transactions WHERE organization_id = ?1",
    "DELETE FROM pending_remote_changes WHERE organization_id = ?1",
    "DELETE FROM deleted_rows WHERE organization_id = ?1",
    "DELETE FROM shared_rows WHERE organization_id = ?1",
    "DELETE FROM run_entries WHERE organization_id = ?1",
    "DELETE FROM number_claims WHERE organization_id = ?1",
    "DELETE FROM organizations WHERE id = ?1",
}};

}  // namespace

// A failed lock or prepare is returned as an error, while trouble at the row itself yields an
// empty optional.
Result<std::optional<Organization>> get_organization(db::DbState& state) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().prepare(std::string(kSelectOrganization) + " LIMIT 1"));
  // No row, or a row that cannot be read, is no organisation.
  if (!stmt.first_row()) return std::optional<Organization>{};
  auto org = command::read_record<Organization>(stmt);
  if (!org) return std::optional<Organization>{};
  return std::optional<Organization>{std::move(org).value()};
}

Result<Organization> create_organization(db::DbState& state, CreateOrganizationInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // A caller that may repeat its request must send its own id: without one, each call makes a new
  // id and so a new organisation.
  const std::string id = input.id ? *input.id : new_uuid();
  const std::string created = db.timestamp();

  // The existence test and the inserts share this transaction, so the answer still holds when the
  // row is written.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // A failing existence test counts as "not stored".
  auto existing = conn.query_int("SELECT COUNT(*) FROM organizations WHERE id = ?1", id);
  // Sending a stored id with name "B" when the row says "A" returns "A"; nothing is written, so no
  // commit is needed.
  if (existing && *existing > 0) {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query(std::string(kSelectOrganization) + " WHERE id = ?1", id));
    BUKIRA_TRY(stmt.first_row());
    return command::read_record<Organization>(stmt);
  }

  // Goes in before the accounts, which carry its id. The fixed values here are repeated in the
  // record returned at the end; change both together.
  BUKIRA_TRY(conn.execute(
      "INSERT INTO organizations (id, name, business_type, fiscal_year_start, currency, tax_regime, "
      "onboarding_complete, created_at, updated_at) VALUES (?1, ?2, ?3, 1, 'IDR', 'pph_final_05', 0, ?4, ?5)",
      id, input.name, input.business_type, created, created));
  // Read afresh, so the accounts may carry a slightly later time than the organisation.
  const std::string accounts_created = db.timestamp();
  for (const auto& account : db::default_chart()) {
    BUKIRA_TRY_ASSIGN(std::string account_id, db::new_account_id(conn, id, account.code));
    BUKIRA_TRY(db::insert_account(conn, {std::move(account_id), id, account.code, account.name, account.account_type,
                                         std::nullopt, accounts_created}));
  }
  // Reuses the creation time, so created_at and updated_at stay equal, as in the returned record.
  BUKIRA_TRY(conn.execute("UPDATE organizations SET onboarding_complete = 1, updated_at = ?1 WHERE id = ?2",
                          created, id));
  BUKIRA_TRY(tx.commit());

  // Built from memory, not read back; the strings are moved only now because the insert still
  // needed them.
  return Organization{id,    std::move(input.name), std::move(input.business_type), 1, "IDR", "pph_final_05",
                      true, created, created};
}

Result<command::Nothing> delete_organization(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Needed because deleting an unknown id would succeed with no rows; a failed count gives the
  // same message.
  auto count = conn.query_int("SELECT COUNT(*) FROM organizations WHERE id = ?1", organization_id);
  if (!count || *count == 0) return Error{"Organisasi tidak ditemukan."};
  // Order matters: bank_transactions are found through bank_accounts, so deleting the accounts
  // first would leave them unmatched. A new table goes before those it refers to, and the array
  // size grows with it.
  for (const char* sql : kDeleteSequence) BUKIRA_TRY(conn.execute(sql, organization_id));
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

}  // namespace bukira::commands
