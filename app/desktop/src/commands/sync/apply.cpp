// The application of pulled change records: the order they are taken in,
// the records that wait, and what every kind of record shares.
#include <algorithm>
#include <array>
#include <set>

#include "commands/sync/apply_internal.h"
#include "commands/sync/labels.h"
#include "commands/sync/waiting.h"
#include "core/log.h"

namespace bukira::commands {

namespace remote_apply {

namespace {

// Kinds that others refer to get the lower keys, and a type not listed gets 9 and goes last. A
// pull of an invoice, an account and a journal entry is taken as account (0), journal entry (3),
// invoice (4).
int apply_order(const std::string& entity_type) {
  static const std::array<std::pair<std::string_view, int>, 6> kOrder{
      {{"account", 0}, {"contact", 1}, {"product", 2}, {"journal_entry", 3}, {"invoice", 4}, {"bill", 5}}};
  for (const auto& [type, key] : kOrder)
    if (entity_type == type) return key;
  return 9;
}

// A text the record's data holds under `key`, if it holds one.
std::optional<std::string> text_member(const Json& data, const char* key) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(key);
  if (it == data.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The table of each entity type, from this fixed map only.
const char* table_of(const std::string& entity_type) {
  // owner_of puts the table name into its SQL text, so the name must come from these literals and
  // not from the record. A null result makes apply skip the record.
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

}  // namespace

// Skipped means an action or type not handled here, refused a record this book does not take, and
// applied the rest. An error is none of these: it ends the whole call in apply_remote_changes
// before its commit.
Result<Applier::Handled> Applier::apply(const RemoteRecord& record) {
  const bool upsert = record.action == "create" || record.action == "update";
  const char* table = table_of(record.entity_type);
  if ((!upsert && record.action != "delete") || !table) return Handled{Handled::Kind::skipped, {}};
  auto outcome = upsert ? this->upsert(record, table) : remove(record, table);
  // Owners are cached by account id, absent ones included, so an account record or a row put back
  // can make the cache out of date. The test must come before put_back_ is emptied below.
  if (record.entity_type == "account" || !put_back_.empty()) account_owners_.clear();
  if (!outcome || outcome->refusal) {
    // What was put back for the record goes again with it.
    putting_back_.reset();
    put_back_.clear();
  }
  BUKIRA_TRY(outcome);
  if (outcome->refusal) {
    BUKIRA_TRY_ASSIGN(std::string label, record_label(conn_, org_, record.entity_type, record.entity_id, *record.data));
    std::string text =
        outcome->said_of_record ? label + " " + *outcome->refusal : label + ": " + in_sentence(*outcome->refusal);
    return Handled{Handled::Kind::refused, std::move(text)};
  }
  if (putting_back_) {
    BUKIRA_TRY(putting_back_->release());
    putting_back_.reset();
    // The result is checked only after the list is emptied, so that put_back_ is empty for
    // whatever follows on a failure too.
    auto told = tell_put_back(record);
    put_back_.clear();
    BUKIRA_TRY(told);
  }
  return Handled{};
}

// Meant to run once, after the last record and still inside the caller's transaction, since it
// settles what the records together left open: stock first, then the claimed numbers.
Result<void> Applier::finish() {
  BUKIRA_TRY(replay_stock());
  BUKIRA_TRY(claims_.finish());
  return tell_used_after_removal();
}

// Turns a database error into a refusal of the one record, so that the rest of the pull goes on.
// An engine message that is not one of the three texts goes to the log, and the user gets a
// general sentence.
Applier::Outcome Applier::unforeseen(Error error) {
  // The book's own texts for a full disk, a read-only or a busy file say
  // what the user can mend; the engine's other messages do not.
  for (const char* mendable : {db::kStorageFull, db::kBookReadOnly, db::kBookBusy}) {
    if (error.message == mendable) return refused(std::move(error.message));
  }
  log::info("sync", "pulled record refused by the database: " + error.message);
  return refused_as("tidak dapat disimpan: datanya tidak lengkap atau tidak valid");
}

// Gives the refusal text when the organisation is not stored and nothing when it is. Both answers
// are kept for the life of the Applier, which holds because no type in table_of stands for an
// organisation.
Result<std::optional<std::string>> Applier::missing_organization(const std::string& organization_id) {
  auto known = organizations_.find(organization_id);
  if (known == organizations_.end()) {
    BUKIRA_TRY_ASSIGN(const int64_t stored, conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM organizations "
                                                                   "WHERE id = ?1)",
                                                                   organization_id));
    known = organizations_.emplace(organization_id, stored != 0).first;
  }
  if (known->second) return std::optional<std::string>{};
  return std::optional<std::string>{kNoOrganization};
}

// An empty result means no row with that id, which upsert reads as not stored. Only account owners
// are remembered; other tables are asked each time.
Result<std::optional<std::string>> Applier::owner_of(const char* table, const std::string& id) {
  const bool accounts = std::string_view(table) == "accounts";
  if (accounts) {
    if (auto known = account_owners_.find(id); known != account_owners_.end()) return known->second;
  }
  BUKIRA_TRY_ASSIGN(auto owner, first_text(std::string("SELECT organization_id FROM ") + table + " WHERE id = ?1", id));
  if (accounts) account_owners_.emplace(id, owner);
  return owner;
}

// Refuses only a row that exists and belongs elsewhere. With no organisation set, no id, or an id
// matching no row it gives nothing, so a caller that needs the row to exist must check that
// itself.
Result<std::optional<std::string>> Applier::other_organization(const char* table,
                                                               const std::optional<std::string>& id) {
  if (!org_ || !id) return std::optional<std::string>{};
  BUKIRA_TRY_ASSIGN(auto owner, owner_of(table, *id));
  if (owner && *owner != *org_) return std::optional<std::string>{kOtherOrganization};
  return std::optional<std::string>{};
}

// Settles whose record it is, then hands it to the writer of its kind; contacts are written here.
// A record naming another organisation than the call's is refused before a number is claimed, and
// one naming none is to be completed with the call's.
Result<Applier::Outcome> Applier::upsert(const RemoteRecord& record, const char* table) {
  const Json& given = *record.data;
  const auto named = organization_named(given);
  if (org_ && named && *named != *org_) return refused(kOtherOrganization);
  const bool fill_organization = org_ && !named;
  const std::string& id = record.entity_id;
  const std::string& type = record.entity_type;
  // A number is claimed at the record's place in the cloud's order, whatever
  // this book then makes of the record.
  if (type == "journal_entry") {
    BUKIRA_TRY_ASSIGN(const auto claimed, claim_entry_number(id, given));
    Json owned;
    if (fill_organization) {
      // Data that is not an object gives way to an empty one, so that the key can be set. owned is
      // declared outside this block because data goes on referring to it.
      owned = given.is_object() ? given : Json::object();
      owned["organization_id"] = *org_;
    }
    const Json& data = fill_organization ? owned : given;
    BUKIRA_TRY_ASSIGN(auto removed, removed_products_used(data));
    BUKIRA_TRY_ASSIGN(auto outcome, upsert_entry_with_stock(id, data, claimed));
    if (!outcome.refusal) {
      claims_.entry_written(text_member(given, "source_type"), text_member(given, "source_id"));
      used_after_removal(removed, id);
    }
    return outcome;
  }
  std::optional<std::string> claimed;
  if (type == "invoice" || type == "bill") {
    BUKIRA_TRY_ASSIGN(claimed, claim_document_number(type == "bill", id, given));
  }

  auto owner = owner_of(table, id);
  if (!owner) return unforeseen(std::move(owner).error());
  // The contact insert below overwrites a row with the same id, its organisation included, so
  // without this test a record could take over another organisation's row.
  if (org_ && *owner && **owner != *org_) return refused(kOtherOrganization);
  bool stored = owner->has_value();
  Json owned;  // the record's data, when it must be completed
  if (type == "account") return upsert_account(id, stored, given, fill_organization);
  if (type == "contact") {
    // A contact deleted here comes back with its record, over its kept row.
    if (!stored && (org_ || named)) {
      // Done before completed is called, which is told whether the row is stored: one brought back
      // counts as stored from here on.
      BUKIRA_TRY_ASSIGN(stored, put_back(db::DeletedKind::contact, org_ ? *org_ : *named, id, false));
    }
    auto data = completed<SyncContact>(table, id, stored, given, fill_organization, owned);
    if (!data) return unforeseen(std::move(data).error());
    auto c = pulled::read_contact(**data);
    if (!c) return refused(std::move(c).error().message);
    if (auto missing = missing_organization(c->organization_id); !missing || *missing) {
      return refusal_of(std::move(missing));
    }
    BUKIRA_TRY_ASSIGN(
        auto written,
        write_one(
            "INSERT INTO contacts (id, organization_id, name, contact_type, email, phone, address, tax_id, "
            "created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10) ON CONFLICT(id) DO UPDATE SET "
            "organization_id = excluded.organization_id, name = excluded.name, contact_type = excluded.contact_type, "
            "email = excluded.email, phone = excluded.phone, address = excluded.address, tax_id = excluded.tax_id, "
            "created_at = excluded.created_at, updated_at = excluded.updated_at",
            id, c->organization_id, c->name, c->contact_type, c->email, c->phone, c->address, c->tax_id,
            created_of(c->stamps), updated_of(c->stamps)));
    if (!written.refusal) BUKIRA_TRY(db::mark_shared(conn_, db::DeletedKind::contact, c->organization_id, id));
    return written;
  }
  if (type == "product") {
    // data may point into owned, so owned has to outlive the upsert_product call.
    BUKIRA_TRY_ASSIGN(const Json* data, stays_removed(id, stored, given, owned));
    BUKIRA_TRY_ASSIGN(auto written, upsert_product(id, stored, *data, fill_organization));
    if (const auto org = organization_of(given); org && !written.refusal) {
      BUKIRA_TRY(db::mark_shared(conn_, db::DeletedKind::product, *org, id));
    }
    return written;
  }
  // Only invoices and bills are left: apply skips types without a table, and the other four
  // returned above.
  return upsert_document(type == "bill", id, stored, given, fill_organization, claimed);
}

std::string Applier::created_of(const pulled::Stamps& s) const {
  return s.created_at.empty() ? db_.timestamp() : s.created_at;
}

// Falls back to the creation time before the clock: with only created_at given, both columns get
// it; with neither given, both take the database's timestamp.
std::string Applier::updated_of(const pulled::Stamps& s) const {
  if (!s.updated_at.empty()) return s.updated_at;
  return s.created_at.empty() ? db_.timestamp() : s.created_at;
}

}  // namespace remote_apply

using remote_apply::Applier;
using remote_apply::Json;

// Merges the records left waiting by earlier calls with the new arrivals, sorts them by kind and
// applies them in one transaction. A refused record is reported and kept while the others go on;
// an error returns before the commit.
Result<ApplyRemoteResult> apply_remote_changes(db::DbState& state, ApplyRemoteInput input,
                                               std::optional<std::string> organization_id) {
  if (organization_id) input.organization_id = std::move(organization_id);
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  ApplyRemoteResult result;
  const std::optional<std::string>& org = input.organization_id;
  BUKIRA_TRY_ASSIGN(auto stored_waiting, waiting::load(conn, org));
  // Waiting records are retried even when nothing arrived; with neither, the call ends before a
  // transaction is opened.
  if (input.entities.empty() && stored_waiting.empty()) return result;

  // The waiting records go first, each as long as no record of its row
  // arrived to replace it. A stored copy that no longer reads as JSON is
  // dropped: nothing could ever apply it. (The arrivals are gathered only
  // when records wait: a whole book's pull has hundreds of thousands.)
  std::set<std::pair<std::string_view, std::string_view>> arrived;
  if (!stored_waiting.empty()) {
    for (const auto& r : input.entities) arrived.emplace(r.entity_type, r.entity_id);
  }
  std::vector<Json> waiting_data;
  // Needed for more than speed: each retried record holds a pointer into waiting_data, which a
  // reallocation would leave dangling.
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
  // Stability matters: within one kind the waiting records stay ahead of the arrivals, and the
  // arrivals keep the order they came in, so a later update of a row is applied after an earlier
  // one.
  std::stable_sort(order.begin(), order.end(), [](const Taken& a, const Taken& b) {
    return remote_apply::apply_order(a.record->entity_type) < remote_apply::apply_order(b.record->entity_type);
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
      // A retried record refused again stays waiting with its new reason and is not added to
      // errors. One applied or skipped stops waiting, but only an applied one counts as resumed.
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
      // The waiting copy of this row was passed over in favour of the arrival; left stored, it
      // would be retried by a later call over the newer state.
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
  BUKIRA_TRY(applier.finish());
  // Counted after the changes above and before the commit, so the summary includes what this call
  // kept or released.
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
