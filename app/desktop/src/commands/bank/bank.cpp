/*
 * Stores bank accounts and their statement lines, links lines to journal entries, and compares the
 * sum of the lines with the ledger. Each command first takes the database lock from DbState; the
 * ones that write then open a transaction, check who owns the rows involved, write and commit. The
 * import is the longest path: the file is read and parsed before any transaction, its rows are
 * matched against the lines the account already holds, and the rest are inserted under one batch
 * id. The helpers in the unnamed namespace do that matching, and the order of their steps matters
 * because they mark held lines as used.
 */
#include "commands/bank/bank.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>
#include <tuple>

#include "commands/bank/bank_statement_reader.h"
#include "commands/files/user_files.h"
#include "core/uuid.h"
#include "db/ownership.h"
#include "db/paging.h"
#include "ledger/posting.h"

namespace bukira::commands {

namespace {

constexpr const char* kOpenFailed = "Gagal membuka file: ";

// Handed to read_user_file, which words its errors with it; import_bank_statement then puts
// kOpenFailed in front. ENOTDIR counts as not found because a part of the path that should be a
// folder is not one. Codes outside the list fall back to the system's own text.
std::string describe_errno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return "file tidak ditemukan";
    case EACCES:
    case EPERM:
      return "akses ditolak";
    case EISDIR:
      return "bukan file biasa";
    default:
      return std::strerror(error);
  }
}

// Reads by position, so it must stay in step with the SELECT in list_bank_transactions.
Result<BankTransaction> read_transaction(const db::Statement& stmt) {
  BankTransaction t;
  BUKIRA_TRY_ASSIGN(t.id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(t.bank_account_id, stmt.text(1));
  BUKIRA_TRY_ASSIGN(t.date, stmt.text(2));
  BUKIRA_TRY_ASSIGN(t.description, stmt.text(3));
  BUKIRA_TRY_ASSIGN(t.amount, stmt.real(4));
  // Column 5 holds the linked entry's id; only whether it is NULL reaches the reply.
  t.reconciled = !stmt.is_null(5);
  BUKIRA_TRY_ASSIGN(t.import_batch_id, stmt.optional_text(6));
  return t;
}

// The organisation of a statement line, through its bank account; "Mutasi
// bank tidak ditemukan" when there is no such line.
Result<std::string> statement_line_organization(db::Connection& conn, const std::string& bank_transaction_id) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT ba.organization_id FROM bank_transactions bt JOIN bank_accounts ba "
                                          "ON ba.id = bt.bank_account_id WHERE bt.id = ?1",
                                          bank_transaction_id));
  BUKIRA_TRY_ASSIGN(bool found, stmt.step());
  if (!found) return Error{"Mutasi bank tidak ditemukan"};
  return stmt.text(0);
}

// A statement line as the account holds it: the same date, description and
// amount, and where both files give them the same reference and time, are
// the same movement.
using MovementKey = std::tuple<std::string, std::string, double>;

// One stored line under a MovementKey. An empty reference or time means that none was stored,
// since the query turns NULL into an empty string. `matched` is set once a file row has claimed
// the line, so that no second row can.
struct HeldLine {
  std::string reference;
  std::string time;
  bool matched = false;
};

using Held = std::map<MovementKey, std::vector<HeldLine>>;

// The account's lines alike in date, description and amount to some row,
// read over the rows' dates alone.
Result<Held> held_movements(db::Connection& conn, const std::string& bank_account_id,
                            const std::vector<bank_statement::StatementRow>& rows) {
  Held held;
  // With no rows, minmax_element would return end iterators, and reading their dates below would
  // be undefined.
  if (rows.empty()) return held;
  // Dates are compared as text, which follows the calendar only while they are written year first
  // with fixed widths.
  const auto [first, last] = std::minmax_element(rows.begin(), rows.end(),
                                                 [](const auto& a, const auto& b) { return a.date < b.date; });
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT date, description, amount, COALESCE(reference, ''), "
                                          "COALESCE(time_of_day, '') FROM bank_transactions "
                                          "WHERE bank_account_id = ?1 AND date BETWEEN ?2 AND ?3",
                                          bank_account_id, first->date, last->date));
  BUKIRA_TRY(db::for_each_row(stmt, [&](const db::Statement& row) -> Result<void> {
    BUKIRA_TRY_ASSIGN(auto date, row.text(0));
    BUKIRA_TRY_ASSIGN(auto description, row.text(1));
    BUKIRA_TRY_ASSIGN(const double amount, row.real(2));
    BUKIRA_TRY_ASSIGN(auto reference, row.text(3));
    BUKIRA_TRY_ASSIGN(auto time, row.text(4));
    // The date range also brings in lines that resemble no row. They do no harm, because
    // already_held looks lines up by the full key. The amount is part of that key and must be
    // equal exactly, with no tolerance. Lines with the same key are collected in one vector, so
    // repeated movements are kept apart.
    held[MovementKey{std::move(date), std::move(description), amount}].push_back(
        {std::move(reference), std::move(time)});
    return {};
  }));
  return held;
}

// One of two times to the minute ("14:32" and "14:32:10"), or either unknown.
bool times_agree(const std::string& a, const std::string& b) {
  // The shorter time only has to begin the longer one: "14:32" agrees with "14:32:10", while
  // "14:32:45" and "14:32:10" do not agree.
  return a.empty() || b.empty() || a.starts_with(b) || b.starts_with(a);
}

// Which rows the account holds already: first those held with the same
// reference and time (or alike without either), then those a line stored
// without them may be (a statement imported before references were kept).
// A row matches one held line at most, and a held line one row.
std::vector<bool> already_held(Held& held, const std::vector<bank_statement::StatementRow>& rows) {
  std::vector<bool> matched(rows.size(), false);
  // The exact pass must finish for all rows before the loose one starts. Say the account holds two
  // like lines, one without a reference and one with R2, and the file lists R2 and then R1, with
  // no times. Exact first, R2 claims its own line and R1 then claims the bare one, so both are
  // held. With the loose rule alone, R2 would claim the bare line, R1 would disagree with the
  // other, and it would be imported again.
  for (const bool exact : {true, false}) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (matched[i]) continue;
      const auto& row = rows[i];
      auto found = held.find(MovementKey{row.date, row.description, row.amount});
      if (found == held.end()) continue;
      for (auto& line : found->second) {
        if (line.matched) continue;
        const bool agree = exact ? line.reference == row.reference && line.time == row.time
                                 : (line.reference.empty() || row.reference.empty() || line.reference == row.reference) &&
                                       times_agree(line.time, row.time);
        if (!agree) continue;
        // Marks both sides, so the second pass skips this row and later rows skip this line. The
        // break leaves only the search through the held lines.
        line.matched = matched[i] = true;
        break;
      }
    }
  }
  return matched;
}

// The reader's skipped lines and those the account held already, in file
// order, as many as a reply names.
std::vector<bank_statement::SkippedLine> named_in_file_order(std::vector<bank_statement::SkippedLine> skipped,
                                                             std::vector<bank_statement::SkippedLine> already) {
  std::vector<bank_statement::SkippedLine> named;
  named.reserve(std::min(skipped.size() + already.size(), bank_statement::kSkippedLinesNamed));
  // std::merge needs both lists in ascending line order already. The cut comes after the merge, so
  // the lines that are kept are the earliest in the file, whichever list they came from.
  std::merge(std::make_move_iterator(skipped.begin()), std::make_move_iterator(skipped.end()),
             std::make_move_iterator(already.begin()), std::make_move_iterator(already.end()),
             std::back_inserter(named), [](const auto& a, const auto& b) { return a.line < b.line; });
  if (named.size() > bank_statement::kSkippedLinesNamed) named.resize(bank_statement::kSkippedLinesNamed);
  return named;
}

}  // namespace

Result<BankAccount> create_bank_account(db::DbState& state, CreateBankAccountInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // Filled by position in the order of BankAccount's members. The input's strings are moved out
  // here, so the steps below must read `account` and not `input`.
  BankAccount account{new_uuid(),
                      std::move(input.organization_id),
                      std::move(input.account_id),
                      std::move(input.name),
                      std::move(input.bank_name),
                      std::move(input.account_number)};
  const std::string now = db.timestamp();
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Runs inside the transaction, ahead of the insert. A foreign key can only tell that the chart
  // account exists, not that it belongs to this organisation.
  BUKIRA_TRY(db::refuse_other_organization(conn, db::OwnedTable::accounts, account.account_id, account.organization_id,
                                           ledger::kAccountNotFound));
  BUKIRA_TRY(conn.execute(
      "INSERT INTO bank_accounts (id, organization_id, account_id, name, bank_name, account_number, created_at, "
      "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
      account.id, account.organization_id, account.account_id, account.name, account.bank_name,
      account.account_number, now, now));
  BUKIRA_TRY(tx.commit());
  return account;
}

Result<std::vector<BankAccount>> list_bank_accounts(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  // The columns follow the order of BankAccount::fields(), and the two should be changed together.
  // Without an ORDER BY, the order of the accounts is not guaranteed.
  BUKIRA_TRY_ASSIGN(auto stmt, db.conn().query("SELECT id, organization_id, account_id, name, bank_name, "
                                               "account_number FROM bank_accounts WHERE organization_id = ?1",
                                               organization_id));
  return db::collect_rows<BankAccount>(stmt, command::read_record<BankAccount>);
}

Result<std::vector<BankTransaction>> list_bank_transactions(db::DbState& state, std::string bank_account_id,
                                                            std::optional<int64_t> page,
                                                            std::optional<int64_t> page_size) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  const int64_t size = page_size.value_or(20);
  // With the default size, page 3 starts after the first 40 lines.
  const int64_t offset = db::page_offset(page, size);
  BUKIRA_TRY_ASSIGN(auto stmt,
                    db.conn().query("SELECT id, bank_account_id, date, description, amount, "
                                    "reconciled_journal_entry_id, import_batch_id FROM bank_transactions "
                                    "WHERE bank_account_id = ?1 ORDER BY date DESC, created_at DESC "
                                    "LIMIT ?2 OFFSET ?3",
                                    bank_account_id, size, offset));
  return db::collect_rows<BankTransaction>(stmt, read_transaction);
}

Result<command::Nothing> reconcile_transaction(db::DbState& state, std::string bank_transaction_id,
                                               std::string journal_entry_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Comes first for two reasons: the entry is checked against this organisation, and an UPDATE
  // with an unknown line id would change no row and still succeed.
  BUKIRA_TRY_ASSIGN(auto organization_id, statement_line_organization(conn, bank_transaction_id));
  // An entry that does not exist is left to the foreign key.
  BUKIRA_TRY(db::refuse_other_organization(conn, db::OwnedTable::journal_entries, journal_entry_id, organization_id,
                                           "Jurnal tidak ditemukan"));
  BUKIRA_TRY(conn.execute("UPDATE bank_transactions SET reconciled_journal_entry_id = ?1 WHERE id = ?2",
                          journal_entry_id, bank_transaction_id));
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

Result<command::Nothing> unreconcile_transaction(db::DbState& state, std::string bank_transaction_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Called only for its refusal of an unknown line; the organisation it returns is not used. A
  // line that has no link passes, and the update leaves it as it was.
  BUKIRA_TRY(statement_line_organization(conn, bank_transaction_id));
  BUKIRA_TRY(conn.execute("UPDATE bank_transactions SET reconciled_journal_entry_id = NULL WHERE id = ?1",
                          bank_transaction_id));
  BUKIRA_TRY(tx.commit());
  return command::Nothing{};
}

Result<ReconciliationSummary> get_reconciliation_summary(db::DbState& state, std::string bank_account_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  std::string account_id;
  {
    auto stmt = conn.query("SELECT account_id FROM bank_accounts WHERE id = ?1", bank_account_id);
    // A query that fails is reported in the same words as an account that does not exist.
    if (!stmt || !stmt->first_row()) return Error{"Rekening bank tidak ditemukan"};
    auto id = stmt->text(0);
    if (!id) return Error{"Rekening bank tidak ditemukan"};
    account_id = std::move(*id);
  }

  // Figures that cannot be read count as 0.
  auto first_row = [&](std::string_view sql, const std::string& key) -> std::optional<db::Statement> {
    auto stmt = conn.query(sql, key);
    if (!stmt || !stmt->first_row()) return std::nullopt;
    return std::move(stmt).value();
  };
  ReconciliationSummary s;
  // The statement's figures in one pass over the account's lines.
  if (auto row = first_row("SELECT COALESCE(SUM(amount), 0), COUNT(reconciled_journal_entry_id), "
                           "COUNT(*) - COUNT(reconciled_journal_entry_id), "
                           "COALESCE(SUM(CASE WHEN reconciled_journal_entry_id IS NULL THEN amount END), 0) "
                           "FROM bank_transactions WHERE bank_account_id = ?1",
                           bank_account_id)) {
    s.statement_balance = row->real_or_zero(0);
    s.reconciled_count = row->integer_or_zero(1);
    s.outstanding_count = row->integer_or_zero(2);
    s.outstanding_amount = row->real_or_zero(3);
  }
  // The posted balance of the chart account. While no unposted entry touches
  // the account it is the plain sum of its lines, read from an index, rather
  // than a lookup of every line's entry; the few unposted entries are walked
  // first ("CROSS JOIN", and "+" keeps the account index out).
  if (auto row = first_row("SELECT CASE WHEN EXISTS (SELECT 1 FROM journal_entries u CROSS JOIN journal_lines ul "
                           "ON ul.journal_entry_id = u.id WHERE u.is_posted <> 1 AND +ul.account_id = ?1) "
                           "THEN (SELECT COALESCE(SUM(jl.debit_amount - jl.credit_amount), 0) FROM journal_lines jl "
                           "JOIN journal_entries je ON je.id = jl.journal_entry_id "
                           "WHERE jl.account_id = ?1 AND je.is_posted = 1) "
                           "ELSE (SELECT COALESCE(SUM(jl.debit_amount - jl.credit_amount), 0) FROM journal_lines jl "
                           "WHERE jl.account_id = ?1) END",
                           account_id)) {
    s.book_balance = row->real_or_zero(0);
  }
  // Compares the book with the sum of all stored lines, linked or not, so linking a line does not
  // change it. A balance whose query failed enters as 0.
  s.difference = s.book_balance - s.statement_balance;
  return s;
}

Result<BankImportResult> import_bank_statement(db::DbState& state, std::string bank_account_id,
                                               std::string file_path) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string created_at = db.timestamp();
  const std::string batch_id = new_uuid();

  // Reading and parsing come before the transaction, so a file that is refused has touched no
  // table.
  auto bytes = read_user_file(file_path, state.book_folder(), &describe_errno);
  if (!bytes) return Error{kOpenFailed + bytes.error().message};
  BUKIRA_TRY_ASSIGN(auto reading, bank_statement::read_statement(*bytes));

  BankImportResult result;
  result.transactions.reserve(reading.rows.size());
  result.not_imported_count = reading.unread_movements;
  result.balance = reading.balance;
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  // Taken once, before the first insert. Rows of this file are therefore compared only with
  // earlier imports, and two equal rows in one file are not mistaken for each other.
  BUKIRA_TRY_ASSIGN(auto held, held_movements(conn, bank_account_id, reading.rows));
  // Must run before the loop below, which moves the dates and descriptions out of the rows.
  const auto held_already = already_held(held, reading.rows);
  BUKIRA_TRY_ASSIGN(auto insert, conn.prepare("INSERT INTO bank_transactions (id, bank_account_id, date, "
                                              "description, amount, reconciled_journal_entry_id, "
                                              "import_batch_id, created_at, reference, time_of_day) VALUES "
                                              "(?1, ?2, ?3, ?4, ?5, NULL, ?6, ?7, ?8, ?9)"));
  // A file without a reference or a time stores none.
  const auto unless_empty = [](std::string& text) {
    return text.empty() ? std::optional<std::string>() : std::optional<std::string>(std::move(text));
  };
  std::vector<bank_statement::SkippedLine> already;
  for (size_t i = 0; i < reading.rows.size(); ++i) {
    auto& row = reading.rows[i];
    if (held_already[i]) {
      // Appended in row order, which named_in_file_order relies on when it merges.
      already.push_back({row.line, bank_statement::kAlreadyImportedReason, bank_statement::kAlreadyImported});
      continue;
    }
    BankTransaction line{new_uuid(), bank_account_id, std::move(row.date), std::move(row.description),
                         row.amount, false, batch_id};
    // The one prepared statement serves all rows, and SQLite refuses new bindings on a statement
    // that has run until it is reset.
    insert.reset();
    insert.bind_all(line.id, line.bank_account_id, line.date, line.description, line.amount, batch_id, created_at,
                    unless_empty(row.reference), unless_empty(row.time));
    BUKIRA_TRY(insert.run());
    // The line is moved into the reply only after its insert has run, as the bindings above still
    // read its strings.
    result.transactions.push_back(std::move(line));
  }
  BUKIRA_TRY(tx.commit());
  result.imported_count = result.transactions.size();
  result.already_imported_count = already.size();
  // With 10 rows of which 4 are held, and 2 lines skipped by the reader, the reply counts 6
  // imported, 4 already imported and 2 + 4 = 6 skipped. These counts are not cut to
  // kSkippedLinesNamed, and they must be taken before `already` is moved away below.
  result.skipped_count = reading.skipped + already.size();
  result.skipped_lines = named_in_file_order(std::move(reading.skipped_lines), std::move(already));
  return result;
}

}  // namespace bukira::commands
