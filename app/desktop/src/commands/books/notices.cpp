/*
 * Stores a notice as a row of `notifications`, keyed by organisation, type name and reference. The
 * enum is turned into its text once, and the same text serves both the deletion and the insert, so
 * a repeated notice finds its predecessor.
 */
#include "commands/books/notices.h"

#include "core/uuid.h"

namespace bukira::commands {

const char* notification_type_of(NoticeType type) {
  switch (type) {
    case NoticeType::document_renumbered:
      return "document_renumbered";
    case NoticeType::record_restored:
      return "record_restored";
    case NoticeType::voided_document_paid:
      return "voided_document_paid";
    case NoticeType::removed_in_use:
      return "removed_in_use";
    case NoticeType::stock_opening_changed:
      return "stock_opening_changed";
    case NoticeType::stock_correction_moved:
      return "stock_correction_moved";
  }
  // Reached only by a value that matches none of the cases.
  return "record_restored";
}

Result<void> store_notice(db::Db& db, const Notice& notice) {
  auto& conn = db.conn();
  const char* type = notification_type_of(notice.type);
  // Deleting first, rather than updating, gives a repeated notice a new id, a new time and the
  // unread state.
  BUKIRA_TRY(conn.execute_cached(
      "DELETE FROM notifications WHERE organization_id = ?1 AND notification_type = ?2 AND reference_type = ?3 "
      "AND reference_id = ?4",
      notice.organization_id, type, notice.reference_type, notice.reference_id));
  return conn.execute_cached(
      "INSERT INTO notifications (id, organization_id, notification_type, title, message, reference_type, "
      "reference_id, is_read, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, ?8)",
      new_uuid(), notice.organization_id, type, notice.title, notice.message, notice.reference_type,
      notice.reference_id, db.timestamp());
}

}  // namespace bukira::commands
