#include "commands/reports/cash_flow_statement.h"

#include <array>
#include <optional>

#include "commands/reports/report_ledger.h"
#include "db/account_codes.h"

namespace bukira::commands {

namespace lr = ledger_read;

namespace {

enum class Section { operating, investing, financing };

// How a rule names its accounts. An account takes the first rule naming its
// exact code, else the first naming a beginning of its code, else the one
// naming its type; so every balance-sheet account that is not cash has
// exactly one row, whatever codes the user adds.
enum class Pick { code, prefix, type };

struct AdjustmentRule {
  std::string_view label;
  Section section;
  Pick pick;
  std::string_view match;
};

// In the statement's order. The five accounts of the default chart named by
// code keep rows of their own; the rest of their groups have a "lainnya" row.
constexpr std::array<AdjustmentRule, 16> kRules{{
    // Depreciation is an expense that moved no cash: added back.
    {"Penyusutan aset tetap", Section::operating, Pick::code, chart::kAccumulatedDepreciation},
    {"Perubahan piutang usaha", Section::operating, Pick::code, chart::kReceivables},
    {"Perubahan persediaan", Section::operating, Pick::code, chart::kInventory},
    {"Perubahan utang usaha", Section::operating, Pick::code, chart::kTradePayables},
    {"Perubahan piutang lainnya", Section::operating, Pick::prefix, chart::kReceivablesGroup},
    {"Perubahan persediaan lainnya", Section::operating, Pick::prefix, chart::kInventoryGroup},
    {"Perubahan perlengkapan", Section::operating, Pick::prefix, chart::kSuppliesGroup},
    {"Perubahan sewa dibayar di muka", Section::operating, Pick::prefix, chart::kRightOfUseGroup},
    {"Perubahan utang pajak", Section::operating, Pick::prefix, chart::kTaxPayablesGroup},
    {"Perubahan liabilitas lainnya", Section::operating, Pick::type, "liability"},
    {"Perubahan aset tetap", Section::investing, Pick::prefix, chart::kFixedAssetsGroup},
    {"Perubahan aset lainnya", Section::investing, Pick::type, "asset"},
    {"Setoran/penarikan modal", Section::financing, Pick::code, chart::kOwnerCapital},
    {"Perubahan utang bank", Section::financing, Pick::code, chart::kBankLoans},
    {"Perubahan pinjaman lainnya", Section::financing, Pick::prefix, chart::kLoansGroup},
    {"Prive dan ekuitas lainnya", Section::financing, Pick::type, "equity"},
}};

bool is_cash(const lr::AccountTotals& account) {
  return account.type == "asset" &&
         (account.code.starts_with(chart::kCashGroup) || account.code.starts_with(chart::kBankGroup));
}

std::optional<size_t> rule_of(const lr::AccountTotals& account) {
  for (const Pick pick : {Pick::code, Pick::prefix, Pick::type}) {
    for (size_t i = 0; i < kRules.size(); ++i) {
      const auto& rule = kRules[i];
      if (rule.pick != pick) continue;
      const bool hit = pick == Pick::code     ? account.code == rule.match
                       : pick == Pick::prefix ? account.code.starts_with(rule.match)
                                              : account.type == rule.match;
      if (hit) return i;
    }
  }
  return std::nullopt;  // not a balance-sheet type
}

}  // namespace

Result<IndirectCashFlow> indirect_cash_flow(db::Connection& conn, const std::string& organization_id,
                                            const std::string& start_date, const std::string& end_date,
                                            OnQueryFailure on_failure) {
  const auto period = lr::DateRange::period(start_date, end_date);
  std::optional<Error> failure;
  auto take = [&]<typename T>(Result<T> figure) -> T {
    if (figure) return std::move(*figure);
    if (!failure) failure = std::move(figure).error();
    return T{};
  };

  IndirectCashFlow f;
  // The income statement's own net profit of the period.
  f.net_income = take(lr::income_of(conn, organization_id, period, lr::ClosingEntry::left_out)).net();

  // Each rule's change, debits minus credits of its accounts, added in code order.
  std::array<double, kRules.size()> change{};
  for (const auto& account :
       take(lr::totals_by_account(conn, organization_id, lr::kBalanceTypes, period, lr::ClosingEntry::left_out))) {
    if (is_cash(account)) continue;
    if (const auto rule = rule_of(account)) change[*rule] += account.totals.debit - account.totals.credit;
  }
  for (const auto& account : take(lr::totals_by_account(
           conn, organization_id, lr::kAsset, lr::DateRange::before_date(start_date), lr::ClosingEntry::counted))) {
    if (is_cash(account)) f.opening_cash += account.totals.net;
  }
  if (failure && on_failure == OnQueryFailure::fail) return std::move(*failure);

  f.operating.total = f.net_income;
  for (size_t i = 0; i < kRules.size(); ++i) {
    if (change[i] == 0) continue;
    auto& section = kRules[i].section == Section::operating   ? f.operating
                    : kRules[i].section == Section::investing ? f.investing
                                                              : f.financing;
    section.rows.push_back({kRules[i].label, -change[i]});
    section.total -= change[i];
  }
  f.net_change = (f.financing.total + f.operating.total) + f.investing.total;
  f.closing_cash = f.opening_cash + f.net_change;
  return f;
}

}  // namespace bukira::commands
