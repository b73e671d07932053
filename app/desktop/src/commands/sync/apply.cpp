// The application of pulled change records.
#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "commands/sync/bulk_load.h"
#include "commands/sync/sync.h"
#include "core/money.h"
#include "ledger/line_check.h"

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

}  // namespace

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
  BUKIRA_TRY_ASSIGN(auto bulk, BulkLoad::begin(conn, input.entities));
  Applier applier(db, std::move(input.organization_id));
  for (const RemoteRecord* record : order) BUKIRA_TRY(applier.apply(*record, result));
  BUKIRA_TRY(bulk.finish());
  BUKIRA_TRY(tx.commit());
  bulk.after_commit();
  return result;
}

}  // namespace bukira::commands
