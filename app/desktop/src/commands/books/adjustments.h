#pragma once
// Period-end adjusting entries, and the listing of a period's adjustments
// together with the depreciation and stock-count entries the system posts itself.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/books/journal.h"
#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

using AdjustmentLineInput = EntryLineInput<"AdjustmentLineInput">;
using CreateAdjustmentInput = EntryInput<"CreateAdjustmentInput", AdjustmentLineInput>;

struct AdjustmentLine {
  std::string account_code;
  std::string account_name;
  double debit_amount = 0;
  double credit_amount = 0;
  std::optional<std::string> description;

  static constexpr auto fields() {
    return std::tuple{
        field("account_code", &AdjustmentLine::account_code), field("account_name", &AdjustmentLine::account_name),
        field("debit_amount", &AdjustmentLine::debit_amount), field("credit_amount", &AdjustmentLine::credit_amount),
        field("description", &AdjustmentLine::description)};
  }
};

struct AdjustmentEntry {
  std::string id;
  int64_t entry_number = 0;
  std::string date;
  std::string description;
  std::string source_type;
  double total = 0;                   // the listed lines' debits
  std::vector<AdjustmentLine> lines;  // largest debit first

  static constexpr auto fields() {
    return std::tuple{field("id", &AdjustmentEntry::id),
                      field("entry_number", &AdjustmentEntry::entry_number),
                      field("date", &AdjustmentEntry::date),
                      field("description", &AdjustmentEntry::description),
                      field("source_type", &AdjustmentEntry::source_type),
                      field("total", &AdjustmentEntry::total),
                      field("lines", &AdjustmentEntry::lines)};
  }
};

// Posts one entry balanced to the sen of source type "adjustment" with
// its audit row, all in one transaction; refused when the date lies in a
// closed period. Replies the new entry's id.
Result<std::string> create_adjustment_entry(db::DbState& db, CreateAdjustmentInput input);

// The organisation's adjustment, depreciation and stock-count entries dated in
// the period (both ends inclusive), by date then number.
Result<std::vector<AdjustmentEntry>> list_adjustment_entries(db::DbState& db, std::string organization_id,
                                                             std::string period_start, std::string period_end);

}  // namespace bukira::commands
