// Pulled accounts, and the account a pulled line posts to: one account for
// one code, whichever installation gave it its id.
#include "commands/sync/apply_internal.h"
#include "core/money.h"
#include "db/chart.h"

namespace bukira::commands::remote_apply {

// org_ wins when it is set; the organisation named in the record counts only without it.
std::optional<std::string> Applier::organization_of(const Json& given) const {
  return org_ ? org_ : organization_named(given);
}

// Aliases are kept per organisation, so without one the answer is empty rather than an error.
Result<std::optional<std::string>> Applier::alias_of(const std::optional<std::string>& org,
                                                     const std::string& remote_id) {
  if (!org) return std::optional<std::string>{};
  return first_text("SELECT account_id FROM account_aliases WHERE organization_id = ?1 AND remote_id = ?2", *org,
                    remote_id);
}

Result<void> Applier::remember_alias(const std::string& org, const std::string& remote_id,
                                     const std::string& account_id) {
  return run("INSERT OR REPLACE INTO account_aliases (organization_id, remote_id, account_id) VALUES (?1, ?2, ?3)", org,
             remote_id, account_id);
}

// A row stored under the id itself outranks an alias. The owner found is not compared with org,
// which narrows the alias lookup alone.
Result<std::optional<std::string>> Applier::known_account(const std::optional<std::string>& org,
                                                          const std::string& id) {
  BUKIRA_TRY_ASSIGN(auto owner, owner_of("accounts", id));
  if (owner) return std::optional<std::string>{id};
  return alias_of(org, id);
}

// Tries the cheapest match first: the id or its alias, a live account with the same code, a
// deleted row under the id, a deleted row with the code, and last a newly added account. An empty
// result means that none of these gave the line an account.
Result<std::optional<std::string>> Applier::line_account(const std::string& org, const pulled::Line& line) {
  BUKIRA_TRY_ASSIGN(auto known, known_account(org, line.account_id));
  if (known) return known;
  std::optional<std::string> code = line.account_code;
  // A line without a code can still reveal it: if hashing or building an id from the organisation
  // and a known code through account_id_for gives the line's id, that code is the line's. An id
  // that matches none leaves code empty, and the steps that need a code are skipped.
  if (!code) {
    for (const auto& account : db::first_need_accounts()) {
      if (line.account_id == db::account_id_for(org, account.code)) code = account.code;
    }
  }
  if (code) {
    BUKIRA_TRY_ASSIGN(auto same_code, db::find_account(conn_, org, *code));
    if (same_code) {
      // With the alias stored, the next line that carries this id is answered by known_account at
      // the top.
      BUKIRA_TRY(remember_alias(org, line.account_id, same_code->id));
      return std::optional<std::string>{std::move(same_code->id)};
    }
  }
  // An account deleted here comes back for the line: the one under its id,
  // else the one with its code, which its id then stands for.
  BUKIRA_TRY_ASSIGN(const bool back, put_back(db::DeletedKind::account, org, line.account_id, true));
  // Looked up again instead of returning the line's id, because the restored row may have been
  // merged into an account that holds its code, leaving only an alias under this id.
  if (back) return known_account(org, line.account_id);
  if (!code) return std::optional<std::string>{};
  BUKIRA_TRY_ASSIGN(auto kept, db::find_deleted_account(conn_, org, *code));
  if (kept) {
    // The kept row has its own id, which may differ from the line's; it returns under that id, and
    // the alias below ties the line's id to it.
    BUKIRA_TRY_ASSIGN(const bool back_by_code, put_back(db::DeletedKind::account, org, kept->entity_id, true));
    BUKIRA_TRY_ASSIGN(auto restored, known_account(org, kept->entity_id));
    if (back_by_code && restored) {
      BUKIRA_TRY(remember_alias(org, line.account_id, *restored));
      return restored;
    }
  }
  const db::ChartAccount* added = db::first_need_account(*code);
  if (!added) return std::optional<std::string>{};
  // Inserted under the line's own id, so no alias is needed for later lines.
  BUKIRA_TRY(db::insert_account(
      conn_, {line.account_id, org, added->code, added->name, added->account_type, std::nullopt, db_.timestamp()}));
  // The accounts have just changed, so what account_owners_ holds is dropped, as put_back does
  // after its write.
  account_owners_.clear();
  return std::optional<std::string>{line.account_id};
}

// The id is the one the record came with, target the row that is written; they differ once an
// alias or a restored row leads to another account. A record whose target exists becomes an
// update, any other an insert that may run into an account with the same code.
Result<Applier::Outcome> Applier::upsert_account(const std::string& id, bool stored, const Json& given,
                                                 bool fill_organization) {
  std::string target = id;
  const std::optional<std::string> org = organization_of(given);
  // If the record's id P stands for this book's account A, target becomes A and stored turns true,
  // so A is updated and no second row P appears.
  if (!stored) {
    auto alias = alias_of(org, id);
    if (!alias) return unforeseen(std::move(alias).error());
    if (*alias) {
      target = std::move(**alias);
      stored = true;
    }
  }
  // An account deleted here comes back with its record, over its kept row
  // (or onto the account that holds its code now).
  if (!stored && org) {
    // Passing false for needed means no restore notice: the account returns through its own
    // record, not for the sake of another one.
    BUKIRA_TRY_ASSIGN(stored, put_back(db::DeletedKind::account, *org, id, false));
    if (stored) {
      BUKIRA_TRY_ASSIGN(auto known, known_account(org, id));
      if (known) target = std::move(*known);
    }
  }
  Json owned;
  auto data = completed<SyncAccount>("accounts", target, stored, given, fill_organization, owned);
  if (!data) return unforeseen(std::move(data).error());
  auto a = pulled::read_account(**data);
  if (!a) return refused(std::move(a).error().message);
  if (auto missing = missing_organization(a->organization_id); !missing || *missing) {
    return refusal_of(std::move(missing));
  }
  // The parent is named by the peer's id and must be translated to this book's id before it is
  // written. Here a deleted parent is put back as needed, so an owner who deleted it is told.
  if (a->parent_id) {
    auto parent = known_account(a->organization_id, *a->parent_id);
    if (!parent) return unforeseen(std::move(parent).error());
    if (!*parent) {
      BUKIRA_TRY_ASSIGN(const bool back, put_back(db::DeletedKind::account, a->organization_id, *a->parent_id, true));
      if (back) {
        parent = known_account(a->organization_id, *a->parent_id);
        if (!parent) return unforeseen(std::move(parent).error());
      }
    }
    // Refused rather than stored with a parent that does not exist here.
    if (!*parent) return refused("akun induknya belum ada di buku ini");
    a->parent_id = std::move(**parent);
  }
  // known_account accepts a stored id whichever organisation owns it, so the parent's organisation
  // is checked separately.
  if (auto other = other_organization("accounts", a->parent_id); !other || *other) {
    return refusal_of(std::move(other));
  }
  const std::string created = created_of(a->stamps);
  const std::string updated = updated_of(a->stamps);
  if (stored) {
    BUKIRA_TRY_ASSIGN(auto guarded, guard_account(target, *a));
    if (guarded) return std::move(*guarded);
    return write_one(
        "UPDATE accounts SET organization_id = ?2, code = ?3, name = ?4, account_type = ?5, parent_id "
        "= ?6, is_active = ?7, created_at = ?8, updated_at = ?9 WHERE id = ?1",
        target, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created, updated);
  }
  // The insert is tried first and its failure examined afterwards. If no account holds the
  // record's code, the clash was something else and the insert's own error is returned.
  auto written =
      run("INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, "
          "created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
          id, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created, updated);
  if (written) return Outcome{};
  auto same_code = db::find_account(conn_, a->organization_id, a->code);
  if (!same_code) return unforeseen(std::move(same_code).error());
  if (!*same_code) return unforeseen(std::move(written).error());
  // An organisation without a journal entry holds only the chart it was
  // created with: taking over an organisation from the cloud exchanges
  // those accounts for the peer's under the same codes, and the books of
  // both then name one id. An account something already uses (a bank
  // account, a child) is kept, as in a book with entries.
  BUKIRA_TRY_ASSIGN(auto entries, conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE "
                                                         "organization_id = ?1)",
                                                         a->organization_id));
  BUKIRA_TRY_ASSIGN(const bool used, in_use("account", (*same_code)->id));
  if (!entries && !used) {
    // REPLACE deletes the row that holds the code and stores the record under the peer's id, which
    // is why it is limited to an account that nothing uses.
    return write_one(
        "INSERT OR REPLACE INTO accounts (id, organization_id, code, name, account_type, parent_id, "
        "is_active, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        id, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created, updated);
  }
  // Both installations added the account by themselves: the record's id
  // stands for this book's account from now on.
  const std::string& account = (*same_code)->id;
  // The account was found by the record's code, so what can still refuse here is a changed type or
  // a deactivation.
  BUKIRA_TRY_ASSIGN(auto guarded, guard_account(account, *a));
  if (guarded) return std::move(*guarded);
  // The alias and the update belong together: returning before the release undoes both.
  BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
  if (auto done = remember_alias(a->organization_id, id, account); !done) {
    return unforeseen(std::move(done).error());
  }
  // The account keeps its id, code and creation time; the other details come from the record.
  if (auto done = run("UPDATE accounts SET name = ?2, account_type = ?3, parent_id = ?4, is_active = ?5, "
                      "updated_at = ?6 WHERE id = ?1",
                      account, a->name, a->account_type, a->parent_id, a->is_active, updated);
      !done) {
    return unforeseen(std::move(done).error());
  }
  BUKIRA_TRY(savepoint.release());
  return Outcome{};
}

// Empty means the change may go ahead, and also that no such account is stored. An outcome inside
// is the refusal to hand back.
Result<std::optional<Applier::Outcome>> Applier::guard_account(const std::string& account_id,
                                                               const pulled::Account& a) {
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    conn_.cached("SELECT code, account_type, is_active FROM accounts WHERE id = ?1"));
  stmt->bind_all(account_id);
  auto found = stmt->step();
  const bool stored = found && *found;
  const std::string code = stored ? stmt->text_or_empty(0) : std::string();
  const std::string type = stored ? stmt->text_or_empty(1) : std::string();
  const bool active = stored && stmt->integer_or_zero(2) != 0;
  // The columns are copied out before the reset, and a failed step is reported only after it, so
  // the cached statement is not left open on any path.
  stmt->reset();
  BUKIRA_TRY(std::move(found));
  if (!stored) return std::optional<Outcome>{};
  // The lines a posted entry holds were made under the account's code and
  // type, and the reports read them through both.
  if (a.code != code || a.account_type != type) {
    BUKIRA_TRY_ASSIGN(const int64_t posted,
                      conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM journal_lines l JOIN journal_entries e ON "
                                             "e.id = l.journal_entry_id WHERE l.account_id = ?1 AND e.is_posted = 1)",
                                             account_id));
    if (posted) {
      return std::optional<Outcome>{
          refused_as("sudah dipakai jurnal: kode dan jenisnya tidak dapat diubah dari perangkat lain")};
    }
  }
  // Reached with a new code only when no posted line uses the account. Checking the holder first
  // gives a refusal that names it instead of a failed update.
  if (a.code != code) {
    BUKIRA_TRY_ASSIGN(auto holder, db::find_account(conn_, a.organization_id, a.code));
    if (holder && holder->id != account_id) {
      return std::optional<Outcome>{refused("kode " + a.code + " sudah dipakai akun " + holder->name)};
    }
  }
  // Only the step from active to inactive is checked; an account already inactive passes whatever
  // its balance.
  if (active && a.is_active == 0) {
    BUKIRA_TRY_ASSIGN(db::Statement * sum,
                      conn_.cached("SELECT COALESCE(SUM(l.debit_amount - l.credit_amount), 0) FROM journal_lines l "
                                   "JOIN journal_entries e ON e.id = l.journal_entry_id WHERE l.account_id = ?1 AND "
                                   "e.is_posted = 1"));
    sum->bind_all(account_id);
    auto row = sum->first_row();
    // The 0.0 for a failed read is never judged, since the error is returned before the
    // comparison.
    const double balance = row ? sum->real_or_zero(0) : 0.0;
    sum->reset();
    BUKIRA_TRY(std::move(row));
    // Sums of doubles can leave a residue: 0.1 + 0.2 - 0.3 gives about 0.00000000000000006, which
    // rounds to zero and does not block. A balance of 1500 or -1500 does.
    if (round_to_sen(balance) != 0) {
      return std::optional<Outcome>{refused_as("tidak dapat dinonaktifkan selama saldonya tidak nol")};
    }
  }
  return std::optional<Outcome>{};
}

}  // namespace bukira::commands::remote_apply
