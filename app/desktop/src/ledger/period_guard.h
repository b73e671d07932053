#pragma once
// The closed-period guard: the single rule by which the system decides
// whether a business date of an organisation lies in a closed range.

#include <optional>
#include <string>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::ledger {

// True when a "closed" row of the organisation's closing periods encloses the
// date, both ends inclusive, by plain text comparison; the period type plays
// no part. The query's own failure is returned; each caller decides what it means.
Result<bool> is_date_closed(db::Connection& conn, const std::string& organization_id, const std::string& date);

// The refusal every poster of a user-chosen date gives before writing
// anything: "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih
// dahulu." when the date lies in a closed period; a failing guard query is
// returned as its own error.
inline constexpr const char* kClosedPeriodMessage =
    "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu.";
Result<void> refuse_closed_date(db::Connection& conn, const std::string& organization_id, const std::string& date);

// The date itself when it is open, else the first day after the closed
// periods that enclose it (and any closed period that encloses that day, in
// turn): where a posting that belongs to a closed date goes. A date that does
// not read stays as it is.
Result<std::string> first_open_date(db::Connection& conn, const std::string& organization_id, std::string date);

// True when a "closed" row has exactly these bounds: of any period type when
// `period_type` is empty, else only of that type.
Result<bool> is_exact_period_closed(db::Connection& conn, const std::string& organization_id,
                                    const std::string& start_date, const std::string& end_date,
                                    const std::optional<std::string>& period_type = std::nullopt);

// Refuses to close a period that has not ended by `today`: closing it would
// lock today's and later postings. The text names the period (`subject`, e.g.
// "Periode ini") and the first day it can be closed: "{subject} baru dapat
// ditutup mulai 1 April 2025.". `period_end` must be a checked date.
Result<void> refuse_running_period(const std::string& period_end, const std::string& today, const char* subject);

struct ClosedPeriod {
  std::string organization_id;
  std::string period_type;  // "monthly" or "annual"; the table refuses any other
  std::string start_date;
  std::string end_date;
  std::string closed_at;
  std::optional<std::string> closing_journal_entry_id;
};

// Inserts a "closed" row with a new id and returns the id, inside the
// caller's transaction, after the caller's own test for the same bounds.
Result<std::string> close_period(db::Connection& conn, const ClosedPeriod& period);

}  // namespace bukira::ledger
