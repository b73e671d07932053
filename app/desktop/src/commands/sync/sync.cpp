#include "commands/sync/sync.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "command/list_reply.h"
#include "core/money.h"
#include "db/derived_tables.h"
#include "db/schema.h"
#include "ledger/line_check.h"

namespace bukira::commands {

namespace {

using command::Json;

// The columns of a SyncLine and of a SyncEntry, in the order of their fields.
constexpr const char* kEntryLines =
    "SELECT account_id, credit_amount, debit_amount, description, id FROM journal_lines WHERE journal_entry_id = ?1 "
    "ORDER BY rowid";
constexpr const char* kEntryColumns =
    "SELECT created_at, date, description, entry_number, id, is_posted, organization_id, source_id, source_type, "
    "updated_at FROM journal_entries";

// Reads every line of the entry in storage order into `lines`, with `stmt`
// (kEntryLines). A line that cannot be read is left out; a failure while
// stepping fails the read: a record missing some of its lines would replace
// the entry elsewhere with a partial one.
Result<void> read_entry_lines(db::Statement& stmt, const std::string& entry_id, std::vector<SyncLine>& lines) {
  lines.clear();
  stmt.reset();
  stmt.bind(1, entry_id);
  while (true) {
    auto row = stmt.step();
    if (!row) {
      stmt.reset();
      return std::move(row).error();
    }
    if (!*row) break;
    lines.emplace_back();
    if (!command::read_row(stmt, lines.back())) lines.pop_back();
  }
  stmt.reset();
  return {};
}

}  // namespace

Result<std::optional<ChangeRecord<SyncEntry>>> get_journal_sync_payload(db::DbState& state,
                                                                        std::string journal_entry_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ChangeRecord<SyncEntry> record{"journal_entry", std::move(journal_entry_id), "create", {}, db.timestamp()};
  {
    auto stmt = conn.query(std::string(kEntryColumns) + " WHERE id = ?1", record.entity_id);
    if (!stmt || !stmt->first_row() || !command::read_row(*stmt, record.data)) {
      return std::optional<ChangeRecord<SyncEntry>>{};
    }
  }
  BUKIRA_TRY_ASSIGN(auto lines, conn.prepare(kEntryLines));
  BUKIRA_TRY(read_entry_lines(lines, record.entity_id, record.data.lines));
  return std::optional<ChangeRecord<SyncEntry>>{std::move(record)};
}

Result<std::vector<std::string>> list_journal_ids_for_org(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY_ASSIGN(auto stmt,
                    db.conn().query("SELECT id FROM journal_entries WHERE organization_id = ?1", organization_id));
  // As above: a list cut short by a failure must not pass for the whole
  // list; an id that cannot be read is left out.
  std::vector<std::string> ids;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    if (auto id = row.text(0)) ids.push_back(std::move(id).value());
    return {};
  }));
  return ids;
}


namespace {

// --- export -------------------------------------------------------------

// The rows of the other synchronised tables as they travel, each record's
// fields the table's columns.
struct SyncAccount {
  std::string account_type;
  std::string code;
  std::string created_at;
  std::string id;
  int64_t is_active = 0;
  std::string name;
  std::string organization_id;
  std::optional<std::string> parent_id;
  std::string updated_at;

  static constexpr auto fields() {
    using R = SyncAccount;
    return std::tuple{field("account_type", &R::account_type),       field("code", &R::code),
                      field("created_at", &R::created_at),           field("id", &R::id),
                      field("is_active", &R::is_active),             field("name", &R::name),
                      field("organization_id", &R::organization_id), field("parent_id", &R::parent_id),
                      field("updated_at", &R::updated_at)};
  }
};

struct SyncContact {
  std::optional<std::string> address;
  std::string contact_type;
  std::string created_at;
  std::optional<std::string> email;
  std::string id;
  std::string name;
  std::string organization_id;
  std::optional<std::string> phone;
  std::optional<std::string> tax_id;
  std::string updated_at;

  static constexpr auto fields() {
    using R = SyncContact;
    return std::tuple{field("address", &R::address),     field("contact_type", &R::contact_type),
                      field("created_at", &R::created_at), field("email", &R::email),
                      field("id", &R::id),                 field("name", &R::name),
                      field("organization_id", &R::organization_id), field("phone", &R::phone),
                      field("tax_id", &R::tax_id),         field("updated_at", &R::updated_at)};
  }
};

struct SyncProduct {
  double average_cost = 0;
  std::string created_at;
  std::string id;
  int64_t is_active = 0;
  std::string name;
  std::string organization_id;
  double quantity_on_hand = 0;
  std::optional<std::string> sku;
  std::string unit;
  std::string updated_at;

  static constexpr auto fields() {
    using R = SyncProduct;
    return std::tuple{field("average_cost", &R::average_cost),
                      field("created_at", &R::created_at),
                      field("id", &R::id),
                      field("is_active", &R::is_active),
                      field("name", &R::name),
                      field("organization_id", &R::organization_id),
                      field("quantity_on_hand", &R::quantity_on_hand),
                      field("sku", &R::sku),
                      field("unit", &R::unit),
                      field("updated_at", &R::updated_at)};
  }
};

// A bill or an invoice: the same columns but for the number's.
template <command::FixedString NumberColumn>
struct SyncDocument {
  std::string number;
  std::string contact_id;
  std::string created_at;
  std::string date;
  std::string due_date;
  std::string id;
  std::optional<std::string> journal_entry_id;
  std::optional<std::string> notes;
  std::string organization_id;
  std::string status;
  double total_amount = 0;
  std::string updated_at;

  // "bill_number" sorts before "contact_id", "invoice_number" after "id".
  static constexpr auto fields() {
    using R = SyncDocument;
    if constexpr (NumberColumn.view() < std::string_view("contact_id")) {
      return std::tuple{field(NumberColumn.view(), &R::number),   field("contact_id", &R::contact_id),
                        field("created_at", &R::created_at),        field("date", &R::date),
                        field("due_date", &R::due_date),            field("id", &R::id),
                        field("journal_entry_id", &R::journal_entry_id), field("notes", &R::notes),
                        field("organization_id", &R::organization_id),   field("status", &R::status),
                        field("total_amount", &R::total_amount),    field("updated_at", &R::updated_at)};
    } else {
      return std::tuple{field("contact_id", &R::contact_id),      field("created_at", &R::created_at),
                        field("date", &R::date),                    field("due_date", &R::due_date),
                        field("id", &R::id),                        field(NumberColumn.view(), &R::number),
                        field("journal_entry_id", &R::journal_entry_id), field("notes", &R::notes),
                        field("organization_id", &R::organization_id),   field("status", &R::status),
                        field("total_amount", &R::total_amount),    field("updated_at", &R::updated_at)};
    }
  }
};

// The selection of a record's columns (its fields but lists) from `table`.
template <class Data>
std::string select_of(const char* table) {
  std::string sql = "SELECT ";
  bool first = true;
  std::apply(
      [&](const auto&... fields) {
        auto one = [&](const auto& f) {
          using M = std::remove_cvref_t<decltype(std::declval<Data&>().*(f.member))>;
          if constexpr (!command::is_vector_v<M>) {
            if (!first) sql += ", ";
            first = false;
            sql += f.name;
          }
        };
        (one(fields), ...);
      },
      Data::fields());
  return sql + " FROM " + table + " WHERE organization_id = ?1";
}

// Adds a "create" record of every row of `table` in the organisation; a row
// that cannot be read is left out, and a failure while stepping ends the
// table's rows. An entry's lines failing to read fails the export.
template <class Data>
Result<void> export_rows(db::Connection& conn, command::RecordsText& reply, db::Statement& lines,
                         const char* entity_type, const char* table, const std::string& organization_id,
                         const std::string& timestamp) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(select_of<Data>(table), organization_id));
  ChangeRecord<Data> record{entity_type, {}, "create", {}, timestamp};
  while (true) {
    auto row = stmt.step();
    if (!row || !*row) break;
    if (!command::read_row(stmt, record.data)) continue;
    record.entity_id = record.data.id;
    if constexpr (std::is_same_v<Data, SyncEntry>) {
      BUKIRA_TRY(read_entry_lines(lines, record.entity_id, record.data.lines));
    }
    reply.add(record);
  }
  return {};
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
constexpr const char* kUnbalancedEntry = "Debit dan kredit tidak seimbang";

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

// Applies records one by one on statements the connection keeps prepared (a
// large pull runs the same few statements hundreds of thousands of times).
// A refused record leaves nothing of itself behind, and the records after it
// still go in. Most records are refused, if at all, before they write or by
// their one statement, which the engine undoes by itself; a new journal
// entry refused part-way is taken out again row by row; only a record that
// changes stored journal rows (a stored entry written again, an entry
// deleted) runs under a savepoint. (A savepoint over many records would make
// every later statement that keeps its own undo record pay for all of them.)
class Applier {
 public:
  Applier(db::Db& db, std::optional<std::string> organization_id)
      : db_(db), conn_(db.conn()), org_(std::move(organization_id)) {}

  // Applies the record and adds its outcome to `result`; fails only when the
  // database fails in a way that leaves the record half written.
  Result<void> apply(const RemoteRecord& record, ApplyRemoteResult& result) {
    const bool upsert = record.action == "create" || record.action == "update";
    const char* table = table_of(record.entity_type);
    if ((!upsert && record.action != "delete") || !table) {
      ++result.skipped;
      return {};
    }
    auto outcome = upsert ? this->upsert(record, table) : remove(record, table);
    if (record.entity_type == "account") account_owners_.clear();
    BUKIRA_TRY(outcome);
    if (outcome->refusal) {
      result.errors.push_back(record.entity_type + "/" + record.entity_id + ": " + std::move(*outcome->refusal));
    } else {
      ++result.applied;
    }
    return {};
  }

 private:
  // Applied, or refused with its text and nothing of it written.
  struct Outcome {
    std::optional<std::string> refusal;
  };

  static Outcome refused(std::string text) { return {std::move(text)}; }

  // Runs a kept statement; the engine's message when it fails.
  template <class... Args>
  Result<void> run(const std::string& sql, const Args&... args) {
    return conn_.execute_cached(sql, args...);
  }

  // Runs one of the statements every new entry runs, kept at hand in `kept`
  // after its first use: looking it up by its text each time costs more than
  // a large pull can spare. Its texts are read in place, not copied; the
  // reset after the run lets go of them.
  template <class... Args>
  Result<void> run_kept(db::Statement*& kept, const char* sql, const Args&... args) {
    if (!kept) {
      BUKIRA_TRY_ASSIGN(kept, conn_.cached(sql));
    }
    kept->bind_all_in_place(args...);
    auto done = kept->run();
    kept->reset();
    return done;
  }

  // The first column of the first row as text, if there is a row and it is not null.
  template <class... Args>
  Result<std::optional<std::string>> first_text(const std::string& sql, const Args&... args) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn_.cached(sql));
    stmt->bind_all(args...);
    auto row = stmt->step();
    std::optional<std::string> value;
    if (row && *row && !stmt->is_null(0)) value = stmt->text_or_empty(0);
    stmt->reset();
    if (!row) return std::move(row).error();
    return value;
  }

  // The organisation of the stored row with this id, if there is one.
  Result<std::optional<std::string>> owner_of(const char* table, const std::string& id) {
    const bool accounts = std::string_view(table) == "accounts";
    if (accounts) {
      if (auto known = account_owners_.find(id); known != account_owners_.end()) return known->second;
    }
    BUKIRA_TRY_ASSIGN(auto owner, first_text(std::string("SELECT organization_id FROM ") + table + " WHERE id = ?1", id));
    if (accounts) account_owners_.emplace(id, owner);
    return owner;
  }

  // A row, or a reference, stored under another organisation: the refusal's text.
  Result<std::optional<std::string>> other_organization(const char* table, const std::optional<std::string>& id) {
    if (!org_ || !id) return std::optional<std::string>{};
    BUKIRA_TRY_ASSIGN(auto owner, owner_of(table, *id));
    if (owner && *owner != *org_) return std::optional<std::string>{kOtherOrganization};
    return std::optional<std::string>{};
  }

  // The refusal of a check made before writing: its text, or the database's
  // message when it could not be made.
  static Outcome refusal_of(Result<std::optional<std::string>> check) {
    if (!check) return refused(std::move(check).error().message);
    return refused(std::move(**check));
  }

  // A record that writes one statement: refused, nothing written, when it fails.
  template <class... Args>
  Result<Outcome> write_one(const std::string& sql, const Args&... args) {
    if (auto done = run(sql, args...); !done) return refused(std::move(done).error().message);
    return Outcome{};
  }

  Result<Outcome> remove(const RemoteRecord& record, const char* table) {
    auto other = other_organization(table, record.entity_id);
    if (!other) return refused(std::move(other).error().message);
    if (*other) return refused(std::move(**other));
    const std::string remove_row = std::string("DELETE FROM ") + table + " WHERE id = ?1";
    if (record.entity_type != "journal_entry") return write_one(remove_row, record.entity_id);
    // The lines go first; a refused entry keeps them.
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    if (auto done = run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", record.entity_id); !done) {
      return refused(std::move(done).error().message);
    }
    if (auto done = run(remove_row, record.entity_id); !done) return refused(std::move(done).error().message);
    BUKIRA_TRY(savepoint.release());
    return Outcome{};
  }

  Result<Outcome> upsert(const RemoteRecord& record, const char* table) {
    const Json& d = *record.data;
    const std::string org = text_of(d, "organization_id");
    if (org_ && org != *org_) return refused(kOtherOrganization);
    const std::string created = remote_timestamp(d, "created_at", db_);
    const std::string updated = remote_timestamp(d, "updated_at", db_);
    const std::string& id = record.entity_id;
    const std::string& type = record.entity_type;
    if (type == "journal_entry") return upsert_entry(record, org, created, updated);

    if (auto other = other_organization(table, id); !other || *other) return refusal_of(std::move(other));
    if (type == "account") {
      if (auto other = other_organization("accounts", optional_text_of(d, "parent_id")); !other || *other) {
        return refusal_of(std::move(other));
      }
      return write_one("INSERT OR REPLACE INTO accounts (id, organization_id, code, name, account_type, parent_id, "
                       "is_active, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       id, org, text_of(d, "code"), text_of(d, "name"), text_of(d, "account_type"),
                       optional_text_of(d, "parent_id"), integer_of(d, "is_active", 1), created, updated);
    }
    if (type == "contact") {
      return write_one("INSERT OR REPLACE INTO contacts (id, organization_id, name, contact_type, email, phone, "
                       "address, tax_id, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                       id, org, text_of(d, "name"), text_of(d, "contact_type"), optional_text_of(d, "email"),
                       optional_text_of(d, "phone"), optional_text_of(d, "address"), optional_text_of(d, "tax_id"),
                       created, updated);
    }
    if (type == "product") {
      // An update keeps the columns the record does not carry (selling price, category).
      return write_one(
          "INSERT INTO products (id, organization_id, name, sku, unit, average_cost, quantity_on_hand, is_active, "
          "created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(id) DO UPDATE SET "
          "organization_id = excluded.organization_id, name = excluded.name, sku = excluded.sku, unit = "
          "excluded.unit, average_cost = excluded.average_cost, quantity_on_hand = excluded.quantity_on_hand, "
          "is_active = excluded.is_active, created_at = excluded.created_at, updated_at = excluded.updated_at",
          id, org, text_of(d, "name"), optional_text_of(d, "sku"), text_of(d, "unit"), number_of(d, "average_cost"),
          number_of(d, "quantity_on_hand"), integer_of(d, "is_active", 1), created, updated);
    }
    // An invoice or a bill.
    if (auto other = other_organization("contacts", optional_text_of(d, "contact_id")); !other || *other) {
      return refusal_of(std::move(other));
    }
    if (auto other = other_organization("journal_entries", optional_text_of(d, "journal_entry_id")); !other || *other) {
      return refusal_of(std::move(other));
    }
    if (type == "bill") {
      // An update keeps the bill's category, which the record does not carry.
      return write_one(
          "INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
          "journal_entry_id, notes, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
          "?12) ON CONFLICT(id) DO UPDATE SET organization_id = excluded.organization_id, bill_number = "
          "excluded.bill_number, contact_id = excluded.contact_id, date = excluded.date, due_date = "
          "excluded.due_date, status = excluded.status, total_amount = excluded.total_amount, journal_entry_id = "
          "excluded.journal_entry_id, notes = excluded.notes, created_at = excluded.created_at, updated_at = "
          "excluded.updated_at",
          id, org, text_of(d, "bill_number"), text_of(d, "contact_id"), text_of(d, "date"), text_of(d, "due_date"),
          text_of(d, "status"), number_of(d, "total_amount"), optional_text_of(d, "journal_entry_id"),
          optional_text_of(d, "notes"), created, updated);
    }
    return write_one(
        "INSERT OR REPLACE INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, "
        "total_amount, journal_entry_id, notes, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "?10, ?11, ?12)",
        id, org, text_of(d, "invoice_number"), text_of(d, "contact_id"), text_of(d, "date"), text_of(d, "due_date"),
        text_of(d, "status"), number_of(d, "total_amount"), optional_text_of(d, "journal_entry_id"),
        optional_text_of(d, "notes"), created, updated);
  }

  // A line of the record that is written: one with an id.
  struct LineToWrite {
    std::string id;
    std::string account_id;
    double debit = 0;
    double credit = 0;
    std::optional<std::string> description;
  };

  // Whether two of the lines share an id (the later then replaces the earlier).
  static bool repeats_an_id(const std::vector<LineToWrite>& lines) {
    for (size_t i = 1; i < lines.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (lines[i].id == lines[j].id) return true;
      }
    }
    return false;
  }

  // Whether the lines the entry keeps balance to the sen: of two lines under
  // one id, only the later is kept.
  static bool balanced(const std::vector<LineToWrite>& lines, bool repeated) {
    double debit = 0;
    double credit = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      bool replaced = false;
      for (size_t j = i + 1; repeated && j < lines.size() && !replaced; ++j) replaced = lines[j].id == lines[i].id;
      if (replaced) continue;
      debit += lines[i].debit;
      credit += lines[i].credit;
    }
    return amounts_agree(debit, credit, ledger::kChecklistTolerance);
  }

  // Who holds the entry's id (its organisation), and whether its number is
  // taken in the organisation.
  Result<std::pair<std::optional<std::string>, bool>> holders(const std::string& id, const std::string& org,
                                                               int64_t number) {
    BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                      conn_.cached("SELECT (SELECT organization_id FROM journal_entries WHERE id = ?1), EXISTS "
                                   "(SELECT 1 FROM journal_entries WHERE organization_id = ?2 AND entry_number = ?3)"));
    stmt->bind_all(id, org, number);
    auto row = stmt->first_row();
    std::optional<std::string> owner;
    bool number_taken = false;
    if (row) {
      if (!stmt->is_null(0)) owner = stmt->text_or_empty(0);
      number_taken = stmt->integer_or_zero(1) != 0;
    }
    stmt->reset();
    BUKIRA_TRY(std::move(row));
    return std::pair{std::move(owner), number_taken};
  }

  // The entry row, then its lines in place of the stored ones. Every check
  // runs before the first write: the id's and the lines' accounts'
  // organisation, and the lines' balance. The entry goes in as a new row
  // first; only when that meets a stored row under its id or number is the
  // stored one looked at, and replaced. A line id that another entry owns is
  // found when its insert meets it, and refuses the record.
  Result<Outcome> upsert_entry(const RemoteRecord& record, const std::string& org, const std::string& created,
                               const std::string& updated) {
    const Json& d = *record.data;
    const std::string& id = record.entity_id;
    const int64_t number = integer_of(d, "entry_number", 0);

    const Json* lines = member_of(d, "lines");
    if (lines && !lines->is_array()) lines = nullptr;
    std::vector<LineToWrite> to_write;
    bool repeated = false;
    std::optional<std::string> line_refusal;
    if (lines) {
      to_write.reserve(lines->size());
      for (const Json& line : *lines) {
        std::string line_id = text_of(line, "id");
        if (line_id.empty()) continue;
        std::string account_id = text_of(line, "account_id");
        auto found = owner_of("accounts", account_id);
        if (!found) return refused(std::move(found).error().message);
        const auto& account_owner = *found;
        if (!account_owner) {
          line_refusal = "Akun " + account_id + " tidak ditemukan";
          break;
        }
        if (org_ && *account_owner != *org_) {
          line_refusal = kOtherOrganization;
          break;
        }
        to_write.push_back({std::move(line_id), std::move(account_id), number_of(line, "debit_amount"),
                            number_of(line, "credit_amount"), optional_text_of(line, "description")});
      }
      repeated = repeats_an_id(to_write);
      if (!line_refusal && !balanced(to_write, repeated)) line_refusal = kUnbalancedEntry;
    }
    if (line_refusal) {
      // An id stored under another organisation is the first reason given.
      auto held = holders(id, org, number);
      if (held && org_ && held->first && *held->first != *org_) return refused(kOtherOrganization);
      return refused(std::move(*line_refusal));
    }

    EntryRow row{id,
                 org,
                 number,
                 text_of(d, "date"),
                 text_of(d, "description"),
                 optional_text_of(d, "source_type"),
                 optional_text_of(d, "source_id"),
                 integer_of(d, "is_posted", 1),
                 created,
                 updated};
    auto inserted = write_entry(row, false);
    if (inserted) {
      // A new entry: when one of its lines is refused, it is taken out again.
      if (!lines) return Outcome{};
      BUKIRA_TRY_ASSIGN(auto refusal, write_lines(id, to_write));
      if (!refusal) return Outcome{};
      BUKIRA_TRY(run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id));
      BUKIRA_TRY(run("DELETE FROM journal_entries WHERE id = ?1", id));
      return refused(std::move(*refusal));
    }
    auto held = holders(id, org, number);
    if (!held) return refused(std::move(held).error().message);
    if (org_ && held->first && *held->first != *org_) return refused(kOtherOrganization);
    if (!held->first && !held->second) return refused(std::move(inserted).error().message);
    // A stored entry under the id or the number: written again under a
    // savepoint, since REPLACE removes the stored rows that hold either (and
    // checks what refers to them through the index of entries' lines).
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    if (auto replaced = write_entry(row, true); !replaced) return refused(std::move(replaced).error().message);
    if (!lines) {
      BUKIRA_TRY(savepoint.release());
      return Outcome{};
    }
    if (held->first) {
      if (auto cleared = run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id); !cleared) {
        return refused(std::move(cleared).error().message);
      }
    }
    auto refusal = write_lines(id, to_write);
    if (!refusal) return refused(std::move(refusal).error().message);
    if (*refusal) return refused(std::move(**refusal));
    BUKIRA_TRY(savepoint.release());
    return Outcome{};
  }

  struct EntryRow {
    const std::string& id;
    const std::string& organization_id;
    int64_t number;
    std::string date;
    std::string description;
    std::optional<std::string> source_type;
    std::optional<std::string> source_id;
    int64_t posted;
    const std::string& created;
    const std::string& updated;
  };

  Result<void> write_entry(const EntryRow& e, bool replace) {
    if (replace) {
      return run("INSERT OR REPLACE INTO journal_entries (id, organization_id, entry_number, date, description, "
                 "source_type, source_id, is_posted, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
                 "?9, ?10)",
                 e.id, e.organization_id, e.number, e.date, e.description, e.source_type, e.source_id, e.posted,
                 e.created, e.updated);
    }
    return run_kept(insert_entry_,
                    "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, source_type, "
                    "source_id, is_posted, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                    e.id, e.organization_id, e.number, e.date, e.description, e.source_type, e.source_id, e.posted,
                    e.created, e.updated);
  }

  // Writes the entry's lines: the refusal's text when one of them cannot be
  // written (the lines before it stay written), or the database's failure.
  Result<std::optional<std::string>> write_lines(const std::string& entry_id, const std::vector<LineToWrite>& lines) {
    for (const auto& l : lines) {
      auto written = run_kept(insert_line_,
                              "INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                              "credit_amount, description)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                              l.id, entry_id, l.account_id, l.debit, l.credit, l.description);
      if (written) continue;
      // The id is taken: by this record's own earlier line, which the later
      // one replaces, or by another entry's, which refuses the record.
      BUKIRA_TRY_ASSIGN(auto line_owner, first_text("SELECT journal_entry_id FROM journal_lines WHERE id = ?1", l.id));
      if (!line_owner) return std::optional<std::string>{std::move(written).error().message};
      if (*line_owner != entry_id) return std::optional<std::string>{"Baris jurnal " + l.id + " milik entri lain"};
      if (auto replaced = run("INSERT OR REPLACE INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                              "credit_amount, description)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                              l.id, entry_id, l.account_id, l.debit, l.credit, l.description);
          !replaced) {
        return std::optional<std::string>{std::move(replaced).error().message};
      }
    }
    return std::optional<std::string>{};
  }

  db::Db& db_;
  db::Connection& conn_;
  std::optional<std::string> org_;
  db::Statement* insert_entry_ = nullptr;
  db::Statement* insert_line_ = nullptr;
  // Owners of accounts looked up by lines; forgotten whenever accounts change.
  std::unordered_map<std::string, std::optional<std::string>> account_owners_;
};

// Whether the pull is a bulk load: so many journal entries, against those
// already stored, that filling the derived tables and building the read
// indexes once at its end costs less than keeping them row by row. Pulls of
// fewer entries keep them row by row.
constexpr int64_t kBulkLoadEntries = 1000;

Result<bool> is_bulk_load(db::Connection& conn, const std::vector<RemoteRecord>& records) {
  const auto entries = static_cast<int64_t>(std::count_if(
      records.begin(), records.end(), [](const RemoteRecord& r) { return r.entity_type == "journal_entry"; }));
  if (entries < kBulkLoadEntries) return false;
  BUKIRA_TRY_ASSIGN(int64_t stored, conn.query_int("SELECT COUNT(*) FROM journal_entries"));
  return entries * 4 >= stored;
}

}  // namespace

Result<command::JsonText> export_all_for_sync(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string timestamp = db.timestamp();
  // Room for the whole reply up front: growing a buffer of a hundred
  // megabytes step by step copies it again and again. An entry with its
  // lines takes about a kilobyte; pages reserved but never written cost nothing.
  BUKIRA_TRY_ASSIGN(int64_t entries,
                    conn.query_int("SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1", organization_id));
  command::RecordsText reply(static_cast<size_t>(entries) * 2048 + 65536);
  BUKIRA_TRY_ASSIGN(auto lines, conn.prepare(kEntryLines));
  const auto& org = organization_id;
  BUKIRA_TRY(export_rows<SyncAccount>(conn, reply, lines, "account", "accounts", org, timestamp));
  BUKIRA_TRY(export_rows<SyncContact>(conn, reply, lines, "contact", "contacts", org, timestamp));
  BUKIRA_TRY(export_rows<SyncProduct>(conn, reply, lines, "product", "products", org, timestamp));
  BUKIRA_TRY(export_rows<SyncEntry>(conn, reply, lines, "journal_entry", "journal_entries", org, timestamp));
  BUKIRA_TRY(export_rows<SyncDocument<"bill_number">>(conn, reply, lines, "bill", "bills", org, timestamp));
  BUKIRA_TRY(export_rows<SyncDocument<"invoice_number">>(conn, reply, lines, "invoice", "invoices", org, timestamp));
  return std::move(reply).finish();
}

Result<ApplyRemoteResult> apply_remote_changes(db::DbState& state, ApplyRemoteInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ApplyRemoteResult result;
  if (input.entities.empty()) return result;

  std::vector<const RemoteRecord*> order;
  order.reserve(input.entities.size());
  for (const auto& record : input.entities) order.push_back(&record);
  std::stable_sort(order.begin(), order.end(), [](const RemoteRecord* a, const RemoteRecord* b) {
    return apply_order(a->entity_type) < apply_order(b->entity_type);
  });

  // One transaction for the call keeps a large pull fast.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY_ASSIGN(const bool bulk, is_bulk_load(conn, input.entities));
  if (bulk) {
    BUKIRA_TRY(db::pause_derived_tables(conn));
    BUKIRA_TRY(db::pause_read_indexes(conn));
  }
  Applier applier(db, std::move(input.organization_id));
  for (const RemoteRecord* record : order) BUKIRA_TRY(applier.apply(*record, result));
  if (bulk) {
    BUKIRA_TRY(db::rebuild_read_indexes(conn));
    BUKIRA_TRY(db::rebuild_derived_tables(conn));
  }
  BUKIRA_TRY(tx.commit());
  // The commit's own checkpoint has copied the pull into the file; the log
  // file it went through is emptied now rather than at the next write. When
  // another process's reader keeps it, the size limit cuts it back later.
  if (bulk) (void)conn.truncate_log();
  return result;
}

}  // namespace bukira::commands
