#include "db/chart.h"

#include <array>

namespace bukira::db {

namespace {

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

// 1-4000, 1-6000 and 1-7000, in the default chart's order.
constexpr std::array<ChartAccount, 3> kLaterAdditions{{kDefaultChart[3], kDefaultChart[5], kDefaultChart[6]}};

}  // namespace

std::span<const ChartAccount> default_chart() { return kDefaultChart; }

std::span<const ChartAccount> later_chart_additions() { return kLaterAdditions; }

Result<void> insert_account(Connection& conn, const NewAccount& account) {
  BUKIRA_TRY(conn.execute(
      "INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8)",
      account.id, account.organization_id, account.code, account.name, account.account_type, account.parent_id,
      account.created_at, account.created_at));
  return {};
}

}  // namespace bukira::db
