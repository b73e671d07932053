// Pulled journal entries with their lines.
#include "commands/documents/document_voids.h"
#include "commands/sync/apply_internal.h"
#include "ledger/voided.h"

namespace bukira::commands::remote_apply {

namespace {

bool is_voided(const pulled::Entry& e) { return e.source_type == ledger::kVoidedSource; }

}  // namespace

Result<std::optional<std::string>> Applier::entry_owner(const std::string& id) {
  return first_text("SELECT organization_id FROM journal_entries WHERE id = ?1", id);
}

bool Applier::held_elsewhere(const std::string& id) {
  // Without an organisation being pulled, no entry counts as held elsewhere. A failed lookup also
  // gives false, and the caller then refuses with the reason it already had.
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
    // Ownership is looked up only once something else is wrong. A record that reads well pays for
    // no extra query, and a clash with another organisation's entry shows when its insert fails.
    if (held_elsewhere(id)) return refused(kOtherOrganization);
    return refused(std::move(read).error().message);
  }
  pulled::Entry& e = *read;
  if (auto missing = missing_organization(e.organization_id); !missing || *missing) {
    if (held_elsewhere(id)) return refused(kOtherOrganization);
    return refusal_of(std::move(missing));
  }
  // Each line's account id is replaced by the one this book uses, which may differ from the id in
  // the record. write_lines relies on that, so this loop must finish before the first insert.
  for (auto& line : e.lines) {
    auto account = line_account(e.organization_id, line);
    if (!account) return unforeseen(std::move(account).error());
    if (!*account) {
      if (held_elsewhere(id)) return refused(kOtherOrganization);
      // The code is what the user can recognise, so it is named when the line carries one.
      if (line.account_code) {
        return refused("akun " + *line.account_code + " yang dipakai barisnya belum ada di buku ini");
      }
      return refused("akun salah satu barisnya belum ada di buku ini");
    }
    line.account_id = std::move(**account);
    auto found = owner_of("accounts", line.account_id);
    if (!found) return unforeseen(std::move(found).error());
    if (org_ && *found && **found != *org_) {
      return refused(kOtherOrganization);
    }
  }

  // These two must outlive every call of insert, because run_kept binds texts in place instead of
  // copying them. The update time also dates what a void takes with it.
  const std::string created = created_of(e.stamps);
  const std::string updated = updated_of(e.stamps);
  if (claimed) e.entry_number = *claimed;
  // A plain insert on purpose: its failure is how a stored entry is discovered, so a new entry
  // costs no lookup beforehand. The number is read from e at each call, after the claim has been
  // put there.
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
    // If the id itself is stored, the clash is left to the update below. Otherwise the number is
    // the likely cause: when an entry made here also holds 12, it gives way and the second insert
    // goes in with 12. There is one retry; a second failure ends as unforeseen.
    if (!held) {
      BUKIRA_TRY(claims_.make_room_for_entry(e.organization_id, id, e.entry_number));
      inserted = insert();
    }
  }
  if (inserted) {
    // A new entry: when one of its lines is refused, it is taken out again.
    if (e.carries_lines) {
      BUKIRA_TRY_ASSIGN(auto refusal, write_lines(id, e.lines));
      if (refusal) {
        // This call comes before the deletes here and in the update below, which find lines by
        // their entry. The lines go first and the entry after them.
        BUKIRA_TRY(bulk_.reading_entry_lines());
        BUKIRA_TRY(run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id));
        BUKIRA_TRY(run("DELETE FROM journal_entries WHERE id = ?1", id));
        return std::move(*refusal);
      }
    }
    if (is_voided(e)) BUKIRA_TRY(take_void_with(id, updated));
    return Outcome{};
  }
  auto owner = entry_owner(id);
  if (!owner) return unforeseen(std::move(owner).error());
  // No entry under the id, and its number free: a cause no check foresaw.
  if (!*owner) return unforeseen(std::move(inserted).error());
  if (org_ && **owner != *org_) return refused(kOtherOrganization);
  // A void is final: a record of the entry as it stood before it (made
  // elsewhere before the void reached there) leaves it voided, or the
  // payment or document the void took out would count again.
  BUKIRA_TRY_ASSIGN(auto stored_source, first_text("SELECT source_type FROM journal_entries WHERE id = ?1", id));
  const bool was_voided = stored_source == ledger::kVoidedSource;
  // The record counts as applied although nothing changes, neither the row nor its lines. A voided
  // record over a voided entry does go on and is written again.
  if (was_voided && !is_voided(e)) return Outcome{};
  BUKIRA_TRY(bulk_.reading_entry_lines());
  BUKIRA_TRY_ASSIGN(auto savepoint, db::Savepoint::begin(conn_, "remote_record"));
  // A stored entry keeps its number: its claim's.
  if (auto updated_row =
          run("UPDATE journal_entries SET organization_id = ?2, date = ?3, description = ?4, "
              "source_type = ?5, source_id = ?6, is_posted = ?7, created_at = ?8, updated_at = ?9 "
              "WHERE id = ?1",
              id, e.organization_id, e.date, e.description, e.source_type, e.source_id, e.is_posted, created, updated);
      !updated_row) {
    return unforeseen(std::move(updated_row).error());
  }
  // A record that carries no lines leaves the stored ones as they are. Otherwise they are cleared
  // first, so lines the record dropped disappear and the ids it repeats are free for write_lines.
  if (e.carries_lines) {
    if (auto cleared = run("DELETE FROM journal_lines WHERE journal_entry_id = ?1", id); !cleared) {
      return unforeseen(std::move(cleared).error());
    }
    auto refusal = write_lines(id, e.lines);
    if (!refusal) return unforeseen(std::move(refusal).error());
    // A refusal leaves before the savepoint is released, with the stored lines already cleared and
    // some new ones perhaps written.
    if (*refusal) return std::move(**refusal);
  }
  // Only the change into voided takes the document or payment along. Receiving the same void again
  // would otherwise repeat its effects and its notices.
  if (is_voided(e) && !was_voided) BUKIRA_TRY(take_void_with(id, updated));
  BUKIRA_TRY(savepoint.release());
  return Outcome{};
}

Result<void> Applier::take_void_with(const std::string& entry_id, const std::string& timestamp) {
  BUKIRA_TRY_ASSIGN(auto document, take_with_void(conn_, entry_id, timestamp));
  // A void that yields no document has no stranded payments to tell of.
  if (!document) return {};
  return tell_stranded(document->kind == "bill", document->id, document->stranded, true);
}

Result<std::optional<Applier::Outcome>> Applier::write_lines(const std::string& entry_id,
                                                             const std::vector<pulled::Line>& lines) {
  for (const auto& l : lines) {
    // The insert is tried first and the id looked up only after a failure, which spares the usual
    // line a query.
    auto written = run_kept(insert_line_,
                            "INSERT INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                            "credit_amount, description)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                            l.id, entry_id, l.account_id, l.debit, l.credit, l.description);
    if (written) continue;
    // The id is taken: by this record's own earlier line, which the later
    // one replaces, or by another entry's, which refuses the record.
    BUKIRA_TRY_ASSIGN(auto line_owner, first_text("SELECT journal_entry_id FROM journal_lines WHERE id = ?1", l.id));
    // No line holds the id, so the insert failed for some other cause.
    if (!line_owner) return std::optional<Outcome>{unforeseen(std::move(written).error())};
    if (*line_owner != entry_id) {
      return std::optional<Outcome>{refused("salah satu barisnya sudah tercatat pada jurnal lain")};
    }
    // The entry's stored lines were cleared beforehand, so a line it already holds came from this
    // same record. Two lines with one id, debits 50 and then 70, leave a single row of 70.
    if (auto replaced = run("INSERT OR REPLACE INTO journal_lines (id, journal_entry_id, account_id, debit_amount, "
                            "credit_amount, description)\nVALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                            l.id, entry_id, l.account_id, l.debit, l.credit, l.description);
        !replaced) {
      return std::optional<Outcome>{unforeseen(std::move(replaced).error())};
    }
  }
  return std::optional<Outcome>{};
}

}  // namespace bukira::commands::remote_apply
