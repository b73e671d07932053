// The books as change records: the payload of one journal entry, the ids of
// an organisation's entries, and the export of every synchronised row.
#include <type_traits>

#include "commands/sync/sync.h"
#include "reply/list_reply.h"

namespace bukira::commands {

namespace {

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

}  // namespace bukira::commands
