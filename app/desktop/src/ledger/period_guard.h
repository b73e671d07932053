#pragma once
// The closed-period guard: the single rule by which the system decides
// whether a business date of an organisation lies in a closed range.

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

// True when a "closed" row has exactly these bounds (any period type).
Result<bool> is_exact_period_closed(db::Connection& conn, const std::string& organization_id,
                                    const std::string& start_date, const std::string& end_date);

}  // namespace bukira::ledger
