// The books as change records: the payload of one journal entry or product,
// the ids of an organisation's entries, and the export of every synchronised row.
#include <type_traits>
#include <unordered_map>

#include "commands/sync/sync.h"
#include "commands/sync/sync_internal.h"
#include "db/deleted_rows.h"
#include "reply/list_reply.h"

namespace bukira::commands {

namespace {

// The columns of a SyncLine and of a SyncEntry, in the order of their fields.
constexpr const char* kEntryLines =
    "SELECT (SELECT code FROM accounts WHERE accounts.id = account_id), account_id, credit_amount, debit_amount, "
    "description, id FROM journal_lines WHERE journal_entry_id = ?1 ORDER BY rowid";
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

// The columns of a SyncMovement in the order of its fields.
constexpr const char* kMovementColumns =
    "SELECT created_at, counted, enters_average, id, kind, product_id, quantity, reverses, unit_cost";

// The movements `where` selects (one parameter, `key`), in the order they
// replay. One that cannot be read fails the read: a record short of a
// movement would leave the stock short elsewhere.
Result<std::vector<SyncMovement>> read_movements(db::Connection& conn, const char* where, const std::string& key) {
  BUKIRA_TRY_ASSIGN(
      auto stmt,
      conn.query(std::string(kMovementColumns) + " FROM stock_movements " + where + " ORDER BY created_at, place", key));
  std::vector<SyncMovement> movements;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    return command::read_row(row, movements.emplace_back());
  }));
  return movements;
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
  BUKIRA_TRY_ASSIGN(record.data.stock_movements, read_movements(conn, "WHERE journal_entry_id = ?1", record.entity_id));
  return std::optional<ChangeRecord<SyncEntry>>{std::move(record)};
}

Result<std::optional<ChangeRecord<SyncProduct>>> get_product_sync_payload(db::DbState& state, std::string product_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ChangeRecord<SyncProduct> record{"product", std::move(product_id), "create", {}, db.timestamp()};
  {
    auto stmt = conn.query(select_of<SyncProduct>("products") + " WHERE id = ?1", record.entity_id);
    if (!stmt || !stmt->first_row() || !command::read_row(*stmt, record.data)) {
      return std::optional<ChangeRecord<SyncProduct>>{};
    }
  }
  BUKIRA_TRY_ASSIGN(record.data.stock_movements,
                    read_movements(conn, "WHERE product_id = ?1 AND journal_entry_id IS NULL", record.entity_id));
  return std::optional<ChangeRecord<SyncProduct>>{std::move(record)};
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

// A document's payments, in the order its detail lists them.
template <class Data>
constexpr const char* payments_of() {
  if constexpr (Data::kBill) {
    return "SELECT amount, created_at, date, id, journal_entry_id FROM bill_payments WHERE bill_id = ?1 ORDER BY "
           "date ASC, created_at ASC";
  } else {
    return "SELECT amount, created_at, date, id, journal_entry_id FROM invoice_payments WHERE invoice_id = ?1 ORDER "
           "BY date ASC, created_at ASC";
  }
}

// Reads every payment of the document into `payments`, with `stmt`
// (payments_of). A payment that cannot be read fails the read: a record
// short of one would leave the document owing elsewhere.
Result<void> read_payments(db::Statement& stmt, const std::string& document_id, std::vector<SyncPayment>& payments) {
  payments.clear();
  stmt.reset();
  stmt.bind(1, document_id);
  auto done = db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY(command::read_row(row, payments.emplace_back()));
    return {};
  });
  stmt.reset();
  return done;
}

// The record of one document with its payments; none when its row cannot be read.
template <class Data>
Result<std::optional<ChangeRecord<Data>>> document_payload(db::DbState& state, const char* entity_type,
                                                           const char* table, std::string id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ChangeRecord<Data> record{entity_type, std::move(id), "create", {}, db.timestamp()};
  {
    auto stmt = conn.query(select_of<Data>(table) + " WHERE id = ?1", record.entity_id);
    if (!stmt || !stmt->first_row() || !command::read_row(*stmt, record.data)) {
      return std::optional<ChangeRecord<Data>>{};
    }
  }
  BUKIRA_TRY_ASSIGN(auto payments, conn.prepare(payments_of<Data>()));
  BUKIRA_TRY(read_payments(payments, record.entity_id, record.data.payments));
  return std::optional<ChangeRecord<Data>>{std::move(record)};
}

}  // namespace

Result<std::optional<ChangeRecord<SyncInvoice>>> get_invoice_sync_payload(db::DbState& state, std::string invoice_id) {
  return document_payload<SyncInvoice>(state, "invoice", "invoices", std::move(invoice_id));
}

Result<std::optional<ChangeRecord<SyncBill>>> get_bill_sync_payload(db::DbState& state, std::string bill_id) {
  return document_payload<SyncBill>(state, "bill", "bills", std::move(bill_id));
}

namespace {

// The organisation's stock movements, each under what booked it: its entry,
// or, booked by none, its product.
struct BookedMovements {
  std::unordered_map<std::string, std::vector<SyncMovement>> by_entry;
  std::unordered_map<std::string, std::vector<SyncMovement>> by_product;

  // The movements of `id` in `map`, moved out (each row is exported once);
  // none when it has none.
  static std::vector<SyncMovement> take(std::unordered_map<std::string, std::vector<SyncMovement>>& map,
                                        const std::string& id) {
    auto found = map.find(id);
    return found == map.end() ? std::vector<SyncMovement>{} : std::move(found->second);
  }
};

Result<BookedMovements> booked_movements(db::Connection& conn, const std::string& organization_id) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(std::string(kMovementColumns) +
                                              ", journal_entry_id FROM stock_movements WHERE organization_id = ?1 "
                                              "ORDER BY created_at, place",
                                          organization_id));
  BookedMovements booked;
  SyncMovement movement;
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY(command::read_row(row, movement));
    BUKIRA_TRY_ASSIGN(auto entry, row.optional_text(9));
    if (entry) {
      booked.by_entry[*entry].push_back(movement);
    } else {
      booked.by_product[movement.product_id].push_back(movement);
    }
    return {};
  }));
  return booked;
}

// Adds a "create" record of every row of `table` in the organisation; a row
// that cannot be read is left out, and a failure while stepping ends the
// table's rows. An entry's lines or a document's payments failing to read
// fails the export.
template <class Data>
Result<void> export_rows(db::Connection& conn, command::RecordsText& reply, db::Statement& lines,
                         BookedMovements& movements, const char* entity_type, const char* table,
                         const std::string& organization_id, const std::string& timestamp) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(select_of<Data>(table) + " WHERE organization_id = ?1", organization_id));
  std::optional<db::Statement> payments;
  if constexpr (std::is_same_v<Data, SyncInvoice> || std::is_same_v<Data, SyncBill>) {
    BUKIRA_TRY_ASSIGN(payments, conn.prepare(payments_of<Data>()));
  }
  ChangeRecord<Data> record{entity_type, {}, "create", {}, timestamp};
  while (true) {
    auto row = stmt.step();
    if (!row || !*row) break;
    if (!command::read_row(stmt, record.data)) continue;
    record.entity_id = record.data.id;
    if constexpr (std::is_same_v<Data, SyncEntry>) {
      BUKIRA_TRY(read_entry_lines(lines, record.entity_id, record.data.lines));
      record.data.stock_movements = BookedMovements::take(movements.by_entry, record.entity_id);
    }
    if constexpr (std::is_same_v<Data, SyncProduct>) {
      record.data.stock_movements = BookedMovements::take(movements.by_product, record.entity_id);
    }
    if constexpr (std::is_same_v<Data, SyncInvoice> || std::is_same_v<Data, SyncBill>) {
      BUKIRA_TRY(read_payments(*payments, record.entity_id, record.data.payments));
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
  BUKIRA_TRY_ASSIGN(auto movements, booked_movements(conn, organization_id));
  const auto& org = organization_id;
  auto& m = movements;
  BUKIRA_TRY(export_rows<SyncAccount>(conn, reply, lines, m, "account", "accounts", org, timestamp));
  BUKIRA_TRY(export_rows<SyncContact>(conn, reply, lines, m, "contact", "contacts", org, timestamp));
  BUKIRA_TRY(export_rows<SyncProduct>(conn, reply, lines, m, "product", "products", org, timestamp));
  BUKIRA_TRY(export_rows<SyncEntry>(conn, reply, lines, m, "journal_entry", "journal_entries", org, timestamp));
  BUKIRA_TRY(export_rows<SyncBill>(conn, reply, lines, m, "bill", "bills", org, timestamp));
  BUKIRA_TRY(export_rows<SyncInvoice>(conn, reply, lines, m, "invoice", "invoices", org, timestamp));
  // The books go to the cloud: another installation may hold every contact
  // and product from now on, and a deletion here keeps what it may need.
  BUKIRA_TRY(db::mark_all_shared(conn, organization_id));
  return std::move(reply).finish();
}

Result<command::Nothing> mark_records_pushed(db::DbState& state, std::string organization_id,
                                             std::vector<RecordKey> records) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  for (const auto& r : records) {
    if (r.entity_type != "contact" && r.entity_type != "product") continue;
    const auto kind = r.entity_type == "contact" ? db::DeletedKind::contact : db::DeletedKind::product;
    BUKIRA_TRY(db::mark_pushed(conn, kind, organization_id, r.entity_id));
  }
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

}  // namespace bukira::commands
