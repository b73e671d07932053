#include "commands/sync.h"

namespace bukira::commands {

namespace {

using command::Json;

Json optional_text(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// The entry row as a data object, keys in ascending byte order like every
// free-form object the back-end writes ("lines" is added in its place later).
Result<Json> read_entry_object(db::Connection& conn, const std::string& id) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT id, organization_id, entry_number, date, description, source_type, "
                                          "source_id, is_posted, created_at, updated_at FROM journal_entries "
                                          "WHERE id = ?1",
                                          id));
  BUKIRA_TRY(stmt.first_row());
  BUKIRA_TRY_ASSIGN(auto entry_id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(auto organization_id, stmt.text(1));
  BUKIRA_TRY_ASSIGN(int64_t entry_number, stmt.integer(2));
  BUKIRA_TRY_ASSIGN(auto date, stmt.text(3));
  BUKIRA_TRY_ASSIGN(auto description, stmt.text(4));
  BUKIRA_TRY_ASSIGN(auto source_type, stmt.optional_text(5));
  BUKIRA_TRY_ASSIGN(auto source_id, stmt.optional_text(6));
  BUKIRA_TRY_ASSIGN(int64_t is_posted, stmt.integer(7));
  BUKIRA_TRY_ASSIGN(auto created_at, stmt.text(8));
  BUKIRA_TRY_ASSIGN(auto updated_at, stmt.text(9));

  Json entry = Json::object();
  entry["created_at"] = created_at;
  entry["date"] = date;
  entry["description"] = description;
  entry["entry_number"] = entry_number;
  entry["id"] = entry_id;
  entry["is_posted"] = is_posted;
  entry["lines"] = Json::array();
  entry["organization_id"] = organization_id;
  entry["source_id"] = optional_text(source_id);
  entry["source_type"] = optional_text(source_type);
  entry["updated_at"] = updated_at;
  return entry;
}

Result<Json> read_line_object(const db::Statement& row) {
  BUKIRA_TRY_ASSIGN(auto id, row.text(0));
  BUKIRA_TRY_ASSIGN(auto account_id, row.text(1));
  BUKIRA_TRY_ASSIGN(double debit, row.real(2));
  BUKIRA_TRY_ASSIGN(double credit, row.real(3));
  BUKIRA_TRY_ASSIGN(auto description, row.optional_text(4));
  Json line = Json::object();
  line["account_id"] = account_id;
  line["credit_amount"] = credit;
  line["debit_amount"] = debit;
  line["description"] = optional_text(description);
  line["id"] = id;
  return line;
}

}  // namespace

Result<std::optional<RemoteEntity>> get_journal_sync_payload(db::DbState& state, std::string journal_entry_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  std::string timestamp = db.timestamp();

  auto entry = read_entry_object(conn, journal_entry_id);
  if (!entry) return std::optional<RemoteEntity>{};

  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT id, account_id, debit_amount, credit_amount, description FROM "
                                          "journal_lines WHERE journal_entry_id = ?1 ORDER BY rowid",
                                          journal_entry_id));
  Json& lines = (*entry)["lines"];
  while (true) {
    // A failure while stepping fails the call: a payload missing some of its
    // lines would replace the entry elsewhere with a partial one.
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) break;
    // A row that cannot be read is left out; the others still travel.
    if (auto line = read_line_object(stmt)) lines.push_back(std::move(line).value());
  }

  return std::optional<RemoteEntity>{RemoteEntity{"journal_entry", std::move(journal_entry_id), "create",
                                                  std::move(entry).value(), std::move(timestamp)}};
}

Result<std::vector<std::string>> list_journal_ids_for_org(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt,
                    db.conn().query("SELECT id FROM journal_entries WHERE organization_id = ?1", organization_id));
  std::vector<std::string> ids;
  while (true) {
    // As above: a list cut short by a failure must not pass for the whole list.
    BUKIRA_TRY_ASSIGN(bool row, stmt.step());
    if (!row) break;
    if (auto id = stmt.text(0)) ids.push_back(std::move(id).value());
  }
  return ids;
}

}  // namespace bukira::commands
