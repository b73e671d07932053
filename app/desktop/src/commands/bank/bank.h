#pragma once
// Bank accounts tied to a chart account, their statement lines, the statement
// import, and reconciliation: a line is matched by storing one journal
// entry's id in it. Bank data writes no journal entry and no audit row.

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "core/result.h"
#include "db/db_state.h"
#include "reply/record.h"

namespace bukira::commands {

using command::field;

struct BankAccount {
  std::string id;
  std::string organization_id;
  std::string account_id;  // the linked chart account
  std::string name;
  std::optional<std::string> bank_name;
  std::optional<std::string> account_number;

  static constexpr auto fields() {
    return std::tuple{field("id", &BankAccount::id),
                      field("organization_id", &BankAccount::organization_id),
                      field("account_id", &BankAccount::account_id),
                      field("name", &BankAccount::name),
                      field("bank_name", &BankAccount::bank_name),
                      field("account_number", &BankAccount::account_number)};
  }
};

// One statement line; the amount is signed from the account's side (money in
// positive).
struct BankTransaction {
  std::string id;
  std::string bank_account_id;
  std::string date;
  std::string description;
  double amount = 0;
  bool reconciled = false;
  std::optional<std::string> import_batch_id;

  static constexpr auto fields() {
    return std::tuple{field("id", &BankTransaction::id),
                      field("bank_account_id", &BankTransaction::bank_account_id),
                      field("date", &BankTransaction::date),
                      field("description", &BankTransaction::description),
                      field("amount", &BankTransaction::amount),
                      field("reconciled", &BankTransaction::reconciled),
                      field("import_batch_id", &BankTransaction::import_batch_id)};
  }
};

struct CreateBankAccountInput {
  std::string organization_id;
  std::string account_id;
  std::string name;
  std::optional<std::string> bank_name;
  std::optional<std::string> account_number;

  static constexpr std::string_view record_name = "CreateBankAccountInput";
  static constexpr auto fields() {
    return std::tuple{field("organization_id", &CreateBankAccountInput::organization_id),
                      field("account_id", &CreateBankAccountInput::account_id),
                      field("name", &CreateBankAccountInput::name),
                      field("bank_name", &CreateBankAccountInput::bank_name),
                      field("account_number", &CreateBankAccountInput::account_number)};
  }
};

struct ReconciliationSummary {
  double statement_balance = 0;  // every line of the account
  double book_balance = 0;       // the chart account's posted debits minus credits
  double difference = 0;         // book minus statement
  int64_t reconciled_count = 0;
  int64_t outstanding_count = 0;
  double outstanding_amount = 0;

  static constexpr auto fields() {
    return std::tuple{field("statement_balance", &ReconciliationSummary::statement_balance),
                      field("book_balance", &ReconciliationSummary::book_balance),
                      field("difference", &ReconciliationSummary::difference),
                      field("reconciled_count", &ReconciliationSummary::reconciled_count),
                      field("outstanding_count", &ReconciliationSummary::outstanding_count),
                      field("outstanding_amount", &ReconciliationSummary::outstanding_amount)};
  }
};

struct BankImportResult {
  uint64_t imported_count = 0;
  uint64_t skipped_count = 0;                 // every line that gave no row, those already held included
  std::vector<BankTransaction> transactions;  // in file order
  // Why each skipped line gave no row, and what it is, in file order; the
  // first kSkippedLinesNamed of them when more were skipped.
  std::vector<bank_statement::SkippedLine> skipped_lines;
  uint64_t not_imported_count = 0;      // skipped lines that look like a movement
  uint64_t already_imported_count = 0;  // movements the account held already
  std::optional<bank_statement::StatementBalance> balance;  // the balances the file states, which its movements made

  static constexpr auto fields() {
    return std::tuple{field("imported_count", &BankImportResult::imported_count),
                      field("skipped_count", &BankImportResult::skipped_count),
                      field("transactions", &BankImportResult::transactions),
                      field("skipped_lines", &BankImportResult::skipped_lines),
                      field("not_imported_count", &BankImportResult::not_imported_count),
                      field("already_imported_count", &BankImportResult::already_imported_count),
                      field("balance", &BankImportResult::balance)};
  }
};

// Stores the account as given. A chart account of another organisation is
// refused with "Akun tidak ditemukan"; unknown organisation or chart account
// ids are refused by the foreign keys.
Result<BankAccount> create_bank_account(db::DbState& db, CreateBankAccountInput input);

Result<std::vector<BankAccount>> list_bank_accounts(db::DbState& db, std::string organization_id);

// One page of the account's lines, newest date first, then latest import.
// Page size 20 when none (0: nothing, negative: no limit); pages count from 1,
// and a page at or below 0 is the first.
Result<std::vector<BankTransaction>> list_bank_transactions(db::DbState& db, std::string bank_account_id,
                                                            std::optional<int64_t> page,
                                                            std::optional<int64_t> page_size);

// Links the line to the entry, replacing an earlier link. An unknown line is
// refused with "Mutasi bank tidak ditemukan", an entry of another
// organisation than the line's bank account with "Jurnal tidak ditemukan", an
// unknown entry by the foreign key.
Result<command::Nothing> reconcile_transaction(db::DbState& db, std::string bank_transaction_id,
                                               std::string journal_entry_id);

// Removes the line's link; "Mutasi bank tidak ditemukan" for an unknown line.
Result<command::Nothing> unreconcile_transaction(db::DbState& db, std::string bank_transaction_id);

// "Rekening bank tidak ditemukan" for an unknown account; a later query that
// fails gives 0 for its figures rather than failing the summary.
Result<ReconciliationSummary> get_reconciliation_summary(db::DbState& db, std::string bank_account_id);

// Reads the statement file at `file_path` and appends to the account every
// line that gives a row and that the account does not hold already, all in
// one transaction under one batch id: a failure part-way leaves nothing
// imported. A movement is one the account holds when it has the same date,
// description and amount, and, where the file and the stored line both give
// them, the same reference and time of day (a purchase made again, under
// another reference, is another movement); a movement the file holds n times
// and the account m times adds n - m lines, the first m named "sudah
// diimpor". The reply counts and names the lines that gave no row. A path
// that is not a regular file is refused without reading it; a file the
// reader refuses (no movement to import, a header it cannot read, balances
// or totals its movements do not make) is refused whole, in the reader's
// words.
Result<BankImportResult> import_bank_statement(db::DbState& db, std::string bank_account_id, std::string file_path);

}  // namespace bukira::commands
