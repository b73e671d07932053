#include "commands/sync/sync.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>

#include "db/schema.h"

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


namespace {

// --- export -------------------------------------------------------------

enum class Kind { Text, OptionalText, Integer, Real };

struct Column {
  const char* name;
  Kind kind;
};

// Appends one column as its kind; false when the stored value is of another class.
bool write_column(std::string& out, const db::Statement& row, int index, Kind kind) {
  switch (kind) {
    case Kind::Text: {
      auto v = row.text(index);
      if (!v) return false;
      command::append_json_string(out, *v);
      return true;
    }
    case Kind::OptionalText: {
      auto v = row.optional_text(index);
      if (!v) return false;
      if (*v) command::append_json_string(out, **v);
      else out += "null";
      return true;
    }
    case Kind::Integer: {
      auto v = row.integer(index);
      if (!v) return false;
      out += std::to_string(*v);
      return true;
    }
    case Kind::Real: {
      auto v = row.real(index);
      if (!v) return false;
      out += command::format_reply_double(*v);  // null when not finite
      return true;
    }
  }
  return false;
}

struct ExportType {
  const char* entity_type;
  const char* table;
  std::vector<Column> columns;  // in the order selected
};

const std::array<ExportType, 6>& export_types() {
  using K = Kind;
  static const std::array<ExportType, 6> types{{
      {"account", "accounts",
       {{"id", K::Text}, {"organization_id", K::Text}, {"code", K::Text}, {"name", K::Text},
        {"account_type", K::Text}, {"parent_id", K::OptionalText}, {"is_active", K::Integer},
        {"created_at", K::Text}, {"updated_at", K::Text}}},
      {"contact", "contacts",
       {{"id", K::Text}, {"organization_id", K::Text}, {"name", K::Text}, {"contact_type", K::Text},
        {"email", K::OptionalText}, {"phone", K::OptionalText}, {"address", K::OptionalText},
        {"tax_id", K::OptionalText}, {"created_at", K::Text}, {"updated_at", K::Text}}},
      {"product", "products",
       {{"id", K::Text}, {"organization_id", K::Text}, {"name", K::Text}, {"sku", K::OptionalText},
        {"unit", K::Text}, {"average_cost", K::Real}, {"quantity_on_hand", K::Real}, {"is_active", K::Integer},
        {"created_at", K::Text}, {"updated_at", K::Text}}},
      {"journal_entry", "journal_entries",
       {{"id", K::Text}, {"organization_id", K::Text}, {"entry_number", K::Integer}, {"date", K::Text},
        {"description", K::Text}, {"source_type", K::OptionalText}, {"source_id", K::OptionalText},
        {"is_posted", K::Integer}, {"created_at", K::Text}, {"updated_at", K::Text}}},
      {"bill", "bills",
       {{"id", K::Text}, {"organization_id", K::Text}, {"bill_number", K::Text}, {"contact_id", K::Text},
        {"date", K::Text}, {"due_date", K::Text}, {"status", K::Text}, {"total_amount", K::Real},
        {"journal_entry_id", K::OptionalText}, {"notes", K::OptionalText}, {"created_at", K::Text},
        {"updated_at", K::Text}}},
      {"invoice", "invoices",
       {{"id", K::Text}, {"organization_id", K::Text}, {"invoice_number", K::Text}, {"contact_id", K::Text},
        {"date", K::Text}, {"due_date", K::Text}, {"status", K::Text}, {"total_amount", K::Real},
        {"journal_entry_id", K::OptionalText}, {"notes", K::OptionalText}, {"created_at", K::Text},
        {"updated_at", K::Text}}},
  }};
  return types;
}

std::string select_of(const ExportType& type) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < type.columns.size(); ++i) {
    if (i) sql += ", ";
    sql += type.columns[i].name;
  }
  return sql + " FROM " + type.table + " WHERE organization_id = ?1";
}

// The positions of a type's columns (and of "lines", as the last position)
// in ascending byte order of their names.
std::vector<size_t> key_order(const ExportType& type) {
  std::vector<std::string_view> names;
  for (const auto& c : type.columns) names.emplace_back(c.name);
  if (std::string_view(type.entity_type) == "journal_entry") names.emplace_back("lines");
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  return order;
}

// Appends the entry's lines as an array, each line an object with its keys
// in ascending byte order. A line that cannot be read is left out; a failure
// while stepping ends the list.
void write_lines(std::string& out, db::Statement& lines, const std::string& entry_id) {
  lines.reset();
  lines.bind(1, entry_id);
  out += '[';
  bool first = true;
  while (true) {
    auto line = lines.step();
    if (!line || !*line) break;
    auto id = lines.text(0);
    auto account_id = lines.text(1);
    auto debit = lines.real(2);
    auto credit = lines.real(3);
    auto description = lines.optional_text(4);
    if (!id || !account_id || !debit || !credit || !description) continue;
    if (!first) out += ',';
    first = false;
    out += R"({"account_id":)";
    command::append_json_string(out, *account_id);
    out += R"(,"credit_amount":)";
    out += command::format_reply_double(*credit);
    out += R"(,"debit_amount":)";
    out += command::format_reply_double(*debit);
    out += R"(,"description":)";
    if (*description) command::append_json_string(out, **description);
    else out += "null";
    out += R"(,"id":)";
    command::append_json_string(out, *id);
    out += '}';
  }
  out += ']';
  lines.reset();
}

// Appends the row as a data object, keys in ascending byte order (a journal
// entry with its lines); false, with `out` partly written, when a column
// cannot be read.
bool write_row_object(std::string& out, const db::Statement& row, const ExportType& type,
                      const std::vector<size_t>& order, db::Statement& lines, const std::string& id) {
  out += '{';
  bool first = true;
  for (size_t i : order) {
    if (!first) out += ',';
    first = false;
    if (i == type.columns.size()) {
      out += R"("lines":)";
      write_lines(out, lines, id);
      continue;
    }
    command::append_json_string(out, type.columns[i].name);
    out += ':';
    if (!write_column(out, row, static_cast<int>(i), type.columns[i].kind)) return false;
  }
  out += '}';
  return true;
}

// --- apply ----------------------------------------------------------------

int apply_order(const std::string& entity_type) {
  static const std::array<std::pair<std::string_view, int>, 6> kOrder{
      {{"account", 0}, {"contact", 1}, {"product", 2}, {"journal_entry", 3}, {"invoice", 4}, {"bill", 5}}};
  for (const auto& [type, key] : kOrder)
    if (entity_type == type) return key;
  return 9;
}

// The table of each entity type, from this fixed map only.
const char* table_of(const std::string& entity_type) {
  static const std::array<std::pair<std::string_view, const char*>, 6> kTables{{{"account", "accounts"},
                                                                                {"contact", "contacts"},
                                                                                {"product", "products"},
                                                                                {"journal_entry", "journal_entries"},
                                                                                {"invoice", "invoices"},
                                                                                {"bill", "bills"}}};
  for (const auto& [type, table] : kTables)
    if (entity_type == type) return table;
  return nullptr;
}

constexpr const char* kOtherOrganization = "Data milik organisasi lain";

const Json* member_of(const Json& data, const char* key) {
  if (!data.is_object()) return nullptr;
  auto it = data.find(key);
  return it == data.end() ? nullptr : &*it;
}

std::string text_of(const Json& data, const char* key) {
  const Json* m = member_of(data, key);
  return m && m->is_string() ? m->get<std::string>() : std::string();
}

std::optional<std::string> optional_text_of(const Json& data, const char* key) {
  const Json* m = member_of(data, key);
  if (m && m->is_string()) return m->get<std::string>();
  return std::nullopt;
}

double number_of(const Json& data, const char* key) {
  const Json* m = member_of(data, key);
  return m && m->is_number() ? m->get<double>() : 0.0;
}

int64_t integer_of(const Json& data, const char* key, int64_t fallback) {
  const Json* m = member_of(data, key);
  if (!m) return fallback;
  if (m->is_number_integer() && !m->is_number_unsigned()) return m->get<int64_t>();
  if (m->is_number_unsigned()) {
    const uint64_t u = m->get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return static_cast<int64_t>(u);
  }
  return fallback;
}

std::string remote_timestamp(const Json& data, const char* column, const db::Db& db) {
  auto given = [&](const char* key) {
    const Json* m = member_of(data, key);
    return m && m->is_string() && !m->get_ref<const std::string&>().empty() ? &m->get_ref<const std::string&>()
                                                                             : nullptr;
  };
  if (const std::string* own = given(column)) return *own;
  if (const std::string* created = given("created_at")) return *created;
  return db.timestamp();
}

// Applies records one by one on prepared statements kept for the call (a
// large pull runs the same few statements hundreds of thousands of times).
class Applier {
 public:
  Applier(db::Db& db, std::optional<std::string> organization_id)
      : db_(db), conn_(db.conn()), org_(std::move(organization_id)) {}

  enum class Outcome { Applied, Skipped };

  // Applies a run of records in order, adding each outcome to `result`; true
  // when none was refused. The run goes in under one savepoint; when a record
  // in it is refused, the run is undone and each half applied the same way,
  // down to single records, so that a refused record leaves nothing of itself
  // behind while every other record goes in as it would on its own.
  Result<bool> apply_run(std::span<const RemoteEntity* const> run, ApplyRemoteResult& result) {
    if (run.size() == 1) {
      auto outcome = apply_alone(*run.front());
      if (!outcome) {
        result.errors.push_back(run.front()->entity_type + "/" + run.front()->entity_id + ": " +
                                outcome.error().message);
        return false;
      }
      ++(*outcome == Outcome::Applied ? result.applied : result.skipped);
      return true;
    }
    {
      BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_run"));
      uint64_t applied = 0;
      uint64_t skipped = 0;
      bool refused = false;
      for (const RemoteEntity* record : run) {
        auto outcome = apply(*record);
        if (record->entity_type == "account") account_owners_.clear();
        if (!outcome) {
          refused = true;
          break;
        }
        ++(*outcome == Outcome::Applied ? applied : skipped);
      }
      if (!refused) {
        BUKIRA_TRY(savepoint.release());
        result.applied += applied;
        result.skipped += skipped;
        return true;
      }
    }
    account_owners_.clear();
    const size_t half = run.size() / 2;
    BUKIRA_TRY(apply_run(run.first(half), result));
    BUKIRA_TRY(apply_run(run.subspan(half), result));
    return false;
  }

 private:
  // Applies the record on its own: a refused record leaves nothing of itself
  // behind. A journal entry writes several rows and runs inside a savepoint;
  // every other record writes one row, which the engine undoes by itself.
  Result<Outcome> apply_alone(const RemoteEntity& record) {
    if (record.entity_type != "journal_entry") {
      auto outcome = apply(record);
      if (record.entity_type == "account") account_owners_.clear();
      return outcome;
    }
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    auto outcome = apply(record);
    if (outcome) {
      BUKIRA_TRY(savepoint.release());
    } else {
      account_owners_.clear();
    }
    return outcome;
  }

  Result<Outcome> apply(const RemoteEntity& record) {
    if (record.action == "create" || record.action == "update") {
      const char* table = table_of(record.entity_type);
      if (!table) return Outcome::Skipped;
      BUKIRA_TRY(upsert(record, table));
      return Outcome::Applied;
    }
    if (record.action == "delete") {
      const char* table = table_of(record.entity_type);
      if (!table) return Outcome::Skipped;
      BUKIRA_TRY(remove(record, table));
      return Outcome::Applied;
    }
    return Outcome::Skipped;
  }

  Result<db::Statement*> cached(std::string_view sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return &it->second;
    BUKIRA_TRY_ASSIGN(auto stmt, conn_.prepare(sql));
    return &statements_.emplace(std::string(sql), std::move(stmt)).first->second;
  }

  template <class... Args>
  Result<void> run(std::string_view sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, cached(sql));
    stmt->reset();
    stmt->bind_all(args...);
    auto done = stmt->run();
    stmt->reset();
    return done;
  }

  // The first column of the first row as a truth value.
  template <class... Args>
  Result<bool> exists(std::string_view sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, cached(sql));
    stmt->reset();
    stmt->bind_all(args...);
    auto row = stmt->step();
    const bool found = row && *row && stmt->integer_or_zero(0) != 0;
    stmt->reset();
    if (!row) return std::move(row).error();
    return found;
  }

  // The first column of the first row as text, if there is a row.
  Result<std::optional<std::string>> first_text(std::string_view sql, const std::string& arg) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, cached(sql));
    stmt->reset();
    stmt->bind_all(arg);
    auto row = stmt->step();
    std::optional<std::string> value;
    if (row && *row) value = stmt->text_or_empty(0);
    stmt->reset();
    if (!row) return std::move(row).error();
    return value;
  }

  // The organisation of the stored row with this id, if there is one.
  Result<std::optional<std::string>> owner_of(const char* table, const std::string& id) {
    if (std::string_view(table) == "accounts") {
      if (auto known = account_owners_.find(id); known != account_owners_.end()) return known->second;
    }
    BUKIRA_TRY_ASSIGN(auto owner, first_text(std::string("SELECT organization_id FROM ") + table + " WHERE id = ?1", id));
    if (std::string_view(table) == "accounts") account_owners_.emplace(id, owner);
    return owner;
  }

  // Refuses a row, or a reference, stored under another organisation.
  Result<void> check_bound(const char* table, const std::optional<std::string>& id) {
    if (!org_ || !id) return {};
    BUKIRA_TRY_ASSIGN(auto owner, owner_of(table, *id));
    if (owner && *owner != *org_) return Error{kOtherOrganization};
    return {};
  }

  Result<void> remove(const RemoteEntity& record, const char* table) {
    BUKIRA_TRY(check_bound(table, record.entity_id));
    if (record.entity_type == "journal_entry") {
      BUKIRA_TRY(run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", record.entity_id));
    }
    BUKIRA_TRY(run(std::string("DELETE FROM ") + table + " WHERE id = ?1", record.entity_id));
    return {};
  }

  Result<void> upsert(const RemoteEntity& record, const char* table) {
    const Json& d = record.data;
    const std::string org = text_of(d, "organization_id");
    if (org_) {
      if (org != *org_) return Error{kOtherOrganization};
      BUKIRA_TRY(check_bound(table, record.entity_id));
    }
    const std::string created = remote_timestamp(d, "created_at", db_);
    const std::string updated = remote_timestamp(d, "updated_at", db_);
    const std::string& id = record.entity_id;
    const std::string& type = record.entity_type;

    if (type == "account") {
      BUKIRA_TRY(check_bound("accounts", optional_text_of(d, "parent_id")));
      BUKIRA_TRY(run("INSERT OR REPLACE INTO accounts (id, organization_id, code, name, account_type, "
                               "parent_id, is_active, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                               "?8, ?9)",
                               id, org, text_of(d, "code"), text_of(d, "name"), text_of(d, "account_type"),
                               optional_text_of(d, "parent_id"), integer_of(d, "is_active", 1), created, updated));
    } else if (type == "contact") {
      BUKIRA_TRY(run("INSERT OR REPLACE INTO contacts (id, organization_id, name, contact_type, email, "
                               "phone, address, tax_id, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, "
                               "?7, ?8, ?9, ?10)",
                               id, org, text_of(d, "name"), text_of(d, "contact_type"), optional_text_of(d, "email"),
                               optional_text_of(d, "phone"), optional_text_of(d, "address"),
                               optional_text_of(d, "tax_id"), created, updated));
    } else if (type == "product") {
      // An update keeps the columns the record does not carry (selling price, category).
      BUKIRA_TRY(run(
          "INSERT INTO products (id, organization_id, name, sku, unit, average_cost, quantity_on_hand, is_active, "
          "created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(id) DO UPDATE SET "
          "organization_id = excluded.organization_id, name = excluded.name, sku = excluded.sku, unit = "
          "excluded.unit, average_cost = excluded.average_cost, quantity_on_hand = excluded.quantity_on_hand, "
          "is_active = excluded.is_active, created_at = excluded.created_at, updated_at = excluded.updated_at",
          id, org, text_of(d, "name"), optional_text_of(d, "sku"), text_of(d, "unit"), number_of(d, "average_cost"),
          number_of(d, "quantity_on_hand"), integer_of(d, "is_active", 1), created, updated));
    } else if (type == "journal_entry") {
      const int64_t number = integer_of(d, "entry_number", 0);
      // REPLACE removes the stored rows that hold the entry's id or its number
      // (and makes the engine keep an undo record of every statement); a new
      // entry under a free number is the same plain insert without it.
      BUKIRA_TRY_ASSIGN(const bool taken,
                        exists("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE id = ?1) OR EXISTS (SELECT 1 FROM "
                               "journal_entries WHERE organization_id = ?2 AND entry_number = ?3)",
                               id, org, number));
      BUKIRA_TRY(run(taken ? "INSERT OR REPLACE INTO journal_entries (id, organization_id, entry_number, date, "
                             "description, source_type, source_id, is_posted, created_at, updated_at)\nVALUES "
                             "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)"
                           : "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                             "source_type, source_id, is_posted, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, "
                             "?6, ?7, ?8, ?9, ?10)",
                     id, org, number, text_of(d, "date"), text_of(d, "description"),
                     optional_text_of(d, "source_type"), optional_text_of(d, "source_id"),
                     integer_of(d, "is_posted", 1), created, updated));
      if (const Json* lines = member_of(d, "lines"); lines && lines->is_array()) BUKIRA_TRY(replace_lines(id, *lines));
    } else if (type == "invoice" || type == "bill") {
      const bool bill = type == "bill";
      BUKIRA_TRY(check_bound("contacts", optional_text_of(d, "contact_id")));
      BUKIRA_TRY(check_bound("journal_entries", optional_text_of(d, "journal_entry_id")));
      if (bill) {
        // An update keeps the bill's category, which the record does not carry.
        BUKIRA_TRY(run(
            "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
            "journal_entry_id, notes, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
            "?12) ON CONFLICT(id) DO UPDATE SET organization_id = excluded.organization_id, bill_number = "
            "excluded.bill_number, contact_id = excluded.contact_id, date = excluded.date, due_date = "
            "excluded.due_date, status = excluded.status, total_amount = excluded.total_amount, journal_entry_id = "
            "excluded.journal_entry_id, notes = excluded.notes, created_at = excluded.created_at, updated_at = "
            "excluded.updated_at",
            id, org, text_of(d, "bill_number"), text_of(d, "contact_id"), text_of(d, "date"), text_of(d, "due_date"),
            text_of(d, "status"), number_of(d, "total_amount"), optional_text_of(d, "journal_entry_id"),
            optional_text_of(d, "notes"), created, updated));
      } else {
        BUKIRA_TRY(run(
            "INSERT OR REPLACE INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, "
            "status, total_amount, journal_entry_id, notes, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, "
            "?6, ?7, ?8, ?9, ?10, ?11, ?12)",
            id, org, text_of(d, "invoice_number"), text_of(d, "contact_id"), text_of(d, "date"),
            text_of(d, "due_date"), text_of(d, "status"), number_of(d, "total_amount"),
            optional_text_of(d, "journal_entry_id"), optional_text_of(d, "notes"), created, updated));
      }
    }
    return {};
  }

  // The record's lines replace the stored ones. Elements without an id are
  // left out; a line on an unknown account, or under an id that another
  // entry owns, refuses the whole record.
  Result<void> replace_lines(const std::string& entry_id, const Json& lines) {
    BUKIRA_TRY(run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", entry_id));
    for (const Json& line : lines) {
      const std::string line_id = text_of(line, "id");
      if (line_id.empty()) continue;
      const std::string account_id = text_of(line, "account_id");
      BUKIRA_TRY_ASSIGN(auto account_owner, owner_of("accounts", account_id));
      if (!account_owner) return Error{"Akun " + account_id + " tidak ditemukan"};
      if (org_ && *account_owner != *org_) return Error{kOtherOrganization};
      BUKIRA_TRY_ASSIGN(auto owner, first_text("SELECT journal_entry_id FROM journal_lines WHERE id = ?1", line_id));
      if (owner && *owner != entry_id) return Error{"Baris jurnal " + line_id + " milik entri lain"};
      // A line id given twice in the record: the later one replaces the earlier.
      BUKIRA_TRY(run(owner ? "INSERT OR REPLACE INTO journal_lines (id, journal_entry_id, account_id, "
                             "debit_amount, credit_amount, description)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                           : "INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                             "credit_amount, description)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                               line_id, entry_id, account_id, number_of(line, "debit_amount"),
                               number_of(line, "credit_amount"), optional_text_of(line, "description")));
    }
    return {};
  }

  db::Db& db_;
  db::Connection& conn_;
  std::optional<std::string> org_;
  std::map<std::string, db::Statement, std::less<>> statements_;
  // Owners of accounts looked up by lines; forgotten whenever accounts change.
  std::unordered_map<std::string, std::optional<std::string>> account_owners_;
};

// Engine settings for one large pull, put back when it ends: a page cache
// that holds the whole pull (the usual one holds a fraction of a large book,
// so pages would be written out before the commit and read back for the next
// record's indexes), and the undo records of savepoints kept in memory
// instead of a temporary file. Made before the transaction begins, since the
// engine refuses to move temporary storage inside one.
class PullSettings {
 public:
  explicit PullSettings(db::Connection& conn) : conn_(conn) {
    if (auto size = conn.query_int("PRAGMA cache_size"); size && *size < 0 && *size > kCacheKiB) {
      cache_ = *size;
      (void)conn.execute_batch("PRAGMA cache_size = " + std::to_string(kCacheKiB));
    }
    if (auto store = conn.query_int("PRAGMA temp_store"); store && *store != kMemory) {
      temp_store_ = *store;
      (void)conn.execute_batch("PRAGMA temp_store = " + std::to_string(kMemory));
    }
  }
  ~PullSettings() {
    if (cache_) (void)conn_.execute_batch("PRAGMA cache_size = " + std::to_string(*cache_));
    if (temp_store_) (void)conn_.execute_batch("PRAGMA temp_store = " + std::to_string(*temp_store_));
  }
  PullSettings(const PullSettings&) = delete;
  PullSettings& operator=(const PullSettings&) = delete;

 private:
  static constexpr int64_t kCacheKiB = -262144;  // 256 MiB, in the engine's negative KiB form
  static constexpr int64_t kMemory = 2;
  db::Connection& conn_;
  std::optional<int64_t> cache_;
  std::optional<int64_t> temp_store_;
};

// Records applied under one savepoint while none of them is refused.
constexpr size_t kFirstRun = 64;
constexpr size_t kLongestRun = 65536;

// Pulls of fewer entries keep the usual settings and the row-by-row totals.
constexpr int64_t kLargePullEntries = 1000;

int64_t journal_records(const std::vector<RemoteEntity>& records) {
  return static_cast<int64_t>(std::count_if(records.begin(), records.end(),
                                            [](const RemoteEntity& r) { return r.entity_type == "journal_entry"; }));
}

// True when the pull carries so many journal entries, against those already
// stored, that rebuilding the monthly totals in one pass costs less than
// keeping them row by row.
Result<bool> is_bulk_pull(db::Connection& conn, int64_t entries) {
  if (entries < kLargePullEntries) return false;
  BUKIRA_TRY_ASSIGN(int64_t stored, conn.query_int("SELECT COUNT(*) FROM journal_entries"));
  return entries * 4 >= stored;
}

}  // namespace

Result<command::JsonText> export_all_for_sync(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string timestamp = db.timestamp();
  std::string out;
  // Room for the whole reply up front: growing a buffer of a hundred
  // megabytes step by step copies it again and again. An entry with its
  // lines takes about a kilobyte; pages reserved but never written cost nothing.
  BUKIRA_TRY_ASSIGN(int64_t entries,
                    conn.query_int("SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1", organization_id));
  out.reserve(static_cast<size_t>(entries) * 2048 + 65536);
  out += '[';

  BUKIRA_TRY_ASSIGN(auto lines, conn.prepare("SELECT id, account_id, debit_amount, credit_amount, description FROM "
                                             "journal_lines WHERE journal_entry_id = ?1 ORDER BY rowid"));
  for (const auto& type : export_types()) {
    const std::vector<size_t> order = key_order(type);
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query(select_of(type), organization_id));
    while (true) {
      auto row = stmt.step();
      if (!row || !*row) break;  // a failure while stepping ends this type's rows
      // The id column comes first in every type's selection.
      auto id = stmt.text(0);
      if (!id) continue;
      const size_t start = out.size();
      if (start > 1) out += ',';
      // The change record's fields in their declared order.
      out += R"({"entity_type":")";
      out += type.entity_type;
      out += R"(","entity_id":)";
      command::append_json_string(out, *id);
      out += R"(,"action":"create","data":)";
      if (!write_row_object(out, stmt, type, order, lines, *id)) {
        out.resize(start);
        continue;
      }
      out += R"(,"timestamp":)";
      command::append_json_string(out, timestamp);
      out += '}';
    }
  }
  out += ']';
  return command::JsonText{std::move(out)};
}

Result<ApplyRemoteResult> apply_remote_changes(db::DbState& state, ApplyRemoteInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ApplyRemoteResult result;
  if (input.entities.empty()) return result;

  std::vector<const RemoteEntity*> order;
  order.reserve(input.entities.size());
  for (const auto& record : input.entities) order.push_back(&record);
  std::stable_sort(order.begin(), order.end(), [](const RemoteEntity* a, const RemoteEntity* b) {
    return apply_order(a->entity_type) < apply_order(b->entity_type);
  });

  const int64_t entries = journal_records(input.entities);
  std::optional<PullSettings> settings;
  if (entries >= kLargePullEntries) settings.emplace(conn);
  // One transaction for the call keeps a large pull fast; runs of records
  // share a savepoint while none of them is refused.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // A pull of many entries writes the monthly totals once at the end instead
  // of row by row.
  BUKIRA_TRY_ASSIGN(const bool bulk, is_bulk_pull(conn, entries));
  if (bulk) BUKIRA_TRY(db::pause_month_totals(conn));
  Applier applier(db, std::move(input.organization_id));
  // Runs grow while they go in whole (each savepoint has the engine copy
  // every stored page it changes once) and start small again after a refusal.
  size_t run_length = kFirstRun;
  for (size_t first = 0; first < order.size();) {
    const size_t count = std::min(run_length, order.size() - first);
    BUKIRA_TRY_ASSIGN(const bool whole, applier.apply_run(std::span(order).subspan(first, count), result));
    first += count;
    run_length = whole ? std::min(run_length * 2, kLongestRun) : kFirstRun;
  }
  if (bulk) BUKIRA_TRY(db::rebuild_month_totals(conn));
  BUKIRA_TRY(tx.commit());
  return result;
}

}  // namespace bukira::commands
