#pragma once
// Which account codes label a cash line of the cash-flow statement, written
// once. A cash line is labelled by its counterpart's code: the first rule,
// in this order, that names cash moved in the line's direction and one of
// whose prefixes begins the code decides its section and label. Cash paid
// out that no rule names carries its entry's description.
//
// Two forms are built from this table: the report's labels
// (commands/reports) and the condition by which the derived cash-flow lines
// keep an entry's description (db/derived_tables.cpp). A book keeps that
// condition in its triggers and the decisions it made in cash_flow_lines;
// when the table changes, the next start finds triggers that are not this
// version's and decides every cash line again.

#include <array>
#include <string_view>

#include "db/account_codes.h"

namespace bukira::db {

// The sections of the statement, in the order of the reply.
enum class CashSection { operating, investing, financing };

struct CashFlowRule {
  // The code begins with one of these; unused places are empty (every place
  // is written: GCC 12 cannot read a defaulted one in a constant expression).
  std::array<std::string_view, 3> prefixes;
  CashSection section;
  // The labels of cash received and of cash paid out; empty where the rule
  // names no movement in that direction.
  std::string_view inflow;
  std::string_view outflow;
};

inline constexpr std::array<CashFlowRule, 7> kCashFlowRules{{
    {{chart::kRightOfUseGroup, chart::kFixedAssetsGroup, ""}, CashSection::investing, "Penjualan aset tetap",
     "Pembelian aset tetap"},
    {{chart::kEquityClass, "", ""}, CashSection::financing, "Setoran modal", "Penarikan modal / dividen"},
    {{chart::kLoansGroup, "", ""}, CashSection::financing, "Penerimaan pinjaman", "Pembayaran pinjaman"},
    {{chart::kReceivablesGroup, chart::kRevenueClass, ""}, CashSection::operating, "Penerimaan dari pelanggan", ""},
    // Before the expense class: cost of goods sold is paid to suppliers.
    {{chart::kTradePayablesGroup, chart::kInventoryGroup, chart::kCostOfGoodsGroup}, CashSection::operating, "",
     "Pembayaran kepada pemasok"},
    {{chart::kExpenseClass, chart::kOtherExpenseClass, ""}, CashSection::operating, "", "Pembayaran beban operasional"},
    {{chart::kTaxPayablesGroup, "", ""}, CashSection::operating, "", "Pembayaran pajak"},
}};

// What no rule names: cash received, and cash paid out whose entry has no
// description (operating both).
inline constexpr std::string_view kOtherReceipts = "Penerimaan operasional lain";
inline constexpr std::string_view kOtherPayments = "Pembayaran operasional lain";

// The rule that names cash moved this way against a counterpart with `code`
// ("" when the entry has no other line), or nullptr.
constexpr const CashFlowRule* cash_flow_rule(bool outflow, std::string_view code) {
  for (const auto& rule : kCashFlowRules) {
    if ((outflow ? rule.outflow : rule.inflow).empty()) continue;
    for (auto prefix : rule.prefixes) {
      if (!prefix.empty() && code.starts_with(prefix)) return &rule;
    }
  }
  return nullptr;
}

}  // namespace bukira::db
