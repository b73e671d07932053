/*
 * Decides whether a pull is loaded in bulk and, if so, keeps derived tables and indexes out of the
 * way until its end. prepare decides, begin sets them aside, reading_entry_lines brings one index
 * back early when a statement needs it, and finish builds the rest. For a small pull these steps
 * do nothing.
 */
#include "commands/sync/bulk_load.h"

#include <algorithm>
#include <cstdint>

#include "db/derived_tables.h"
#include "db/schema.h"

namespace bukira::commands {

namespace {

// Pulls of fewer entries keep the derived tables and indexes row by row.
constexpr int64_t kBulkLoadEntries = 1000;

Result<bool> is_bulk_load(db::Connection& conn, const std::vector<RemoteRecord>& records) {
  const auto entries = static_cast<int64_t>(std::count_if(
      records.begin(), records.end(), [](const RemoteRecord& r) { return r.entity_type == "journal_entry"; }));
  if (entries < kBulkLoadEntries) return false;
  BUKIRA_TRY_ASSIGN(int64_t stored, conn.query_int("SELECT COUNT(*) FROM journal_entries"));
  // Bulk means at least a quarter of what is stored: 1000 entries qualify against 4000 stored, but
  // not against 4001.
  return entries * 4 >= stored;
}

}  // namespace

Result<BulkLoad> BulkLoad::prepare(db::Connection& conn, const std::vector<RemoteRecord>& records) {
  BUKIRA_TRY_ASSIGN(const bool bulk, is_bulk_load(conn, records));
  return BulkLoad(conn, bulk);
}

BulkLoad::BulkLoad(BulkLoad&& other) noexcept
    : conn_(other.conn_),
      active_(other.active_),
      entry_lines_aside_(other.entry_lines_aside_) {
  // Otherwise the moved-from object's destructor would truncate the log as well.
  other.active_ = false;
}

BulkLoad::~BulkLoad() {
  // When another process's reader keeps the log, the size limit cuts it back later.
  if (active_) (void)conn_->truncate_log();
}

Result<void> BulkLoad::begin() {
  if (!active_) return {};
  BUKIRA_TRY(db::pause_derived_tables(*conn_));
  BUKIRA_TRY(db::pause_read_indexes(*conn_));
  BUKIRA_TRY(db::drop_entry_lines_index(*conn_));
  entry_lines_aside_ = true;
  return {};
}

Result<void> BulkLoad::reading_entry_lines() {
  if (!entry_lines_aside_) return {};
  BUKIRA_TRY(db::build_entry_lines_index(*conn_));
  entry_lines_aside_ = false;
  return {};
}

Result<void> BulkLoad::finish() {
  if (!active_) return {};
  // Does nothing if the index was already rebuilt during the load.
  BUKIRA_TRY(reading_entry_lines());
  BUKIRA_TRY(db::rebuild_read_indexes(*conn_));
  return db::rebuild_derived_tables(*conn_);
}

}  // namespace bukira::commands
