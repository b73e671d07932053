#include "commands/books/journal.h"

#include <algorithm>
#include <limits>
#include <map>

#include "commands/books/audit.h"
#include "commands/documents/document_voids.h"
#include "commands/inventory/stock_movements.h"
#include "core/date.h"
#include "core/money.h"
#include "core/uuid.h"
#include "db/paging.h"
#include "ledger/line_check.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"
#include "ledger/run_entries.h"

namespace bukira::commands {

namespace {

constexpr const char* kNotFound = "Jurnal tidak ditemukan";
constexpr const char* kReversalRefused = "Jurnal koreksi tidak dapat dibatalkan lagi.";
constexpr const char* kAlreadyVoided = "Jurnal ini sudah dibatalkan sebelumnya.";
constexpr const char* kStockCorrectionRefused =
    "Koreksi nilai persediaan tidak dapat dibatalkan: nilainya mengikuti stok produknya.";
constexpr const char* kVoidInClosedPeriod = "Tidak bisa membatalkan jurnal pada periode yang sudah ditutup.";

constexpr int64_t kDefaultPageSize = 20;

// One warning per credit line whose asset account now stands below zero,
// over every date and every posted entry, the new one included. A line whose
// account is not an asset, or whose balance cannot be read, gives none.
std::vector<std::string> negative_balance_warnings(db::Connection& conn,
                                                   const std::vector<CreateJournalLineInput>& lines) {
  struct Balance {
    std::string code;
    std::string name;
    double amount = 0;
  };
  // Every line of the entry is stored before the first read, so one read per
  // account serves each of its lines.
  std::map<std::string, std::optional<Balance>> balances;
  db::Statement* query = nullptr;
  std::vector<std::string> warnings;
  for (const auto& line : lines) {
    if (!(line.credit_amount > 0)) continue;
    auto [known, fresh] = balances.try_emplace(line.account_id);
    if (fresh) {
      if (!query) {
        // The posted balance from the per-month totals the triggers keep:
        // one short index range whatever the size of the book.
        auto prepared = conn.cached(
            "SELECT a.code, a.name, (SELECT COALESCE(SUM(t.debit_total - t.credit_total), 0) FROM "
            "account_month_totals t WHERE t.account_id = a.id) FROM accounts a "
            "WHERE a.id = ?1 AND a.account_type = 'asset'");
        if (!prepared) return warnings;
        query = *prepared;
      }
      query->reset();
      query->bind_all(line.account_id);
      if (auto row = query->step(); row && *row) {
        auto code = query->text(0);
        auto name = query->text(1);
        auto amount = query->real(2);
        // Totals kept by adding and subtracting doubles are exact to the sen only.
        if (code && name && amount) known->second = Balance{std::move(*code), std::move(*name), round_to_sen(*amount)};
      }
    }
    const auto& balance = known->second;
    if (balance && balance->amount < 0) {
      warnings.push_back("Saldo " + balance->name + " (" + balance->code + ") menjadi negatif: Rp " +
                         whole_rupiah(balance->amount));
    }
  }
  if (query) query->reset();
  return warnings;
}

Result<JournalEntry> read_entry_row(const db::Statement& row) {
  JournalEntry e;
  BUKIRA_TRY_ASSIGN(e.id, row.text(0));
  BUKIRA_TRY_ASSIGN(e.organization_id, row.text(1));
  BUKIRA_TRY_ASSIGN(e.entry_number, row.integer(2));
  BUKIRA_TRY_ASSIGN(e.date, row.text(3));
  BUKIRA_TRY_ASSIGN(e.description, row.text(4));
  BUKIRA_TRY_ASSIGN(e.source_type, row.optional_text(5));
  BUKIRA_TRY_ASSIGN(e.source_id, row.optional_text(6));
  BUKIRA_TRY_ASSIGN(e.created_at, row.text(7));
  e.is_voided = e.source_type == "voided";
  return e;
}

constexpr const char* kEntryColumns =
    "SELECT id, organization_id, entry_number, date, description, source_type, source_id, created_at FROM "
    "journal_entries WHERE organization_id = ?1 ";

// One page of the organisation's entries, highest number first: the rows
// from `offset` on, `size` of them, as LIMIT and OFFSET read them. An offset
// costs a step over every entry it skips, so a page far from the newest is
// found without it: by its numbers, when the entries are numbered 1, 2, 3, ...
// without a gap (the last page of a million entries is then as quick as the
// first), else from the oldest end when that is the nearer one.
Result<std::vector<JournalEntry>> read_entry_page(db::Connection& conn, const std::string& organization_id,
                                                  int64_t size, int64_t offset) {
  auto read = [&](const std::string& tail, auto... args) -> Result<std::vector<JournalEntry>> {
    BUKIRA_TRY_ASSIGN(auto stmt, conn.query(kEntryColumns + tail, organization_id, args...));
    return db::collect_rows<JournalEntry>(stmt, read_entry_row);
  };
  auto plain = [&] { return read("ORDER BY entry_number DESC LIMIT ?2 OFFSET ?3", size, offset); };
  if (size <= 0 || offset <= 0) return plain();
  auto count = ledger::count_entries(conn, organization_id);
  if (!count) return plain();
  if (offset >= count->entries) return std::vector<JournalEntry>{};
  if (count->other_numbers == 0) {
    // Whole, distinct numbers from lowest to highest with as many entries as
    // numbers between them: the entry `offset` places below the highest
    // carries the highest number less `offset`.
    auto ends = conn.query("SELECT (SELECT MIN(entry_number) FROM journal_entries WHERE organization_id = ?1), "
                           "(SELECT MAX(entry_number) FROM journal_entries WHERE organization_id = ?1)",
                           organization_id);
    if (ends && ends->first_row()) {
      const int64_t lowest = ends->integer_or_zero(0);
      const int64_t highest = ends->integer_or_zero(1);
      int64_t span = 0;
      if (!__builtin_sub_overflow(highest, lowest, &span) && span == count->entries - 1) {
        return read("AND entry_number <= ?2 ORDER BY entry_number DESC LIMIT ?3", highest - offset, size);
      }
    }
  }
  const int64_t from_oldest = count->entries - offset - size;  // the page's offset counted from the oldest
  if (from_oldest >= offset) return plain();
  const int64_t rows = from_oldest < 0 ? size + from_oldest : size;
  BUKIRA_TRY_ASSIGN(auto page, read("ORDER BY entry_number ASC LIMIT ?2 OFFSET ?3", rows, std::max<int64_t>(from_oldest, 0)));
  std::reverse(page.begin(), page.end());
  return page;
}

struct VoidCandidate {
  std::string organization_id;
  std::string date;
  std::string description;
  std::optional<std::string> source_type;
  std::optional<std::string> source_id;
};

Result<VoidCandidate> find_void_candidate(db::Connection& conn, const std::string& id) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT organization_id, date, description, source_type, source_id FROM "
                                          "journal_entries WHERE id = ?1",
                                          id));
  BUKIRA_TRY(stmt.first_row());
  VoidCandidate c;
  BUKIRA_TRY_ASSIGN(c.organization_id, stmt.text(0));
  BUKIRA_TRY_ASSIGN(c.date, stmt.text(1));
  BUKIRA_TRY_ASSIGN(c.description, stmt.text(2));
  BUKIRA_TRY_ASSIGN(c.source_type, stmt.optional_text(3));
  BUKIRA_TRY_ASSIGN(c.source_id, stmt.optional_text(4));
  return c;
}

// The voided entry's lines with their sides swapped, in the order stored.
Result<std::vector<ledger::PostingLine>> reversal_lines(db::Connection& conn, const std::string& entry_id) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT account_id, debit_amount, credit_amount FROM journal_lines "
                                          "WHERE journal_entry_id = ?1 ORDER BY rowid",
                                          entry_id));
  return db::collect_rows<ledger::PostingLine>(stmt, [](const db::Statement& row) -> Result<ledger::PostingLine> {
    ledger::PostingLine line;
    BUKIRA_TRY_ASSIGN(line.account_id, row.text(0));
    BUKIRA_TRY_ASSIGN(line.credit_amount, row.real(1));
    BUKIRA_TRY_ASSIGN(line.debit_amount, row.real(2));
    line.description = "Reversal";
    return line;
  });
}

}  // namespace

Result<JournalEntry> create_journal_entry(db::DbState& state, CreateJournalEntryInput input) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  BUKIRA_TRY(ledger::check_lines(input.lines, ledger::kEntryNoValue, ledger::kEntryUnbalanced));
  BUKIRA_TRY(check_date(input.date));

  ledger::NewEntry entry{input.organization_id, input.date, input.description, "manual", std::nullopt, {}};
  entry.lines.reserve(input.lines.size());
  for (const auto& line : input.lines) {
    entry.lines.push_back({line.account_id, line.debit_amount, line.credit_amount, line.description});
  }

  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(db.conn()));
  BUKIRA_TRY(ledger::refuse_closed_date(db.conn(), input.organization_id, input.date));
  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, entry));
  auto warnings = negative_balance_warnings(db.conn(), input.lines);
  write_audit_log(db, input.organization_id, "create", "journal", posted.id,
                  "Jurnal #" + std::to_string(posted.entry_number) + ": " + input.description);
  BUKIRA_TRY(tx.commit());

  JournalEntry reply;
  reply.id = std::move(posted.id);
  reply.organization_id = std::move(input.organization_id);
  reply.entry_number = posted.entry_number;
  reply.date = std::move(input.date);
  reply.description = std::move(input.description);
  reply.source_type = "manual";
  reply.warnings = std::move(warnings);
  reply.created_at = std::move(posted.created_at);
  reply.lines.reserve(input.lines.size());
  for (size_t i = 0; i < input.lines.size(); ++i) {
    auto& line = input.lines[i];
    reply.lines.push_back({std::move(posted.line_ids[i]), std::move(line.account_id), std::nullopt, std::nullopt,
                           line.debit_amount, line.credit_amount, std::move(line.description)});
  }
  return reply;
}

Result<std::vector<JournalEntry>> list_journal_entries(db::DbState& state, std::string organization_id,
                                                       std::optional<int64_t> page, std::optional<int64_t> page_size) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const int64_t size = page_size.value_or(kDefaultPageSize);
  const int64_t offset = db::page_offset(page, size);

  BUKIRA_TRY_ASSIGN(auto entries, read_entry_page(conn, organization_id, size, offset));
  if (entries.empty()) return entries;

  // A line whose account row is missing is not listed.
  BUKIRA_TRY_ASSIGN(auto lines, conn.prepare("SELECT jl.id, jl.account_id, a.name, a.code, jl.debit_amount, "
                                             "jl.credit_amount, jl.description FROM journal_lines jl JOIN accounts "
                                             "a ON a.id = jl.account_id WHERE jl.journal_entry_id = ?1 ORDER BY "
                                             "jl.rowid"));
  for (auto& entry : entries) {
    lines.reset();
    lines.bind_all(entry.id);
    BUKIRA_TRY_ASSIGN(entry.lines, db::collect_rows<JournalLine>(lines, command::read_record<JournalLine>));
  }
  return entries;
}

Result<int64_t> get_next_entry_number(db::DbState& state, std::string organization_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return ledger::next_entry_number(db.conn(), organization_id);
}

Result<std::vector<std::string>> take_run_entries(db::DbState& state, std::string organization_id,
                                                  std::string kind) {
  BUKIRA_TRY_ASSIGN(auto run_kind, ledger::read_run_kind(kind));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  return ledger::take_run_entries(db.conn(), organization_id, run_kind);
}

Result<VoidedEntry> delete_journal_entry(db::DbState& state, std::string journal_entry_id) {
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  // Every test runs inside the write transaction: another process voiding
  // the same entry waits for this one and then finds it voided.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));

  auto found = find_void_candidate(conn, journal_entry_id);
  if (!found) return Error{kNotFound};
  const VoidCandidate& entry = *found;
  if (entry.source_type == "reversal") return Error{kReversalRefused};
  if (entry.source_type == "voided") return Error{kAlreadyVoided};
  BUKIRA_TRY_ASSIGN(const bool correction, inventory::corrects_stock(conn, entry.source_type, entry.source_id));
  if (correction) return Error{kStockCorrectionRefused};
  // The guard's own failure leaves the date open.
  if (auto closed = ledger::is_date_closed(conn, entry.organization_id, entry.date); closed && *closed) {
    return Error{kVoidInClosedPeriod};
  }
  BUKIRA_TRY(refuse_void_of_paid_document(conn, journal_entry_id));

  // The reversal's id follows from the entry's: two installations voiding
  // one entry between two synchronisations post one reversal, not two.
  ledger::NewEntry reversal{.organization_id = entry.organization_id,
                            .date = db.today(),
                            .description = "[KOREKSI] Pembatalan: " + entry.description,
                            .source_type = "reversal",
                            .source_id = journal_entry_id,
                            .lines = {},
                            .id = name_uuid("journal-reversal\n" + journal_entry_id)};
  reversal.amounts = ledger::LineAmounts::as_stored;
  BUKIRA_TRY_ASSIGN(reversal.lines, reversal_lines(conn, journal_entry_id));
  BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db, reversal));
  // The stock the entry moved goes back with it, booked by the reversal.
  BUKIRA_TRY(inventory::reverse_entry_movements(db, journal_entry_id, posted.id));
  BUKIRA_TRY(
      conn.execute("UPDATE journal_entries SET description = ?1, source_type = 'voided', updated_at = ?2 "
                   "WHERE id = ?3",
                   "[BATAL] " + entry.description, posted.created_at, journal_entry_id));
  BUKIRA_TRY_ASSIGN(auto document, take_with_void(conn, journal_entry_id, posted.created_at));
  BUKIRA_TRY(tx.commit());
  VoidedEntry reply{std::move(posted.id), std::nullopt, std::nullopt};
  if (document) {
    reply.document_type = std::move(document->kind);
    reply.document_id = std::move(document->id);
  }
  return reply;
}

}  // namespace bukira::commands
