/*
 * Holds the constant tables of accounts and the statements that read and insert account rows. The
 * tables are fixed at compile time and handed out as spans or pointers into static storage, so
 * callers never own or free them. Rows are matched to an organisation by code, while their ids are
 * derived from organisation and code together. Creating on demand runs in a set order: look up by
 * code, choose an id, then insert; a failing step returns its error and ends the chain.
 */
#include "db/chart.h"

#include <array>

#include "core/uuid.h"
#include "db/account_codes.h"

namespace bukira::db {

namespace {

// The order counts beyond display: kLaterAdditions below picks its rows by index (3, 5 and 6), so
// a row inserted above them would shift that choice to other accounts. The static_assert would not
// notice, as it checks that codes are present, not where they stand.
constexpr std::array<ChartAccount, 20> kDefaultChart{{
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

// Taking a string_view makes the comparison one of characters, not of pointers, and lets it run at
// compile time. A code constant that differs from the table's spelling therefore stops the build.
constexpr bool in_default_chart(std::string_view code) {
  for (const auto& account : kDefaultChart) {
    if (code == account.code) return true;
  }
  return false;
}

// The codes the engine names are accounts every organisation starts with.
static_assert(in_default_chart(chart::kCash) && in_default_chart(chart::kBank) &&
              in_default_chart(chart::kReceivables) && in_default_chart(chart::kInventory) &&
              in_default_chart(chart::kRightOfUse) && in_default_chart(chart::kFixedAssets) &&
              in_default_chart(chart::kTradePayables) && in_default_chart(chart::kBankLoans) &&
              in_default_chart(chart::kOwnerCapital) && in_default_chart(chart::kRetainedEarnings) &&
              in_default_chart(chart::kSalesRevenue) && in_default_chart(chart::kOtherRevenue) &&
              in_default_chart(chart::kSalaries) && in_default_chart(chart::kRent) &&
              in_default_chart(chart::kElectricity) && in_default_chart(chart::kSuppliesExpense) &&
              in_default_chart(chart::kTransport) && in_default_chart(chart::kTelephone) &&
              in_default_chart(chart::kCostOfGoodsSold));

// 1-4000, 1-6000 and 1-7000, in the default chart's order.
constexpr std::array<ChartAccount, 3> kLaterAdditions{{kDefaultChart[3], kDefaultChart[5], kDefaultChart[6]}};

// None of these codes is in kDefaultChart.
constexpr std::array<ChartAccount, 3> kFirstNeedAccounts{{
    {chart::kAccumulatedDepreciation, "Akumulasi Penyusutan", "asset"},
    {chart::kDepreciationExpense, "Beban Penyusutan", "expense"},
    {chart::kInventoryDifferences, "Selisih Persediaan", "expense"},
}};

}  // namespace

std::span<const ChartAccount> default_chart() { return kDefaultChart; }

std::span<const ChartAccount> later_chart_additions() { return kLaterAdditions; }

std::span<const ChartAccount> first_need_accounts() { return kFirstNeedAccounts; }

// The pointer leads into the static table and stays valid for the life of the program.
const ChartAccount* first_need_account(std::string_view code) {
  for (const auto& account : kFirstNeedAccounts) {
    if (code == account.code) return &account;
  }
  return nullptr;
}

// The line breaks keep the two parts apart: without them "ab" with "c" and "a" with "bc" would
// give one name. For organisation "org1" and code "1-1000" the name is "account\norg1\n1-1000".
// Changing this layout would change the derived ids, and they would no longer match rows already
// stored.
std::string account_id_for(std::string_view organization_id, std::string_view code) {
  std::string name = "account\n";
  name += organization_id;
  name += '\n';
  name += code;
  return name_uuid(name);
}

Result<std::string> new_account_id(Connection& conn, const std::string& organization_id, std::string_view code) {
  std::string id = account_id_for(organization_id, code);
  BUKIRA_TRY_ASSIGN(int64_t taken, conn.query_int("SELECT COUNT(*) FROM accounts WHERE id = ?1", id));
  // An account created as 5-3000 and later recoded to 5-3001 still holds the id derived from
  // 5-3000, so a new 5-3000 gets a random one.
  if (taken > 0) return new_uuid();
  return id;
}

Result<void> insert_account(Connection& conn, const NewAccount& account) {
  BUKIRA_TRY(conn.execute(
      "INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8)",
      account.id, account.organization_id, account.code, account.name, account.account_type, account.parent_id,
      account.created_at, account.created_at));
  return {};
}

Result<std::optional<AccountRef>> find_account(Connection& conn, const std::string& organization_id,
                                               std::string_view code) {
  // Posting commands look accounts up on every call: prepared once per connection.
  BUKIRA_TRY_ASSIGN(auto* stmt,
                    conn.cached("SELECT id, name FROM accounts WHERE organization_id = ?1 AND code = ?2 LIMIT 1"));
  // The cached statement outlives this call, so it must be reset on every way out, early error
  // returns included, or the next call would bind to a statement still in mid-run.
  const ResetOnExit reset(*stmt);
  stmt->bind_all(organization_id, code);
  BUKIRA_TRY_ASSIGN(bool found, stmt->step());
  if (!found) return std::optional<AccountRef>{};
  AccountRef account;
  BUKIRA_TRY_ASSIGN(account.id, stmt->text(0));
  BUKIRA_TRY_ASSIGN(account.name, stmt->text(1));
  return std::optional<AccountRef>{std::move(account)};
}

Result<std::optional<AccountRef>> find_account_in_group(Connection& conn, const std::string& organization_id,
                                                        std::string_view group) {
  // The group is bound as the start of a LIKE pattern: "3-2" becomes "3-2%" and matches "3-2000".
  // A "%" or "_" within it would act as a wildcard; the group constants hold only digits and
  // hyphens.
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT id, name FROM accounts WHERE organization_id = ?1 AND code LIKE ?2 "
                                          "|| '%' LIMIT 1",
                                          organization_id, group));
  BUKIRA_TRY_ASSIGN(bool found, stmt.step());
  if (!found) return std::optional<AccountRef>{};
  AccountRef account;
  BUKIRA_TRY_ASSIGN(account.id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(account.name, stmt.text(1));
  return std::optional<AccountRef>{std::move(account)};
}

Result<AccountRef> require_account(Connection& conn, const std::string& organization_id, std::string_view code,
                                   std::string_view missing) {
  // A failed read returns here with its own error, so the caller's text is used only when the
  // look-up succeeded and found no row.
  BUKIRA_TRY_ASSIGN(auto account, find_account(conn, organization_id, code));
  if (!account) return Error{std::string(missing)};
  return std::move(*account);
}

Result<std::string> ensure_account(Connection& conn, const std::string& organization_id, std::string_view code,
                                   std::string_view name, std::string_view account_type, const std::string& now) {
  BUKIRA_TRY_ASSIGN(auto found, find_account(conn, organization_id, code));
  // An existing account is taken as it stands: the name and type passed in are not compared with
  // it or written to it.
  if (found) return std::move(found->id);
  BUKIRA_TRY_ASSIGN(std::string id, new_account_id(conn, organization_id, code));
  BUKIRA_TRY(insert_account(
      conn, {id, organization_id, std::string(code), std::string(name), std::string(account_type), std::nullopt, now}));
  return id;
}

}  // namespace bukira::db
