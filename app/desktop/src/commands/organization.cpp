/*
 * Reads, creates and deletes an organisation together with the data that hangs from it. Each
 * public function holds the database lock from its first line to its return. Creation stores the
 * organisation row and a starting chart of accounts in one transaction; deletion clears the
 * organisation's tables in one transaction, in the order of a fixed list of statements. Both ways
 * of reading a stored organisation share one column list and one row reader, whose positions must
 * agree.
 */
#include "commands/organization.h"

#include <array>

#include "core/uuid.h"

namespace bukira::commands {

namespace {

struct DefaultAccount {
  const char* code;
  const char* name;
  const char* type;
};

// Copied into accounts by create_organization. Posting code finds accounts by these codes: an
// unpaid expense, for example, needs 2-1000 and is refused without it, so changing a code here
// breaks postings for new organisations. The declared size must match the rows: a surplus row does
// not compile, while a missing one leaves an entry of null pointers.
constexpr std::array<DefaultAccount, 20> kDefaultChart{{
    {"1-1000", "Kas", "asset"},
    {"1-2000", "Bank", "asset"},
    {"1-3000", "Piutang Usaha", "asset"},
    {"1-4000", "Persediaan", "asset"},
    {"1-5000", "Perlengkapan", "asset"},
    {"1-6000", "Aset Hak Guna", "asset"},
    {"1-7000", "Aset Tetap", "asset"},
    {"2-1000", "Utang Usaha", "liability"},
    {"2-2000", "Utang Bank", "liability"},
    {"3-1000", "Modal Pemilik", "equity"},
    {"3-2000", "Laba Ditahan", "equity"},
    {"4-1000", "Pendapatan Usaha", "revenue"},
    {"4-2000", "Pendapatan Lainnya", "revenue"},
    {"5-1000", "Beban Gaji", "expense"},
    {"5-1001", "Beban Sewa", "expense"},
    {"5-1002", "Beban Listrik", "expense"},
    {"5-1003", "Beban Perlengkapan", "expense"},
    {"5-1004", "Beban Transportasi", "expense"},
    {"5-1005", "Beban Telepon & Internet", "expense"},
    {"5-2000", "Harga Pokok Penjualan", "expense"},
}};

// Ends without a WHERE or LIMIT so that callers can append their own, starting with a space.
constexpr const char* kSelectOrganization =
    "SELECT id, name, business_type, fiscal_year_start, currency, tax_regime, onboarding_complete, "
    "created_at, updated_at FROM organizations";

// Reads by position in kSelectOrganization, 0 for id through 8 for updated_at; a column added or
// moved there must be moved here too. The first column that fails to read ends the call with its
// error.
Result<Organization> read_organization(const db::Statement& row) {
  Organization org;
  BUKIRA_TRY_ASSIGN(org.id, row.text(0));
  BUKIRA_TRY_ASSIGN(org.name, row.text(1));
  BUKIRA_TRY_ASSIGN(org.business_type, row.text(2));
  BUKIRA_TRY_ASSIGN(org.fiscal_year_start, row.int32(3));
  BUKIRA_TRY_ASSIGN(org.currency, row.text(4));
  BUKIRA_TRY_ASSIGN(org.tax_regime, row.text(5));
  BUKIRA_TRY_ASSIGN(int64_t onboarding, row.integer(6));
  // Stored as an integer: 0 is false, any other value true.
  org.onboarding_complete = onboarding != 0;
  BUKIRA_TRY_ASSIGN(org.created_at, row.text(7));
  BUKIRA_TRY_ASSIGN(org.updated_at, row.text(8));
  return org;
}

// Every table of an organisation, children before the rows they refer to,
// the organisation itself last.
constexpr std::array<const char*, 21> kDeleteSequence{{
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
    "DELETE FROM products WHERE organization_id = ?1",
    "DELETE FROM contacts WHERE organization_id = ?1",
    "DELETE FROM accounts WHERE organization_id = ?1",
    "DELETE FROM audit_log WHERE organization_id = ?1",
    "DELETE FROM tax_payments WHERE organization_id = ?1",
    "DELETE FROM scheduled_transactions WHERE organization_id = ?1",
    "DELETE FROM organizations WHERE id = ?1",
}};

}  // namespace

Result<std::optional<Organization>> get_organization(db::DbState& state) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // Failures to lock or prepare are returned as errors, unlike the read failures below, which give
  // an empty optional.
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().prepare(std::string(kSelectOrganization) + " LIMIT 1"));
  // No row, or a row that cannot be read, is no organisation.
  if (!stmt.first_row()) return std::optional<Organization>{};
  auto org = read_organization(stmt);
  if (!org) return std::optional<Organization>{};
  return std::optional<Organization>{std::move(org).value()};
}

Result<Organization> create_organization(db::DbState& state, CreateOrganizationInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // A caller may bring its own id, which makes a repeated call harmless: the second finds the
  // stored row.
  const std::string id = input.id ? *input.id : new_uuid();
  const std::string created = db.timestamp();

  // A failing existence test counts as "not stored".
  auto existing = conn.query_int("SELECT COUNT(*) FROM organizations WHERE id = ?1", id);
  if (existing && *existing > 0) {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query(std::string(kSelectOrganization) + " WHERE id = ?1", id));
    BUKIRA_TRY(stmt.first_row());
    // The stored row is returned as it stands; the name and business type in the input are
    // ignored, and no accounts are added.
    return read_organization(stmt);
  }

  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY(conn.execute(
      "INSERT INTO organizations (id, name, business_type, fiscal_year_start, currency, tax_regime, "
      "onboarding_complete, created_at, updated_at) VALUES (?1, ?2, ?3, 1, 'IDR', 'pph_final_05', 0, ?4, ?5)",
      id, input.name, input.business_type, created, created));
  const std::string accounts_created = db.timestamp();
  BUKIRA_TRY_ASSIGN(auto insert,
                    conn.prepare("INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, "
                                 "is_active, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, 1, ?6, ?7)"));
  for (const auto& account : kDefaultChart) {
    // One prepared statement serves all the accounts; SQLite takes new bindings only once a
    // statement that has run is reset.
    insert.reset();
    insert.bind_all(new_uuid(), id, account.code, account.name, account.type, accounts_created, accounts_created);
    BUKIRA_TRY(insert.run());
  }
  BUKIRA_TRY(conn.execute("UPDATE organizations SET onboarding_complete = 1, updated_at = ?1 WHERE id = ?2",
                          created, id));
  BUKIRA_TRY(tx.commit());

  // Built from the values just written, not read back, so the literals here must follow those in
  // the INSERT and the UPDATE above.
  return Organization{id,    std::move(input.name), std::move(input.business_type), 1, "IDR", "pph_final_05",
                      true, created, created};
}

Result<command::Nothing> delete_organization(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  auto count = conn.query_int("SELECT COUNT(*) FROM organizations WHERE id = ?1", organization_id);
  // A count that fails is answered like a count of 0.
  if (!count || *count == 0) return Error{"Organisasi tidak ditemukan."};
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Order matters beyond foreign keys: bill_lines, for instance, are found through a subselect on
  // bills, which would match nothing once the bills were gone. Each statement takes the
  // organisation's id as ?1, and the first failure returns before the commit.
  for (const char* sql : kDeleteSequence) BUKIRA_TRY(conn.execute(sql, organization_id));
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

}  // namespace bukira::commands
