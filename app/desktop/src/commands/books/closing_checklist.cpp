/*
 * Turns five SQL counts over one organisation's period into checklist items, each an Indonesian
 * sentence with a resolved flag. Both dates are checked before the database lock is taken, and the
 * counts and the closed-period test then run on the one locked connection. The flags are combined
 * into `all_resolved` once the last item is in the list.
 */
#include "commands/books/closing_checklist.h"

#include "core/date.h"
#include "core/money.h"
#include "ledger/period_guard.h"
#include "ledger/voided.h"

namespace bukira::commands {

namespace {

// Every count binds the organisation, the period start and the period end.
int64_t count_or_zero(db::Connection& conn, const std::string& sql, const std::string& organization_id,
                      const std::string& period_start, const std::string& period_end) {
  auto count = conn.query_int(sql, organization_id, period_start, period_end);
  return count ? *count : 0;
}

// The number goes directly before `when_some`, so that text must bring its own leading space: 3
// and " faktur belum dilunasi" give "3 faktur belum dilunasi". The caller passes `resolved`
// because a count of zero is good for some items and not for others.
ChecklistItem item(std::string type, int64_t count, const char* when_none, const char* when_some, bool resolved) {
  return ChecklistItem{std::move(type), count == 0 ? std::string(when_none) : std::to_string(count) + when_some,
                       resolved};
}

}  // namespace

Result<ClosingChecklist> get_closing_checklist(db::DbState& state, std::string organization_id,
                                               std::string period_start, std::string period_end) {
  BUKIRA_TRY(check_date(period_start));
  BUKIRA_TRY(check_date(period_end));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  auto count = [&](const std::string& sql) {
    return count_or_zero(conn, sql, organization_id, period_start, period_end);
  };

  // Any entry whose sides differ to the sen is counted; one without lines
  // has no difference and is not.
  const int64_t unbalanced = count(
      "SELECT COUNT(*) FROM journal_entries je WHERE je.organization_id = ?1 AND je.date >= ?2 AND je.date <= ?3 "
      "AND je.is_posted = 1 AND " +
      round_to_sen_sql("(SELECT SUM(jl.debit_amount) - SUM(jl.credit_amount) FROM journal_lines jl WHERE "
                       "jl.journal_entry_id = je.id)") +
      " <> 0");
  // A voided document is neither open nor awaiting an asset record.
  const int64_t open_invoices =
      count("SELECT COUNT(*) FROM invoices i WHERE i.organization_id = ?1 AND i.date >= ?2 AND i.date <= ?3 AND "
            "i.status != 'paid' AND NOT " + ledger::entry_voided_sql("i"));
  const int64_t open_bills =
      count("SELECT COUNT(*) FROM bills b WHERE b.organization_id = ?1 AND b.date >= ?2 AND b.date <= ?3 AND "
            "b.status != 'paid' AND NOT " + ledger::entry_voided_sql("b"));
  // Unlike the balance count this has no `is_posted` test, so unposted entries count too, as do
  // voided ones and reversals.
  const int64_t entries =
      count("SELECT COUNT(*) FROM journal_entries WHERE organization_id = ?1 AND date >= ?2 AND date <= ?3");
  // A bill leaves this count as soon as one asset row of the same organisation names it in
  // `source_bill_id`. Whether the bill is paid plays no part.
  const int64_t unregistered = count(
      "SELECT COUNT(*) FROM bills b WHERE b.organization_id = ?1 AND b.date >= ?2 AND b.date <= ?3 AND b.category "
      "IN ('rent_asset', 'fixed_asset') AND NOT EXISTS (SELECT 1 FROM fixed_assets fa WHERE fa.organization_id = "
      "b.organization_id AND fa.source_bill_id = b.id) AND NOT " + ledger::entry_voided_sql("b"));

  ClosingChecklist checklist;
  checklist.items.push_back(
      item("balance", unbalanced, "Semua jurnal seimbang", " jurnal tidak seimbang", unbalanced == 0));
  // Open invoices and bills are reported but never hold up the closing.
  checklist.items.push_back(
      item("invoices", open_invoices, "Semua faktur sudah dilunasi", " faktur belum dilunasi", true));
  checklist.items.push_back(item("bills", open_bills, "Semua tagihan sudah dibayar", " tagihan belum dibayar", true));
  // Here zero is the unresolved case: a period without entries gives "Tidak ada transaksi di
  // periode ini" and keeps `all_resolved` false, even when the other items are resolved.
  checklist.items.push_back(
      item("entries", entries, "Tidak ada transaksi di periode ini", " transaksi tercatat", entries > 0));
  checklist.items.push_back(item("amortization", unregistered, "Semua aset/sewa sudah dilengkapi masa manfaat",
                                 " pembelian aset/sewa belum dilengkapi masa manfaat", unregistered == 0));
  // A failing test adds no item.
  if (auto closed = ledger::is_exact_period_closed(conn, organization_id, period_start, period_end);
      closed && *closed) {
    // Added as resolved, so it informs without changing `all_resolved`.
    checklist.items.push_back({"status", "Periode ini sudah ditutup", true});
  }

  checklist.all_resolved = true;
  for (const auto& i : checklist.items) checklist.all_resolved = checklist.all_resolved && i.resolved;
  // The dates are moved out only now, since `count` holds them by reference and the closed-period
  // test reads them as well.
  checklist.period_start = std::move(period_start);
  checklist.period_end = std::move(period_end);
  return checklist;
}

}  // namespace bukira::commands
