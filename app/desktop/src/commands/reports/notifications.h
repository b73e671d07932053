#pragma once
// Reminders computed afresh from the books on every request: invoices long
// overdue, bills falling due, invoices and bills paid beyond their totals,
// the previous month not closed, cash low against recent spending, products
// out of stock and PPh Final of the previous month not yet paid; then the
// notices of what happened to the books without the owner's doing
// (commands/books/notices.h).

#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct Notification {
  std::string id;
  std::string notification_type;
  std::string title;
  std::string message;
  std::string severity;

  static constexpr auto fields() {
    return std::tuple{field("id", &Notification::id), field("notification_type", &Notification::notification_type),
                      field("title", &Notification::title), field("message", &Notification::message),
                      field("severity", &Notification::severity)};
  }
};

// Overdue invoices, bills due within three days, overpaid invoices, overpaid
// bills, the closing reminder (from day 11 of the local month), low cash,
// out-of-stock products, the PPh Final reminder (from day 16) and the notices
// of the last 30 days, in that order. The document, product and notice lists
// fail the call when they cannot be read; the single figures read 0 on
// failure.
Result<std::vector<Notification>> get_notifications(db::DbState& state, std::string organization_id);

}  // namespace bukira::commands
