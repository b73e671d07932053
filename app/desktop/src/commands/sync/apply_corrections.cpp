// Pulled stock corrections. The cloud's order settles each step of a
// movement's chain of corrections as it settles numbers: the first record of
// a correction's id that a pull brings claims the step (a claim of kind
// inventory::kCorrectionClaim, its number the id), and its amount and date
// are what every installation keeps. A correction this book posted under the
// id, or stored from a later record, gives way to it; later records of the id
// change nothing. Where the kept date lies in a period closed here, the
// correction is booked on the first open day after it and the owner is told.
// Once the pull is in, the movement's chain is topped up to what its replay
// needs (recheck_correction), under the next step's id.

#include "commands/books/notices.h"
#include "commands/inventory/stock_corrections.h"
#include "commands/sync/apply_internal.h"
#include "core/date.h"
#include "core/money.h"
#include "core/report_number.h"
#include "ledger/period_guard.h"

namespace bukira::commands::remote_apply {

namespace {

// "November 2025", or the text as it is when it is not a date.
std::string month_of(const std::string& date) {
  const auto day = parse_date(date);
  if (!day) return date;
  return std::string(month_name(static_cast<unsigned>(day->month()))) + " " +
         std::to_string(static_cast<int>(day->year()));
}

// "1 Desember 2025", or the text as it is when it is not a date.
std::string long_date(const std::string& date) {
  const auto day = parse_date(date);
  return day ? format_long_date(*day) : date;
}

}  // namespace

Result<std::optional<Applier::HeldCorrection>> Applier::held_correction(const std::string& id) {
  // Each side of a correction carries its whole amount: the debits are it.
  BUKIRA_TRY_ASSIGN(db::Statement * stmt,
                    conn_.cached("SELECT e.date, (SELECT COALESCE(SUM(debit_amount), 0) FROM journal_lines WHERE "
                                 "journal_entry_id = e.id), e.description, (SELECT p.name FROM stock_movements m JOIN "
                                 "products p ON p.id = m.product_id WHERE m.id = e.source_id) FROM journal_entries e "
                                 "WHERE e.id = ?1"));
  const db::ResetOnExit reset(*stmt);
  stmt->bind_all(id);
  BUKIRA_TRY_ASSIGN(const bool found, stmt->step());
  if (!found) return std::optional<HeldCorrection>{};
  HeldCorrection held{stmt->text_or_empty(0), stmt->real_or_zero(1), stmt->text_or_empty(2)};
  if (!stmt->is_null(3)) held.what = "Koreksi nilai persediaan " + stmt->text_or_empty(3);
  return std::optional<HeldCorrection>{std::move(held)};
}

Result<Applier::Outcome> Applier::upsert_correction(const std::string& id, const Json& d, const std::string& movement,
                                                    const std::optional<int64_t>& claimed) {
  const auto org = organization_of(d);
  bool first = false;
  if (org) {
    BUKIRA_TRY(run("INSERT OR IGNORE INTO number_claims (organization_id, kind, id, number) VALUES (?1, ?2, ?3, ?3)",
                   *org, inventory::kCorrectionClaim, id));
    first = conn_.changes() > 0;
  }
  BUKIRA_TRY_ASSIGN(const int64_t stored,
                    conn_.query_int_cached("SELECT EXISTS (SELECT 1 FROM journal_entries WHERE id = ?1)", id));
  // The step is settled: what this book holds under it is the claimed one
  // (or what became of it here).
  if (stored && !first) return Outcome{};
  std::optional<HeldCorrection> held;
  if (stored) {
    BUKIRA_TRY(bulk_.reading_entry_lines());
    BUKIRA_TRY_ASSIGN(held, held_correction(id));
  }

  std::string kept;
  if (const auto date = d.find("date"); date != d.end() && date->is_string()) kept = date->get<std::string>();
  // Booked on the kept date; where that is closed here, on the first open
  // day after it, unless this book already holds the correction there.
  std::string booked = kept;
  if (org && !kept.empty() && !(held && held->date == kept)) {
    BUKIRA_TRY_ASSIGN(booked, ledger::first_open_date(conn_, *org, kept));
  }
  Json dated;
  if (booked != kept) {
    dated = d;
    dated["date"] = booked;
  }
  BUKIRA_TRY_ASSIGN(auto outcome, upsert_entry(id, dated.is_null() ? d : dated, claimed));
  if (outcome.refusal) return outcome;
  recheck_later_.insert(movement);

  if (booked != kept || held) BUKIRA_TRY(tell_correction_moved(id, *org, kept, booked, held));
  return outcome;
}

Result<void> Applier::tell_correction_moved(const std::string& id, const std::string& org, const std::string& kept,
                                            const std::string& booked, const std::optional<HeldCorrection>& held) {
  BUKIRA_TRY(bulk_.reading_entry_lines());
  BUKIRA_TRY_ASSIGN(const auto now, held_correction(id));
  if (!now) return {};
  Notice notice;
  if (booked != kept) {
    notice.message = now->what + " (Rp " + format_report_amount(now->amount) + ") untuk " + month_of(kept) +
                     " dicatat pada " + long_date(booked) + " karena " + month_of(kept) +
                     " sudah ditutup di perangkat ini.";
  } else {
    // One this book held in a period closed here leaves it or changes there:
    // the closed figures move.
    if (held->date == now->date && !differ_to_the_sen(held->amount, now->amount)) {
      return {};
    }
    BUKIRA_TRY_ASSIGN(const std::string open, ledger::first_open_date(conn_, org, held->date));
    if (open == held->date) return {};
    notice.message = held->what + " pada " + long_date(held->date) + " (Rp " + format_report_amount(held->amount) +
                     "), di periode yang sudah ditutup di perangkat ini, diganti dengan koreksi yang lebih dulu "
                     "tercatat di perangkat lain: Rp " +
                     format_report_amount(now->amount) + " pada " + long_date(now->date) + ".";
  }
  notice.organization_id = org;
  notice.type = NoticeType::stock_correction_moved;
  notice.title = "Koreksi persediaan dipindahkan";
  notice.reference_type = "journal_entry";
  notice.reference_id = id;
  return store_notice(db_, notice);
}

}  // namespace bukira::commands::remote_apply
