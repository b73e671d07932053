#include "ledger/posting.h"

#include "core/money.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/ownership.h"

namespace bukira::ledger {

Result<int64_t> next_entry_number(db::Connection& conn, const std::string& organization_id) {
  BUKIRA_TRY_ASSIGN(auto largest, conn.query_int_cached("SELECT COALESCE(MAX(entry_number), 0) FROM journal_entries "
                                                       "WHERE organization_id = ?1",
                                                       organization_id));
  return largest + 1;
}

Result<EntryCount> count_entries(db::Connection& conn, const std::string& organization_id) {
  BUKIRA_TRY_ASSIGN(int64_t kept, conn.query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                                 "'entry_day_counts'"));
  BUKIRA_TRY_ASSIGN(auto stmt,
                    conn.query(kept ? "SELECT COALESCE(SUM(entries), 0), COALESCE(SUM(other_numbers), 0) FROM "
                                      "entry_day_counts WHERE organization_id = ?1"
                                    : "SELECT COUNT(*), COALESCE(SUM(typeof(entry_number) <> 'integer'), 0) FROM "
                                      "journal_entries WHERE organization_id = ?1",
                               organization_id));
  BUKIRA_TRY(stmt.first_row());
  return EntryCount{stmt.integer_or_zero(0), stmt.integer_or_zero(1)};
}

Result<void> refuse_unbalanced(double debit_total, double credit_total) {
  if (differ_to_the_sen(debit_total, credit_total)) return Error{kEntryUnbalanced};
  return {};
}

Result<PostedEntry> post_entry(db::Db& db, const NewEntry& entry) {
  double debit = 0;
  double credit = 0;
  for (const auto& line : entry.lines) {
    if (entry.amounts == LineAmounts::whole_sen) {
      BUKIRA_TRY(check_whole_sen(line.debit_amount));
      BUKIRA_TRY(check_whole_sen(line.credit_amount));
    }
    debit += line.debit_amount;
    credit += line.credit_amount;
  }
  BUKIRA_TRY(refuse_unbalanced(debit, credit));
  auto& conn = db.conn();
  PostedEntry posted;
  BUKIRA_TRY_ASSIGN(posted.entry_number, next_entry_number(conn, entry.organization_id));
  posted.id = entry.id ? *entry.id : new_uuid();
  posted.created_at = entry.created_at ? *entry.created_at : db.timestamp();
  // The statements are kept prepared: their triggers make compiling them
  // cost more than running them, and a long run posts thousands of entries.
  // The entry is written unposted and posted once its lines are in: the
  // derived tables' triggers then count the whole entry once, instead of
  // counting it again after every line.
  BUKIRA_TRY_ASSIGN(auto* insert_entry,
                    conn.cached("INSERT INTO journal_entries (id, organization_id, entry_number, date, description, "
                                "source_type, source_id, is_posted, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, "
                                "?5, ?6, ?7, 0, ?8, ?9)"));
  insert_entry->bind_all(posted.id, entry.organization_id, posted.entry_number, entry.date, entry.description,
                         entry.source_type, entry.source_id, posted.created_at, posted.created_at);
  auto entry_written = insert_entry->run();
  insert_entry->reset();
  BUKIRA_TRY(std::move(entry_written));
  // An entry posts to its own organisation's accounts only (asked once the
  // entry's insert has found the organisation); an unknown account is left
  // to the lines' foreign key.
  for (const auto& line : entry.lines) {
    BUKIRA_TRY(db::refuse_other_organization(conn, db::OwnedTable::accounts, line.account_id, entry.organization_id,
                                             kAccountNotFound));
  }
  BUKIRA_TRY_ASSIGN(auto* insert, conn.cached("INSERT INTO journal_lines (id, journal_entry_id, account_id, "
                                              "debit_amount, credit_amount, description) VALUES "
                                              "(?1, ?2, ?3, ?4, ?5, ?6)"));
  posted.line_ids.reserve(entry.lines.size());
  for (const auto& line : entry.lines) {
    std::string line_id = line.id ? *line.id : new_uuid();
    insert->reset();
    // A side of whole sen is written as the sen it stands for, without the
    // rest binary arithmetic may have left in it (1800000 * 0.9 is
    // 1619999.9999999998): the books hold, and send on, money as written.
    const auto written = [&](double side) { return entry.amounts == LineAmounts::whole_sen ? round_to_sen(side) : side; };
    insert->bind_all(line_id, posted.id, line.account_id, written(line.debit_amount), written(line.credit_amount),
                     line.description);
    auto line_written = insert->run();
    insert->reset();
    BUKIRA_TRY(std::move(line_written));
    posted.line_ids.push_back(std::move(line_id));
  }
  BUKIRA_TRY_ASSIGN(auto* post, conn.cached("UPDATE journal_entries SET is_posted = 1 WHERE id = ?1"));
  post->bind_all(posted.id);
  auto entry_posted = post->run();
  post->reset();
  BUKIRA_TRY(std::move(entry_posted));
  return posted;
}

}  // namespace bukira::ledger
