/*
 * Keeps a queue of entry ids for each organisation and run kind: record_run_entry appends to it,
 * and take_run_entries reads it in order and empties it. Rows store the kind under its name from
 * name_of, the same name read_run_kind accepts.
 */
#include "ledger/run_entries.h"

namespace bukira::ledger {

namespace {

const char* name_of(RunKind kind) {
  switch (kind) {
    case RunKind::scheduled:
      return "scheduled";
    case RunKind::depreciation:
      return "depreciation";
    case RunKind::correction:
      return "correction";
  }
  return "";
}

}  // namespace

Result<RunKind> read_run_kind(std::string_view name) {
  // A new kind must join this list too, or its name is refused even though name_of knows it.
  for (RunKind kind : {RunKind::scheduled, RunKind::depreciation, RunKind::correction}) {
    if (name == name_of(kind)) return kind;
  }
  return Error{"Jenis proses tidak dikenal: " + std::string(name)};
}

// MAX without GROUP BY yields one row even from an empty queue, so the first entry gets position
// 1; after 1 and 2 the next gets 3.
Result<void> record_run_entry(db::Connection& conn, const std::string& organization_id, RunKind kind,
                              const std::string& entry_id) {
  // Positions restart once taken; the key's index finds the last one.
  return conn.execute_cached("INSERT INTO run_entries (organization_id, run_kind, position, entry_id) "
                             "SELECT ?1, ?2, COALESCE(MAX(position), 0) + 1, ?3 FROM run_entries "
                             "WHERE organization_id = ?1 AND run_kind = ?2",
                             organization_id, name_of(kind), entry_id);
}

Result<std::vector<std::string>> take_run_entries(db::Connection& conn, const std::string& organization_id,
                                                  RunKind kind) {
  // The delete below takes every row of the kind, not just those read, so both share a
  // transaction: an entry recorded between them would be forgotten without being returned.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT entry_id FROM run_entries WHERE organization_id = ?1 AND "
                                          "run_kind = ?2 ORDER BY position",
                                          organization_id, name_of(kind)));
  BUKIRA_TRY_ASSIGN(auto ids,
                    db::collect_rows<std::string>(stmt, [](const db::Statement& row) { return row.text(0); }));
  BUKIRA_TRY(conn.execute("DELETE FROM run_entries WHERE organization_id = ?1 AND run_kind = ?2", organization_id,
                          name_of(kind)));
  BUKIRA_TRY(tx.commit());
  return ids;
}

}  // namespace bukira::ledger
