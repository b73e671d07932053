// Pulled accounts, and the account a pulled line posts to: one account for
// one code, whichever installation gave it its id.
#include "commands/sync/apply_internal.h"
#include "db/chart.h"

namespace bukira::commands::remote_apply {

std::optional<std::string> Applier::organization_of(const Json& given) const {
  return org_ ? org_ : organization_named(given);
}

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

Result<std::optional<std::string>> Applier::known_account(const std::optional<std::string>& org,
                                                          const std::string& id) {
  BUKIRA_TRY_ASSIGN(auto owner, owner_of("accounts", id));
  if (owner) return std::optional<std::string>{id};
  return alias_of(org, id);
}

Result<std::optional<std::string>> Applier::line_account(const std::string& org, const pulled::Line& line) {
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
  BUKIRA_TRY(db::insert_account(
      conn_, {line.account_id, org, added->code, added->name, added->account_type, std::nullopt, db_.timestamp()}));
  account_owners_.clear();
  return std::optional<std::string>{line.account_id};
}

Result<Applier::Outcome> Applier::upsert_account(const std::string& id, bool stored, const Json& given,
                                                 bool fill_organization) {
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
    return write_one(
        "UPDATE accounts SET organization_id = ?2, code = ?3, name = ?4, account_type = ?5, parent_id "
        "= ?6, is_active = ?7, created_at = ?8, updated_at = ?9 WHERE id = ?1",
        target, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created, updated);
  }
  auto written =
      run("INSERT INTO accounts (id, organization_id, code, name, account_type, parent_id, is_active, "
          "created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
          id, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created, updated);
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
    return write_one(
        "INSERT OR REPLACE INTO accounts (id, organization_id, code, name, account_type, parent_id, "
        "is_active, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
        id, a->organization_id, a->code, a->name, a->account_type, a->parent_id, a->is_active, created, updated);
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

}  // namespace bukira::commands::remote_apply
