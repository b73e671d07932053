#pragma once
// The entries each run posted, kept until the page takes them. A run's reply
// is its sentence alone, yet the page must queue every entry it posted for
// the cloud by its id; so the run records them here, in its own transaction,
// and the page takes them right after it. What a run leaves behind (its
// reply never reached the page) is taken with the next run of its kind.
// Stock corrections, which any write or pull may post, are recorded alike
// and taken at every synchronisation cycle.

#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "db/connection.h"

namespace bukira::ledger {

enum class RunKind { scheduled, depreciation, correction };

// The kind a page names ("scheduled", "depreciation", "correction"); an Indonesian refusal
// for any other name.
Result<RunKind> read_run_kind(std::string_view name);

// Records that a run of `kind` posted the entry, after those it recorded
// before. Call it in the run's transaction, with the posting.
Result<void> record_run_entry(db::Connection& conn, const std::string& organization_id, RunKind kind,
                              const std::string& entry_id);

// The entries recorded for the organisation's runs of `kind`, in posting
// order, and forgets them; in one transaction.
Result<std::vector<std::string>> take_run_entries(db::Connection& conn, const std::string& organization_id,
                                                  RunKind kind);

}  // namespace bukira::ledger
