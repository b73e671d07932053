// The application of pulled change records.
#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include "commands/documents/document_numbers.h"
#include "commands/sync/bulk_load.h"
#include "commands/sync/pulled_values.h"
#include "commands/sync/sync.h"
#include "commands/sync/sync_internal.h"
#include "commands/sync/waiting.h"
#include "db/chart.h"
#include "ledger/line_check.h"
#include "ledger/posting.h"
#include "reply/encode.h"

namespace bukira::commands {

namespace {

using command::Json;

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

// The organisation a record names, read before its values: a record of
// another organisation is refused as such, whatever it holds. None when the
// record leaves it out (no member, null or an empty text): such a record
// belongs to the organisation being pulled.
std::optional<std::string> organization_named(const Json& data) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find("organization_id");
  if (it == data.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty())) {
    return std::nullopt;
  }
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// Whether the record's data leaves out a column of its row (its id and time
// stamps aside, which have rules of their own).
template <class Row>
bool leaves_out_columns(const Json& data) {
  if (!data.is_object()) return true;
  return std::apply(
      [&](const auto&... fields) {
        auto missing = [&](const auto& f) {
          using M = std::remove_cvref_t<decltype(std::declval<Row&>().*(f.member))>;
          if constexpr (command::is_vector_v<M>) {
            return false;
          } else {
            return f.name != "id" && f.name != "created_at" && f.name != "updated_at" && !data.contains(f.name);
          }
        };
        return (missing(fields) || ...);
      },
      Row::fields());
}

// A document's status as a rank: unpaid, partial, paid; -1 for any other text.
int status_rank(const std::string& status) {
  if (status == "unpaid") return 0;
  if (status == "partial") return 1;
  if (status == "paid") return 2;
  return -1;
}

// The names that tell an invoice and its payments from a bill and its.
struct DocumentTables {
  const char* table;
  const char* number_column;
  const char* payment_table;
  const char* document_column;
};
constexpr DocumentTables kInvoiceTables{"invoices", "invoice_number", "invoice_payments", "invoice_id"};
constexpr DocumentTables kBillTables{"bills", "bill_number", "bill_payments", "bill_id"};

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
  Applier(db::Db& db, BulkLoad& bulk, std::optional<std::string> organization_id)
      : db_(db), conn_(db.conn()), bulk_(bulk), org_(std::move(organization_id)) {}

  // What became of a record: applied, not handled (its type or action), or
  // refused with its text and nothing of it written.
  struct Handled {
    enum class Kind { applied, skipped, refused } kind = Kind::applied;
    std::string refusal;
  };

  // Applies the record; fails only when the database fails in a way that
  // leaves the record half written.
  Result<Handled> apply(const RemoteRecord& record) {
    const bool upsert = record.action == "create" || record.action == "update";
    const char* table = table_of(record.entity_type);
    if ((!upsert && record.action != "delete") || !table) return Handled{Handled::Kind::skipped, {}};
    auto outcome = upsert ? this->upsert(record, table) : remove(record, table);
    if (record.entity_type == "account") account_owners_.clear();
    BUKIRA_TRY(outcome);
    if (outcome->refusal) return Handled{Handled::Kind::refused, std::move(*outcome->refusal)};
    return Handled{};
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
    BUKIRA_TRY(bulk_.reading_entry_lines());
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    if (auto done = run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", record.entity_id); !done) {
      return refused(std::move(done).error().message);
    }
    if (auto done = run(remove_row, record.entity_id); !done) return refused(std::move(done).error().message);
    BUKIRA_TRY(savepoint.release());
    return Outcome{};
  }

  // A "create" or an "update": the row under the record's id is written
  // again, or written new. Only that row is ever replaced: a record whose
  // code or number another row holds is refused by the table's unique key,
  // in the engine's words, as a typed one is (but for the accounts of a
  // chart no entry has used yet, below).
  Result<Outcome> upsert(const RemoteRecord& record, const char* table) {
    const Json& given = *record.data;
    const auto named = organization_named(given);
    if (org_ && named && *named != *org_) return refused(kOtherOrganization);
    const bool fill_organization = org_ && !named;
    const std::string& id = record.entity_id;
    const std::string& type = record.entity_type;
    if (type == "journal_entry") {
      if (!fill_organization) return upsert_entry(id, given);
      Json owned = given.is_object() ? given : Json::object();
      owned["organization_id"] = *org_;
      return upsert_entry(id, owned);
    }

    auto owner = owner_of(table, id);
    if (!owner) return refused(std::move(owner).error().message);
    if (org_ && *owner && **owner != *org_) return refused(kOtherOrganization);
    const bool stored = owner->has_value();
    Json owned;  // the record's data, when it must be completed
    if (type == "account") return upsert_account(id, stored, given, fill_organization);
    if (type == "contact") {
      auto data = completed<SyncContact>(table, id, stored, given, fill_organization, owned);
      if (!data) return refused(std::move(data).error().message);
      auto c = pulled::read_contact(**data);
      if (!c) return refused(std::move(c).error().message);
      return write_one(
          "INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, tax_id, created_at, "
          "updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(id) DO UPDATE SET "
          "organization_id = excluded.organization_id, name = excluded.name, contact_type = excluded.contact_type, "
          "email = excluded.email, phone = excluded.phone, address = excluded.address, tax_id = excluded.tax_id, "
          "created_at = excluded.created_at, updated_at = excluded.updated_at",
          id, c->organization_id, c->name, c->contact_type, c->email, c->phone, c->address, c->tax_id,
          created_of(c->stamps), updated_of(c->stamps));
    }
    if (type == "product") {
      auto data = completed<SyncProduct>(table, id, stored, given, fill_organization, owned);
      if (!data) return refused(std::move(data).error().message);
      auto p = pulled::read_product(**data);
      if (!p) return refused(std::move(p).error().message);
      return write_one(
          "INSERT INTO products (id, organization_id, name, sku, unit, average_cost, quantity_on_hand, is_active, "
          "created_at, updated_at, category, selling_price)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, "
          "?12) ON CONFLICT(id) DO UPDATE SET organization_id = excluded.organization_id, name = excluded.name, sku = "
          "excluded.sku, unit = excluded.unit, average_cost = excluded.average_cost, quantity_on_hand = "
          "excluded.quantity_on_hand, is_active = excluded.is_active, created_at = excluded.created_at, updated_at = "
          "excluded.updated_at, category = excluded.category, selling_price = excluded.selling_price",
          id, p->organization_id, p->name, p->sku, p->unit, p->average_cost, p->quantity_on_hand, p->is_active,
          created_of(p->stamps), updated_of(p->stamps), p->category, p->selling_price);
    }
    // An invoice or a bill.
    const bool bill = type == "bill";
    const DocumentTables& t = bill ? kBillTables : kInvoiceTables;
    auto data = bill ? completed<SyncBill>(table, id, stored, given, fill_organization, owned)
                     : completed<SyncInvoice>(table, id, stored, given, fill_organization, owned);
    if (!data) return refused(std::move(data).error().message);
    auto doc = pulled::read_document(**data, t.number_column);
    if (!doc) return refused(std::move(doc).error().message);
    if (auto missing = reference("contacts", doc->contact_id, "Kontak"); !missing || *missing) {
      return refusal_of(std::move(missing));
    }
    if (auto missing = reference("journal_entries", doc->journal_entry_id, "Jurnal"); !missing || *missing) {
      return refusal_of(std::move(missing));
    }
    for (const auto& payment : doc->payments) {
      if (auto missing = reference("journal_entries", payment.journal_entry_id, "Jurnal"); !missing || *missing) {
        return refusal_of(std::move(missing));
      }
    }
    if (!stored) {
      // A new document whose number another of the organisation holds takes
      // the next free number of this book.
      BUKIRA_TRY_ASSIGN(auto taken, conn_.query_int_cached(std::string("SELECT EXISTS (SELECT 1 FROM ") + t.table +
                                                               " WHERE organization_id = ?1 AND " + t.number_column +
                                                               " = ?2)",
                                                           doc->organization_id, doc->number));
      if (taken) {
        auto number = next_document_number(conn_, bill ? kBillNumbers : kInvoiceNumbers, doc->organization_id);
        if (!number) return refused(std::move(number).error().message);
        doc->number = std::move(*number);
      }
    }
    return write_document(t, id, *doc, stored);
  }

  // Why a record cannot name the row `id` of `table` (`noun` in the text):
  // no such row, or one of another organisation. None when it can, or names none.
  Result<std::optional<std::string>> reference(const char* table, const std::optional<std::string>& id,
                                               const char* noun) {
    if (!id) return std::optional<std::string>{};
    BUKIRA_TRY_ASSIGN(auto owner, owner_of(table, *id));
    if (!owner) return std::optional<std::string>{std::string(noun) + " " + *id + " tidak ditemukan"};
    if (org_ && *owner != *org_) return std::optional<std::string>{kOtherOrganization};
    return std::optional<std::string>{};
  }

  // The organisation a record's rows go to: the one pulled for, else the one it names.
  std::optional<std::string> organization_of(const Json& given) const {
    return org_ ? org_ : organization_named(given);
  }

  // The organisation's account that a peer knows under `remote_id`, if this
  // book holds that account under an id of its own.
  Result<std::optional<std::string>> alias_of(const std::optional<std::string>& org, const std::string& remote_id) {
    if (!org) return std::optional<std::string>{};
    return first_text("SELECT account_id FROM account_aliases WHERE organization_id = ?1 AND remote_id = ?2", *org,
                      remote_id);
  }

  Result<void> remember_alias(const std::string& org, const std::string& remote_id, const std::string& account_id) {
    return run("INSERT OR REPLACE INTO account_aliases (organization_id, remote_id, account_id) VALUES (?1, ?2, ?3)",
               org, remote_id, account_id);
  }

  // The id under which this book holds the account a record names: its own
  // when stored, else the account the peer's id stands for. None when not known.
  Result<std::optional<std::string>> known_account(const std::optional<std::string>& org, const std::string& id) {
    BUKIRA_TRY_ASSIGN(auto owner, owner_of("accounts", id));
    if (owner) return std::optional<std::string>{id};
    return alias_of(org, id);
  }

  // The account a pulled line posts to: the one stored under its id or
  // standing for it, else the organisation's account with the line's code
  // (remembered for the lines that carry no code), else, for an account
  // postings add on first need, that account added under the line's id, as
  // the peer holds it. None when the book does not know it yet.
  Result<std::optional<std::string>> line_account(const std::string& org, const pulled::Line& line) {
    BUKIRA_TRY_ASSIGN(auto known, known_account(org, line.account_id));
    if (known) return known;
    std::optional<std::string> code = line.account_code;
    if (!code) {
      for (const auto& account : db::first_need_accounts()) {
        if (line.account_id == db::account_id_for(org, account.code)) code = account.code;
      }
    }
    if (!code) return std::optional<std::string>{};
    BUKIRA_TRY_ASSIGN(auto same_code, db::find_account(conn_, org, *code));
    if (same_code) {
      BUKIRA_TRY(remember_alias(org, line.account_id, same_code->id));
      return std::optional<std::string>{std::move(same_code->id)};
    }
    const db::ChartAccount* added = db::first_need_account(*code);
    if (!added) return std::optional<std::string>{};
    BUKIRA_TRY(db::insert_account(conn_, {line.account_id, org, added->code, added->name, added->account_type,
                                          std::nullopt, db_.timestamp()}));
    account_owners_.clear();
    return std::optional<std::string>{line.account_id};
  }

  // An account: written under its id, or, when the organisation holds its
  // code under another id, onto that account, which the record's id then
  // stands for. (Written in place rather than replaced: the cash-flow
  // figures follow an account's code through its update, and would count a
  // replacement twice if it turned into an update.)
  Result<Outcome> upsert_account(const std::string& id, bool stored, const Json& given, bool fill_organization) {
    std::string target = id;
    if (!stored) {
      auto alias = alias_of(organization_of(given), id);
      if (!alias) return refused(std::move(alias).error().message);
      if (*alias) {
        target = std::move(**alias);
        stored = true;
      }
    }
    Json owned;
    auto data = completed<SyncAccount>("accounts", target, stored, given, fill_organization, owned);
    if (!data) return refused(std::move(data).error().message);
    auto a = pulled::read_account(**data);
    if (!a) return refused(std::move(a).error().message);
    if (a->parent_id) {
      auto parent = known_account(a->organization_id, *a->parent_id);
      if (!parent) return refused(std::move(parent).error().message);
      if (*parent) a->parent_id = std::move(**parent);
    }
    if (auto other = other_organization("accounts", a->parent_id); !other || *other) {
      return refusal_of(std::move(other));
    }
    const std::string created = created_of(a->stamps);
    const std::string updated = updated_of(a->stamps);
    if (stored) {
      return write_one("UPDATE accounts SET organization_id = ?2, code = ?3, name = ?4, account_type = ?5, parent_id "
                       "= ?6, is_active = ?7, created_at = ?8, updated_at = ?9 WHERE id = ?1",
                       target, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active,
                       created, updated);
    }
    auto written = run("INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, "
                       "created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       id, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created,
                       updated);
    if (written) return Outcome{};
    auto same_code = db::find_account(conn_, a->organization_id, a->code);
    if (!same_code) return refused(std::move(same_code).error().message);
    if (!*same_code) return refused(std::move(written).error().message);
    // An organisation without a journal entry holds only the chart it was
    // created with: taking over an organisation from the cloud exchanges
    // those accounts for the peer's under the same codes, and the books of
    // both then name one id.
    BUKIRA_TRY_ASSIGN(auto entries, conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE "
                                                           "organization_id = ?1)",
                                                           a->organization_id));
    if (!entries) {
      return write_one("INSERT OR REPLACE INTO accounts (id, organization_id, code, name, account_type, parent_id, "
                       "is_active, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                       id, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created,
                       updated);
    }
    // Both installations added the account by themselves: the record's id
    // stands for this book's account from now on.
    const std::string& account = (*same_code)->id;
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    if (auto done = remember_alias(a->organization_id, id, account); !done) {
      return refused(std::move(done).error().message);
    }
    if (auto done = run("UPDATE accounts SET name = ?2, account_type = ?3, parent_id = ?4, is_active = ?5, "
                        "updated_at = ?6 WHERE id = ?1",
                        account, a->name, a->account_type, a->parent_id, a->is_active, updated);
        !done) {
      return refused(std::move(done).error().message);
    }
    BUKIRA_TRY(savepoint.release());
    return Outcome{};
  }

  // The record's data, or a copy of it completed: with the organisation being
  // pulled when it names none, and over a stored row, with the row's values
  // of the columns it leaves out (an update from an older installation
  // carried only what changed). Time stamps keep their own rule.
  template <class Row>
  Result<const Json*> completed(const char* table, const std::string& id, bool stored, const Json& given,
                                bool fill_organization, Json& owned) {
    const bool partial = stored && leaves_out_columns<Row>(given);
    if (!fill_organization && !partial) return &given;
    owned = given.is_object() ? given : Json::object();
    if (fill_organization) owned["organization_id"] = *org_;
    if (partial) {
      BUKIRA_TRY_ASSIGN(db::Statement * stmt, conn_.cached(select_of<Row>(table) + " WHERE id = ?1"));
      stmt->bind_all(id);
      Row row;
      auto found = stmt->first_row();
      const bool read = found && command::read_row(*stmt, row);
      stmt->reset();
      if (read) {
        Json columns = command::encode(row);
        for (auto& [key, value] : columns.items()) {
          if (key != "created_at" && key != "updated_at" && !owned.contains(key)) owned[key] = std::move(value);
        }
      }
    }
    return &owned;
  }

  // The document's row, and the payments its record carries that are not
  // stored yet, once each. Its status is the highest of the record's, the
  // stored row's and the one its payments (stored and new) give: a record
  // made before a payment (a create that crossed the payment on its way)
  // never takes the payment's effect back. Applying a document posts
  // nothing: a payment's entry travels as a record of its own.
  Result<Outcome> write_document(const DocumentTables& t, const std::string& id, const pulled::Document& doc,
                                 bool stored) {
    std::vector<const pulled::Payment*> fresh;
    double paid = 0;
    for (const auto& payment : doc.payments) {
      if (std::any_of(fresh.begin(), fresh.end(), [&](const pulled::Payment* p) { return p->id == payment.id; })) {
        continue;
      }
      auto holder = first_text(std::string("SELECT ") + t.document_column + " FROM " + t.payment_table +
                                   " WHERE id = ?1",
                               payment.id);
      if (!holder) return refused(std::move(holder).error().message);
      if (*holder) {
        if (**holder != id) return refused("Pembayaran " + payment.id + " milik dokumen lain");
        continue;
      }
      fresh.push_back(&payment);
      paid += payment.amount;
    }

    std::string status = doc.status;
    if (status_rank(status) >= 0) {
      int64_t payments = static_cast<int64_t>(fresh.size());
      int rank = status_rank(status);
      if (stored) {
        BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                          conn_.cached(std::string("SELECT d.status, (SELECT COUNT(*) FROM ") + t.payment_table +
                                       " p WHERE p." + t.document_column + " = d.id), (SELECT COALESCE(SUM(amount), 0) "
                                       "FROM " + t.payment_table + " p WHERE p." + t.document_column +
                                       " = d.id) FROM " + t.table + " d WHERE d.id = ?1"));
        stmt->bind_all(id);
        auto row = stmt->first_row();
        if (row) {
          rank = std::max(rank, status_rank(stmt->text_or_empty(0)));
          payments += stmt->integer_or_zero(1);
          paid += stmt->real_or_zero(2);
        }
        stmt->reset();
        if (!row) return refused(std::move(row).error().message);
      }
      if (payments > 0) rank = std::max(rank, ledger::settles(doc.total_amount, paid) ? 2 : 1);
      static const std::array<std::string, 3> kStatuses{"unpaid", "partial", "paid"};
      status = kStatuses[static_cast<size_t>(rank)];
    }

    // A stored document keeps the number this book gave it. A bill without a
    // category (a record of an older installation, over no stored row) is
    // an expense, as a typed one.
    const bool bill = &t == &kBillTables;
    const std::string number = t.number_column;
    const std::string write_row =
        std::string("INSERT INTO ") + t.table + " (id, organization_id, " + number +
        ", contact_id, date, due_date, status, total_amount, journal_entry_id, notes, created_at, updated_at" +
        (bill ? ", category" : "") +
        ")\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12" + (bill ? ", ?13" : "") +
        ") ON CONFLICT(id) DO UPDATE SET organization_id = excluded.organization_id, contact_id = "
        "excluded.contact_id, date = excluded.date, due_date = excluded.due_date, status = excluded.status, "
        "total_amount = excluded.total_amount, journal_entry_id = excluded.journal_entry_id, notes = excluded.notes, "
        "created_at = excluded.created_at, updated_at = excluded.updated_at" +
        (bill ? ", category = excluded.category" : "");
    const std::string category = doc.category.value_or("expense");
    auto write = [&] {
      if (bill) {
        return run(write_row, id, doc.organization_id, doc.number, doc.contact_id, doc.date, doc.due_date, status,
                   doc.total_amount, doc.journal_entry_id, doc.notes, created_of(doc.stamps), updated_of(doc.stamps),
                   category);
      }
      return run(write_row, id, doc.organization_id, doc.number, doc.contact_id, doc.date, doc.due_date, status,
                 doc.total_amount, doc.journal_entry_id, doc.notes, created_of(doc.stamps), updated_of(doc.stamps));
    };
    if (fresh.empty()) {
      if (auto done = write(); !done) return refused(std::move(done).error().message);
      return Outcome{};
    }
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    if (auto done = write(); !done) return refused(std::move(done).error().message);
    const std::string add_payment = std::string("INSERT INTO ") + t.payment_table + " (id, " + t.document_column +
                                    ", organization_id, amount, date, journal_entry_id, notes, created_at) VALUES "
                                    "(?1, ?2, ?3, ?4, ?5, ?6, NULL, ?7)";
    for (const pulled::Payment* p : fresh) {
      const std::string created = p->created_at.empty() ? db_.timestamp() : p->created_at;
      if (auto done = run(add_payment, p->id, id, doc.organization_id, p->amount, p->date, p->journal_entry_id,
                          created);
          !done) {
        return refused(std::move(done).error().message);
      }
    }
    BUKIRA_TRY(savepoint.release());
    return Outcome{};
  }

  // A row's creation time as given, else now; its update time as given, else
  // its creation time as given, else now.
  std::string created_of(const pulled::Stamps& s) const {
    return s.created_at.empty() ? db_.timestamp() : s.created_at;
  }
  std::string updated_of(const pulled::Stamps& s) const {
    if (!s.updated_at.empty()) return s.updated_at;
    return s.created_at.empty() ? db_.timestamp() : s.created_at;
  }

  // The organisation of the id, if an entry holds it.
  Result<std::optional<std::string>> entry_owner(const std::string& id) {
    return first_text("SELECT organization_id FROM journal_entries WHERE id = ?1", id);
  }

  // Whether an entry stored under another organisation holds the id: the
  // first reason given for refusing an entry, whatever else is wrong with it.
  bool held_elsewhere(const std::string& id) {
    if (!org_) return false;
    auto owner = entry_owner(id);
    return owner && *owner && **owner != *org_;
  }

  // The entry row, then its lines in place of the stored ones. Every check
  // runs before the first write: the values through their readers and the
  // lines' balance, the id's and the lines' accounts' organisation. A new
  // entry goes in as a new row; only when that meets a stored row under its
  // id is the stored one written again, in place, under a savepoint. An
  // entry number or a line id that another entry holds refuses the record.
  Result<Outcome> upsert_entry(const std::string& id, const Json& d) {
    auto read = pulled::read_entry(d);
    if (!read) {
      if (held_elsewhere(id)) return refused(kOtherOrganization);
      return refused(std::move(read).error().message);
    }
    pulled::Entry& e = *read;
    for (auto& line : e.lines) {
      auto account = line_account(e.organization_id, line);
      if (!account) return refused(std::move(account).error().message);
      if (!*account) {
        if (held_elsewhere(id)) return refused(kOtherOrganization);
        return refused("Akun " + line.account_id + " tidak ditemukan");
      }
      line.account_id = std::move(**account);
      auto found = owner_of("accounts", line.account_id);
      if (!found) return refused(std::move(found).error().message);
      if (org_ && *found && **found != *org_) {
        return refused(kOtherOrganization);
      }
    }

    const std::string created = created_of(e.stamps);
    const std::string updated = updated_of(e.stamps);
    auto inserted = run_kept(insert_entry_,
                             "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                             "source_type, source_id, is_posted, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, "
                             "?6, ?7, ?8, ?9, ?10)",
                             id, e.organization_id, e.entry_number, e.date, e.description, e.source_type, e.source_id,
                             e.is_posted, created, updated);
    if (!inserted) {
      // A new entry whose number another entry of the organisation holds
      // takes the next free number of this book.
      BUKIRA_TRY_ASSIGN(auto taken, conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE "
                                                           "organization_id = ?1 AND entry_number = ?2 AND id <> ?3)",
                                                           e.organization_id, e.entry_number, id));
      BUKIRA_TRY_ASSIGN(auto held, entry_owner(id));
      if (taken && !held) {
        BUKIRA_TRY_ASSIGN(const int64_t number, ledger::next_entry_number(conn_, e.organization_id));
        inserted = run_kept(insert_entry_,
                            "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                            "source_type, source_id, is_posted, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, "
                            "?6, ?7, ?8, ?9, ?10)",
                            id, e.organization_id, number, e.date, e.description, e.source_type, e.source_id,
                            e.is_posted, created, updated);
      }
    }
    if (inserted) {
      // A new entry: when one of its lines is refused, it is taken out again.
      if (!e.carries_lines) return Outcome{};
      BUKIRA_TRY_ASSIGN(auto refusal, write_lines(id, e.lines));
      if (!refusal) return Outcome{};
      BUKIRA_TRY(bulk_.reading_entry_lines());
      BUKIRA_TRY(run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id));
      BUKIRA_TRY(run("DELETE FROM journal_entries WHERE id = ?1", id));
      return refused(std::move(*refusal));
    }
    auto owner = entry_owner(id);
    if (!owner) return refused(std::move(owner).error().message);
    // No entry under the id: the insert met another's number, or a missing organisation.
    if (!*owner) return refused(std::move(inserted).error().message);
    if (org_ && **owner != *org_) return refused(kOtherOrganization);
    BUKIRA_TRY(bulk_.reading_entry_lines());
    BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
    // A stored entry keeps the number this book gave it.
    if (auto updated_row = run("UPDATE journal_entries SET organization_id = ?2, date = ?3, description = ?4, "
                               "source_type = ?5, source_id = ?6, is_posted = ?7, created_at = ?8, updated_at = ?9 "
                               "WHERE id = ?1",
                               id, e.organization_id, e.date, e.description, e.source_type, e.source_id, e.is_posted,
                               created, updated);
        !updated_row) {
      return refused(std::move(updated_row).error().message);
    }
    if (!e.carries_lines) {
      BUKIRA_TRY(savepoint.release());
      return Outcome{};
    }
    if (auto cleared = run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id); !cleared) {
      return refused(std::move(cleared).error().message);
    }
    auto refusal = write_lines(id, e.lines);
    if (!refusal) return refused(std::move(refusal).error().message);
    if (*refusal) return refused(std::move(**refusal));
    BUKIRA_TRY(savepoint.release());
    return Outcome{};
  }

  // Writes the entry's lines: the refusal's text when one of them cannot be
  // written (the lines before it stay written), or the database's failure.
  Result<std::optional<std::string>> write_lines(const std::string& entry_id, const std::vector<pulled::Line>& lines) {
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
  BulkLoad& bulk_;
  std::optional<std::string> org_;
  db::Statement* insert_entry_ = nullptr;
  db::Statement* insert_line_ = nullptr;
  // Owners of accounts looked up by lines; forgotten whenever accounts change.
  std::unordered_map<std::string, std::optional<std::string>> account_owners_;
};

}  // namespace

Result<ApplyRemoteResult> apply_remote_changes(db::DbState& state, ApplyRemoteInput input,
                                               std::optional<std::string> organization_id) {
  if (organization_id) input.organization_id = std::move(organization_id);
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ApplyRemoteResult result;
  const std::optional<std::string>& org = input.organization_id;
  BUKIRA_TRY_ASSIGN(auto stored_waiting, waiting::load(conn, org));
  if (input.entities.empty() && stored_waiting.empty()) return result;

  // The waiting records go first, each as long as no record of its row
  // arrived to replace it. A stored copy that no longer reads as JSON is
  // dropped: nothing could ever apply it.
  std::set<std::pair<std::string_view, std::string_view>> arrived;
  for (const auto& r : input.entities) arrived.emplace(r.entity_type, r.entity_id);
  std::vector<Json> waiting_data;
  waiting_data.reserve(stored_waiting.size());
  std::vector<RemoteRecord> retried;
  retried.reserve(stored_waiting.size());
  std::set<std::pair<std::string, std::string>> replaced;
  for (auto& w : stored_waiting) {
    if (arrived.contains({w.entity_type, w.entity_id})) {
      replaced.emplace(w.entity_type, w.entity_id);
      continue;
    }
    try {
      waiting_data.push_back(command::parse_json(w.data));
    } catch (const std::exception&) {
      replaced.emplace(w.entity_type, w.entity_id);
      continue;
    }
    retried.push_back(RemoteRecord{std::move(w.entity_type), std::move(w.entity_id), std::move(w.action),
                                   command::JsonRef{&waiting_data.back()}, std::move(w.timestamp)});
  }

  struct Taken {
    const RemoteRecord* record;
    bool retried;
  };
  std::vector<Taken> order;
  order.reserve(retried.size() + input.entities.size());
  for (const auto& record : retried) order.push_back({&record, true});
  for (const auto& record : input.entities) order.push_back({&record, false});
  std::stable_sort(order.begin(), order.end(), [](const Taken& a, const Taken& b) {
    return apply_order(a.record->entity_type) < apply_order(b.record->entity_type);
  });

  // One transaction for the call keeps a large pull fast. The bulk load is
  // made ready before it and ends after it.
  BUKIRA_TRY_ASSIGN(auto bulk, BulkLoad::prepare(conn, input.entities));
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY(bulk.begin());
  Applier applier(db, bulk, org);
  using Kind = Applier::Handled::Kind;
  for (const auto& [record, was_waiting] : order) {
    BUKIRA_TRY_ASSIGN(auto handled, applier.apply(*record));
    if (was_waiting) {
      if (handled.kind == Kind::refused) {
        BUKIRA_TRY(waiting::refused_again(conn, record->entity_type, record->entity_id, handled.refusal));
      } else {
        if (handled.kind == Kind::applied) ++result.resumed;
        BUKIRA_TRY(waiting::applied(conn, record->entity_type, record->entity_id));
      }
      continue;
    }
    if (handled.kind == Kind::skipped) {
      ++result.skipped;
    } else if (handled.kind == Kind::refused) {
      result.errors.push_back(record->entity_type + "/" + record->entity_id + ": " + handled.refusal);
      BUKIRA_TRY(waiting::keep(conn, org, *record, handled.refusal, db.timestamp()));
    } else {
      ++result.applied;
      if (replaced.contains({record->entity_type, record->entity_id})) {
        BUKIRA_TRY(waiting::applied(conn, record->entity_type, record->entity_id));
      }
    }
  }
  // A waiting copy that an arrival replaced and that no longer reads is gone either way.
  for (const auto& [type, id] : replaced) {
    if (!arrived.contains({type, id})) BUKIRA_TRY(waiting::applied(conn, type, id));
  }
  BUKIRA_TRY(bulk.finish());
  BUKIRA_TRY_ASSIGN(auto still, waiting::summary(conn, org));
  result.waiting = still.count;
  result.waiting_reason = std::move(still.first_reason);
  BUKIRA_TRY(tx.commit());
  return result;
}

Result<WaitingRemoteChanges> get_waiting_remote_changes(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return waiting::summary(db.conn(), organization_id);
}

}  // namespace bukira::commands
