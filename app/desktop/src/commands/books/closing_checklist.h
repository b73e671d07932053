#pragma once
// The month-end closing checklist: what is still open in a period before it
// may be closed.

#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct ChecklistItem {
  std::string item_type;  // "balance", "invoices", "bills", "entries", "amortization" or "status"
  std::string description;
  bool resolved = false;

  static constexpr auto fields() {
    return std::tuple{
        field("item_type", &ChecklistItem::item_type),
        field("description", &ChecklistItem::description),
        field("resolved", &ChecklistItem::resolved),
    };
  }
};

struct ClosingChecklist {
  std::string period_start;
  std::string period_end;
  std::vector<ChecklistItem> items;
  bool all_resolved = false;

  static constexpr auto fields() {
    return std::tuple{
        field("period_start", &ClosingChecklist::period_start),
        field("period_end", &ClosingChecklist::period_end),
        field("items", &ClosingChecklist::items),
        field("all_resolved", &ClosingChecklist::all_resolved),
    };
  }
};

// Counts, for the period (both ends inclusive, text comparison): unbalanced
// posted entries, open invoices and bills, all entries, and asset or rent
// purchases not yet registered as assets; adds a "status" item when exactly
// this period is closed. Reads only; a count that cannot be read counts 0.
Result<ClosingChecklist> get_closing_checklist(db::DbState& db, std::string organization_id, std::string period_start,
                                               std::string period_end);

}  // namespace bukira::commands
