#pragma once
// Recurring cash expenses: each due occurrence is posted as a journal entry
// (debit the row's account, credit cash 1-1000) when the run is called; the
// back end has no timer.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct CreateScheduledInput {
  std::string organization_id;
  std::string description;
  std::string account_code;
  EnteredAmount amount;
  std::string frequency;
  int32_t day_of_month = 0;
  std::string start_date;

  static constexpr std::string_view record_name = "CreateScheduledInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateScheduledInput::organization_id),
                      field("description", &CreateScheduledInput::description),
                      field("account_code", &CreateScheduledInput::account_code),
                      field("amount", &CreateScheduledInput::amount),
                      field("frequency", &CreateScheduledInput::frequency),
                      field("day_of_month", &CreateScheduledInput::day_of_month),
                      field("start_date", &CreateScheduledInput::start_date)};
  }
};

struct ScheduledTransaction {
  std::string id;
  std::string organization_id;
  std::string description;
  std::string account_code;
  std::string account_name;
  double amount = 0;
  std::string frequency;
  int32_t day_of_month = 0;
  std::string next_due_date;
  bool is_active = true;
  std::string created_at;

  static constexpr auto fields() {
    return std::tuple{field("id", &ScheduledTransaction::id),
                      field("organization_id", &ScheduledTransaction::organization_id),
                      field("description", &ScheduledTransaction::description),
                      field("account_code", &ScheduledTransaction::account_code),
                      field("account_name", &ScheduledTransaction::account_name),
                      field("amount", &ScheduledTransaction::amount),
                      field("frequency", &ScheduledTransaction::frequency),
                      field("day_of_month", &ScheduledTransaction::day_of_month),
                      field("next_due_date", &ScheduledTransaction::next_due_date),
                      field("is_active", &ScheduledTransaction::is_active),
                      field("created_at", &ScheduledTransaction::created_at)};
  }
};

// Posts every occurrence due up to today (the local date), oldest first per row,
// in one transaction: each pass over the due rows posts one occurrence of
// each, and no new pass starts once 100 occurrences are posted. The first
// failing row rolls the whole run back. Each entry posted is recorded for
// the page to take (ledger/run_entries.h, kind "scheduled"). Replies
// "{} transaksi berulang berhasil diproses.".
Result<std::string> run_scheduled_transactions(db::DbState& db, std::string organization_id);

// The organisation's active rows whose account code names one of its accounts, by next due date.
Result<std::vector<ScheduledTransaction>> list_scheduled_transactions(db::DbState& db, std::string organization_id);

// Stores a new active row due first on `start_date`, which must be a real
// calendar date written YYYY-MM-DD; the amount is cash paid out, above 0 and
// in whole sen (check_sen_amount); the account code must name an account of
// the organisation.
Result<ScheduledTransaction> create_scheduled_transaction(db::DbState& db, CreateScheduledInput input);

// Makes the row inactive for good; an unknown id is not an error.
Result<command::Nothing> delete_scheduled_transaction(db::DbState& db, std::string scheduled_id);

}  // namespace bukira::commands
