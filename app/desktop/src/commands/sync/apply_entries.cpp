// Pulled journal entries with their lines.
#include "commands/sync/apply_internal.h"

namespace bukira::commands::remote_apply {

Result<std::optional<std::string>> Applier::entry_owner(const std::string& id) {
  return first_text("SELECT organization_id FROM journal_entries WHERE id = ?1", id);
}

bool Applier::held_elsewhere(const std::string& id) {
  if (!org_) return false;
  auto owner = entry_owner(id);
  return owner && *owner && **owner != *org_;
}

Result<std::optional<int64_t>> Applier::claim_entry_number(const std::string& id, const Json& given) {
  const auto org = organization_of(given);
  if (!org) return std::optional<int64_t>{};
  BUKIRA_TRY_ASSIGN(const int64_t number, claims_.claim_entry(*org, id, pulled::carried_entry_number(given)));
  return std::optional<int64_t>{number};
}

Result<Applier::Outcome> Applier::upsert_entry(const std::string& id, const Json& d,
                                               const std::optional<int64_t>& claimed) {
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
  if (claimed) e.entry_number = *claimed;
  auto insert = [&] {
    return run_kept(insert_entry_,
                    "INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                    "source_type, source_id, is_posted, created_at, updated_at)\nVALUES (?1, ?2, ?3, ?4, ?5, "
                    "?6, ?7, ?8, ?9, ?10)",
                    id, e.organization_id, e.entry_number, e.date, e.description, e.source_type, e.source_id,
                    e.is_posted, created, updated);
  };
  auto inserted = insert();
  if (!inserted && claimed) {
    // A new entry whose claimed number an entry made here since the claim
    // holds (while this record waited): that one moves aside.
    BUKIRA_TRY_ASSIGN(auto held, entry_owner(id));
    if (!held) {
      BUKIRA_TRY(claims_.make_room_for_entry(e.organization_id, id, e.entry_number));
      inserted = insert();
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
  // A stored entry keeps its number: its claim's.
  if (auto updated_row =
          run("UPDATE journal_entries SET organization_id = ?2, date = ?3, description = ?4, "
              "source_type = ?5, source_id = ?6, is_posted = ?7, created_at = ?8, updated_at = ?9 "
              "WHERE id = ?1",
              id, e.organization_id, e.date, e.description, e.source_type, e.source_id, e.is_posted, created, updated);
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

Result<std::optional<std::string>> Applier::write_lines(const std::string& entry_id,
                                                        const std::vector<pulled::Line>& lines) {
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

}  // namespace bukira::commands::remote_apply
