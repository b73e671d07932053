#pragma once
// Expenses: an operating cost recorded in one step as a posted journal entry
// of source type "expense", paid from cash (1-1000) or owed (2-1000). There is
// no table of its own; the list reads the entries back from the journal.

#include <string>
#include <tuple>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct CreateExpenseInput {
  std::string organization_id;
  std::string date;
  std::string account_code;
  std::string description;
  EnteredAmount amount;
  bool is_paid = false;

  static constexpr std::string_view record_name = "CreateExpenseInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateExpenseInput::organization_id),
                      field("date", &CreateExpenseInput::date),
                      field("account_code", &CreateExpenseInput::account_code),
                      field("description", &CreateExpenseInput::description),
                      field("amount", &CreateExpenseInput::amount),
                      field("is_paid", &CreateExpenseInput::is_paid)};
  }
};

struct Expense {
  std::string id;  // the entry's source id
  std::string organization_id;
  std::string date;
  std::string account_code;
  std::string account_name;
  std::string description;
  double amount = 0;
  bool is_paid = false;
  std::string journal_entry_id;
  std::string created_at;

  static constexpr auto fields() {
    return std::tuple{field("id", &Expense::id),
                      field("organization_id", &Expense::organization_id),
                      field("date", &Expense::date),
                      field("account_code", &Expense::account_code),
                      field("account_name", &Expense::account_name),
                      field("description", &Expense::description),
                      field("amount", &Expense::amount),
                      field("is_paid", &Expense::is_paid),
                      field("journal_entry_id", &Expense::journal_entry_id),
                      field("created_at", &Expense::created_at)};
  }
};

// Posts the expense (the account of `account_code` debited, cash or payables
// credited) with its audit row in one transaction. Refused before anything is
// written: an amount check_sen_amount refuses (negative, finer than a sen, at
// the money ceiling), an amount of 0 (ledger::kExpenseNoValue), a date that
// does not read, a date in a closed period, an account code the chart lacks,
// a missing 1-1000 or 2-1000.
Result<Expense> create_expense(db::DbState& db, CreateExpenseInput input);

// One row per expense-type line of the organisation's posted "expense"
// entries, newest date first, then highest number. A voided expense's entry
// is no longer of that source type, so it drops out.
Result<command::JsonText> list_expenses(db::DbState& db, std::string organization_id);

}  // namespace bukira::commands
