#pragma once
// The annual closing entry: moves a calendar year's revenue and expense
// balances to retained earnings and locks the year.

#include <cstdint>
#include <string>

#include "core/result.h"
#include "db/db_state.h"

namespace bukira::commands {

// Posts the closing entry dated 31 December of `fiscal_year` and an "annual"
// closed period from 1 January to 31 December that refers to it, in one
// transaction. Replies the entry's id. Refused when the year already has an
// annual closing, has no revenue or expense balance, or the organisation has
// no retained-earnings account (code "3-2...").
Result<std::string> generate_annual_closing_entry(db::DbState& db, std::string organization_id, int32_t fiscal_year);

}  // namespace bukira::commands
