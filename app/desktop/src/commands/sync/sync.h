#pragma once
// Change records shared with the cloud service, and the journal's payloads.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "db/db_state.h"
#include "reply/json.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;
using command::field_unless_empty;

// A change record as written here: one row of the books under `data`, and
// what happened to it. Every data record lists its fields (the row's
// columns) in ascending byte order of their names, like every free-form
// object the back-end writes.
template <class Data>
struct ChangeRecord {
  std::string entity_type;
  std::string entity_id;
  std::string action;
  Data data;
  std::string timestamp;

  static constexpr auto fields() {
    using R = ChangeRecord;
    return std::tuple{field("entity_type", &R::entity_type), field("entity_id", &R::entity_id),
                      field("action", &R::action), field("data", &R::data), field("timestamp", &R::timestamp)};
  }
};

// One journal line as it travels in a change record. Its account's code
// travels beside the account's id: an installation that knows the account
// under another id (both added it by themselves) finds it by the code.
struct SyncLine {
  std::optional<std::string> account_code;
  std::string account_id;
  double credit_amount = 0;
  double debit_amount = 0;
  std::optional<std::string> description;
  std::string id;

  static constexpr auto fields() {
    return std::tuple{field("account_code", &SyncLine::account_code), field("account_id", &SyncLine::account_id),
                      field("credit_amount", &SyncLine::credit_amount),
                      field("debit_amount", &SyncLine::debit_amount), field("description", &SyncLine::description),
                      field("id", &SyncLine::id)};
  }
};

// One stock movement as it travels, inside the record of what booked it: a
// journal entry's record carries the movements the entry booked, a product's
// those no entry booked (its opening). The record gives its organisation and
// entry.
struct SyncMovement {
  std::string created_at;
  std::optional<double> counted;  // a count's quantity found
  int64_t enters_average = 0;
  std::string id;
  std::string kind;
  std::string product_id;
  double quantity = 0;
  std::optional<std::string> reverses;  // the movement a reversal takes back
  double unit_cost = 0;

  static constexpr auto fields() {
    using R = SyncMovement;
    return std::tuple{field("created_at", &R::created_at),
                      field_unless_empty("counted", &R::counted),
                      field("enters_average", &R::enters_average),
                      field("id", &R::id),
                      field("kind", &R::kind),
                      field("product_id", &R::product_id),
                      field("quantity", &R::quantity),
                      field_unless_empty("reverses", &R::reverses),
                      field("unit_cost", &R::unit_cost)};
  }
};

// A journal entry with its lines as it travels in a change record, and the
// stock movements it booked (the member left out when there are none).
struct SyncEntry {
  std::string created_at;
  std::string date;
  std::string description;
  int64_t entry_number = 0;
  std::string id;
  int64_t is_posted = 0;
  std::vector<SyncLine> lines;
  std::string organization_id;
  std::optional<std::string> source_id;
  std::optional<std::string> source_type;
  std::vector<SyncMovement> stock_movements;
  std::string updated_at;

  static constexpr auto fields() {
    using R = SyncEntry;
    return std::tuple{field("created_at", &R::created_at),
                      field("date", &R::date),
                      field("description", &R::description),
                      field("entry_number", &R::entry_number),
                      field("id", &R::id),
                      field("is_posted", &R::is_posted),
                      field("lines", &R::lines),
                      field("organization_id", &R::organization_id),
                      field("source_id", &R::source_id),
                      field("source_type", &R::source_type),
                      field_unless_empty("stock_movements", &R::stock_movements),
                      field("updated_at", &R::updated_at)};
  }
};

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

// A product, with the stock movements no entry booked (its opening; the
// member left out when there are none). Where it is applied over a stored
// product, its quantity and cost are not written: they are what the
// product's movements give.
struct SyncProduct {
  double average_cost = 0;
  std::optional<std::string> category;
  std::string created_at;
  std::string id;
  int64_t is_active = 0;
  std::string name;
  std::string organization_id;
  double quantity_on_hand = 0;
  double selling_price = 0;
  std::optional<std::string> sku;
  std::vector<SyncMovement> stock_movements;
  std::string unit;
  std::string updated_at;

  static constexpr auto fields() {
    using R = SyncProduct;
    return std::tuple{field("average_cost", &R::average_cost),
                      field("category", &R::category),
                      field("created_at", &R::created_at),
                      field("id", &R::id),
                      field("is_active", &R::is_active),
                      field("name", &R::name),
                      field("organization_id", &R::organization_id),
                      field("quantity_on_hand", &R::quantity_on_hand),
                      field("selling_price", &R::selling_price),
                      field("sku", &R::sku),
                      field_unless_empty("stock_movements", &R::stock_movements),
                      field("unit", &R::unit),
                      field("updated_at", &R::updated_at)};
  }
};

// One payment of an invoice or a bill as it travels with its document.
struct SyncPayment {
  double amount = 0;
  std::string created_at;
  std::string date;
  std::string id;
  std::optional<std::string> journal_entry_id;

  static constexpr auto fields() {
    using R = SyncPayment;
    return std::tuple{field("amount", &R::amount), field("created_at", &R::created_at), field("date", &R::date),
                      field("id", &R::id), field("journal_entry_id", &R::journal_entry_id)};
  }
};

// A bill or an invoice: the same columns but for the number's, and a bill's
// category; each carries its payments, oldest first.
template <command::FixedString NumberColumn>
struct SyncDocument {
  static constexpr bool kBill = NumberColumn.view() == std::string_view("bill_number");

  std::string number;
  std::string category;  // a bill's only
  std::string contact_id;
  std::string created_at;
  std::string date;
  std::string due_date;
  std::string id;
  std::optional<std::string> journal_entry_id;
  std::optional<std::string> notes;
  std::string organization_id;
  std::vector<SyncPayment> payments;
  std::string status;
  double total_amount = 0;
  std::string updated_at;

  // "bill_number" and "category" sort before "contact_id", "invoice_number" after "id".
  static constexpr auto fields() {
    using R = SyncDocument;
    constexpr auto head = [] {
      if constexpr (kBill) {
        return std::tuple{field(NumberColumn.view(), &R::number), field("category", &R::category),
                          field("contact_id", &R::contact_id),      field("created_at", &R::created_at),
                          field("date", &R::date),                  field("due_date", &R::due_date),
                          field("id", &R::id)};
      } else {
        return std::tuple{field("contact_id", &R::contact_id), field("created_at", &R::created_at),
                          field("date", &R::date),             field("due_date", &R::due_date),
                          field("id", &R::id),                 field(NumberColumn.view(), &R::number)};
      }
    }();
    constexpr auto tail = std::tuple{field("journal_entry_id", &R::journal_entry_id), field("notes", &R::notes),
                                     field("organization_id", &R::organization_id), field("payments", &R::payments),
                                     field("status", &R::status), field("total_amount", &R::total_amount),
                                     field("updated_at", &R::updated_at)};
    return std::tuple_cat(head, tail);
  }
};

using SyncInvoice = SyncDocument<"invoice_number">;
using SyncBill = SyncDocument<"bill_number">;

// One row of the books and what happened to it, as received; `data` holds
// the row's columns (any JSON value).
struct RemoteEntity {
  std::string entity_type;
  std::string entity_id;
  std::string action;
  command::Json data;
  std::string timestamp;

  static constexpr std::string_view record_name = "RemoteEntity";
  static constexpr auto fields() {
    return std::tuple{
        field("entity_type", &RemoteEntity::entity_type),
        field("entity_id", &RemoteEntity::entity_id),
        field("action", &RemoteEntity::action),
        field("data", &RemoteEntity::data),
        field("timestamp", &RemoteEntity::timestamp),
    };
  }
};

// A change record as received for applying: the same fields, its `data`
// read in place in the call's arguments.
struct RemoteRecord {
  std::string entity_type;
  std::string entity_id;
  std::string action;
  command::JsonRef data;
  std::string timestamp;

  static constexpr std::string_view record_name = "RemoteEntity";
  static constexpr auto fields() {
    return std::tuple{
        field("entity_type", &RemoteRecord::entity_type),
        field("entity_id", &RemoteRecord::entity_id),
        field("action", &RemoteRecord::action),
        field("data", &RemoteRecord::data),
        field("timestamp", &RemoteRecord::timestamp),
    };
  }
};

// The change records to apply, and the organisation they must belong to.
// The organisation is optional on the wire so that older callers still
// decode; without it only the database's own constraints guard the rows.
struct ApplyRemoteInput {
  std::vector<RemoteRecord> entities;
  std::optional<std::string> organization_id;

  // Read by its own decoder (command/remote_changes.h); the list writes the
  // record back as an object.
  static constexpr auto fields() {
    return std::tuple{
        field("entities", &ApplyRemoteInput::entities),
        field("organization_id", &ApplyRemoteInput::organization_id),
    };
  }
};

// `applied`, `skipped` and `errors` count the records of the input, each
// once. A refused record waits in the book and is tried again at every later
// apply: `resumed` counts those that went in at this one, `waiting` those
// that still wait after it, and `waiting_reason` is why the first of them
// (the longest waiting) was last refused.
struct ApplyRemoteResult {
  uint64_t applied = 0;
  uint64_t skipped = 0;
  std::vector<std::string> errors;
  uint64_t resumed = 0;
  uint64_t waiting = 0;
  std::optional<std::string> waiting_reason;

  static constexpr auto fields() {
    return std::tuple{
        field("applied", &ApplyRemoteResult::applied), field("skipped", &ApplyRemoteResult::skipped),
        field("errors", &ApplyRemoteResult::errors),   field("resumed", &ApplyRemoteResult::resumed),
        field("waiting", &ApplyRemoteResult::waiting), field("waiting_reason", &ApplyRemoteResult::waiting_reason),
    };
  }
};

// The pulled records of the organisation that wait to be applied: how many,
// and why the first of them was last refused (none when none wait).
struct WaitingRemoteChanges {
  uint64_t count = 0;
  std::optional<std::string> first_reason;

  static constexpr auto fields() {
    return std::tuple{field("count", &WaitingRemoteChanges::count),
                      field("first_reason", &WaitingRemoteChanges::first_reason)};
  }
};

// Every synchronised row of the organisation as "create" records sharing one
// time stamp: accounts, contacts, products, journal entries with their lines,
// bills, invoices, each document with its payments, each stock movement with
// the entry that booked it, or, booked by none, with its product. Written as
// the JSON text of the array of change records, straight from the rows (a
// large book gives a reply of many megabytes). Its contacts and products are
// from then on held to be shared: a deletion here keeps what another
// installation may need of them (db/deleted_rows.h).
Result<command::JsonText> export_all_for_sync(db::DbState& db, std::string organization_id);

// The row a change record names, as the record names it.
struct RecordKey {
  std::string entity_type;
  std::string entity_id;

  static constexpr std::string_view record_name = "RecordKey";
  static constexpr auto fields() {
    return std::tuple{field("entity_type", &RecordKey::entity_type), field("entity_id", &RecordKey::entity_id)};
  }
};

// The page is about to push these records of the organisation's queue: the
// contacts and products they name may be held by other installations from
// then on, so a deletion here keeps what those may need (db/deleted_rows.h).
// Marked before the request, since a push whose reply is lost may still have
// reached the cloud. Records of other kinds, and rows not stored in the
// organisation, change nothing.
Result<command::Nothing> mark_records_pushed(db::DbState& db, std::string organization_id,
                                             std::vector<RecordKey> records);

// Writes pulled change records, accounts first and bills last. Each record is
// applied whole or not at all; a refused record is counted in `errors` and the
// others still go in. Every value passes the reader its kind passes when typed
// (commands/sync/pulled_values.h), and a journal entry whose lines do not
// balance (to the sen) is refused. A record writes only the row under its own
// id, never another row removed:
// - an entry or a document takes the number its id claims: the first record
//   of the id the cloud brings claims the number it carries, unless an earlier
//   claim holds it, else the next after the highest claimed; later records
//   never change it (commands/sync/number_claims.h). Every installation reads
//   the cloud's records in one order, its own among them, so each id has one
//   number everywhere; a row of this book whose record has not come back yet
//   moves aside when another claims its number, and the owner is told when
//   one of its documents or entries changed number;
// - an account whose code the organisation holds under another id is that
//   account: the record updates it, and lines naming either id land on it.
//   A line naming an account not stored is found by its `account_code`, and
//   an account postings add on first need (db::first_need_accounts) is added
//   under the line's id.
// A record that names no organisation belongs to the one pulled for; over a
// stored row, the columns a record leaves out keep their stored values. An
// invoice's or a bill's record may carry its payments: each is stored once,
// and the document's status is the highest of the record's, the stored row's
// and the one its payments give, or, once one of its payments' entries is
// voided, the one the payments still counting give. Applying a document
// posts nothing: a payment's entry is a record of its own. An entry that
// arrives voided takes with it what a void made here would, and a voided
// entry stays voided. A payment of 0 or less is refused. The stock movements
// an entry's or a product's record carries are each stored once, and a
// product's quantity on hand and average cost are what its movements give: a
// product's record never writes them over a stored product, nor makes an
// inactive one active: a removal holds on every installation, and its owner
// is told of what another installation sold of it unaware. A refused record
// waits in the book with its reason and is tried again at every later call
// for the same organisation (before the records given, and replaced by a
// record of the same row among them), until it goes in. `organization_id`, the call's own
// argument beside the input, names the organisation in place of the input's
// member: the page hands a pull's reply on as the input, as the cloud wrote it.
Result<ApplyRemoteResult> apply_remote_changes(db::DbState& db, ApplyRemoteInput input,
                                               std::optional<std::string> organization_id = std::nullopt);

// How many pulled records of the organisation wait, and the first one's reason.
Result<WaitingRemoteChanges> get_waiting_remote_changes(db::DbState& db, std::string organization_id);

// The "create" record of one journal entry with its lines, stamped now; none
// when no entry with that id can be read. Any organisation, any state.
Result<std::optional<ChangeRecord<SyncEntry>>> get_journal_sync_payload(db::DbState& db, std::string journal_entry_id);

// The "create" record of one product as it now stands, with the stock
// movements no entry booked (its opening); stamped now. None when no product
// with that id can be read.
Result<std::optional<ChangeRecord<SyncProduct>>> get_product_sync_payload(db::DbState& db, std::string product_id);

// The "create" record of one invoice or bill as it now stands: its row with
// its status, and its payments (amount, date, journal entry), oldest first;
// stamped now. None when no document with that id can be read.
Result<std::optional<ChangeRecord<SyncInvoice>>> get_invoice_sync_payload(db::DbState& db, std::string invoice_id);
Result<std::optional<ChangeRecord<SyncBill>>> get_bill_sync_payload(db::DbState& db, std::string bill_id);

// The id of every journal entry of the organisation, in no stated order.
Result<std::vector<std::string>> list_journal_ids_for_org(db::DbState& db, std::string organization_id);

}  // namespace bukira::commands
