#pragma once
// Notices: what happened to the books without the owner's doing (a document
// or an entry that synchronisation gave another number, a deleted contact
// brought back because another installation used it, a removed product that
// another installation sold meanwhile, a payment taken on one installation for
// a document voided on another, a stock correction booked outside the month
// it belongs to because that month is closed here), kept so the owner can
// read why.
// They are rows of `notifications`, shown by `get_notifications` after the
// reminders computed from the books for kNoticeDays days after they happened.

#include <string>

#include "core/result.h"
#include "db/db_state.h"

namespace bukira::commands {

inline constexpr int kNoticeDays = 30;

enum class NoticeType {
  document_renumbered,
  record_restored,
  voided_document_paid,
  removed_in_use,
  stock_opening_changed,
  stock_correction_moved,
};

// The notification type a notice is listed under.
const char* notification_type_of(NoticeType type);

struct Notice {
  std::string organization_id;
  NoticeType type = NoticeType::document_renumbered;
  std::string title;
  std::string message;
  std::string reference_type;  // what the notice is about: "invoice", "journal_entry", "contact", …
  std::string reference_id;
};

// Stores the notice on the caller's locked connection, inside its transaction
// when it has one; a notice about the same reference and of the same type
// replaces the earlier one.
Result<void> store_notice(db::Db& db, const Notice& notice);

}  // namespace bukira::commands
