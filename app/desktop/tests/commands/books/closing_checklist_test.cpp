/*
 * The get_closing_checklist command is checked here: for one period of an organisation's books it
 * replies with five items in a fixed order, and with a sixth when exactly that period is closed.
 * The fixture fills the books through the shared posting routine and with raw SQL, so a test can
 * store states such as an unbalanced entry. Some tests compare the whole reply as text, others
 * pick item descriptions by position. Open invoices and bills are counted but leave their items
 * resolved; balance, entries and amortization are the items seen to hold back all_resolved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/report_book.h"

namespace bukira {
namespace {

using command::Json;

// The clock starts on 1 June 2025, after the months the tests close, because finalize_closing
// refuses a period that has not ended. The contact is there for the invoices and bills to refer
// to.
struct Period : testing::ReportBook {
  Period() : ReportBook("2025-06-01T00:00:00") { add_contact_row("Pelanggan"); }

  // Posted through the shared routine, which checks no balance.
  std::string entry(const std::string& date, double debit, double credit, const std::string& source = "manual") {
    // A side of zero gets no line. So entry(date, 0, 0) stores an entry without any lines, and
    // unequal sides store an unbalanced one.
    std::vector<testing::BookLine> lines;
    if (debit > 0) lines.push_back({"5-1000", debit, 0});
    if (credit > 0) lines.push_back({"1-1000", 0, credit});
    return post(date, lines, "Entri " + date, source);
  }

  // The id doubles as the invoice number and the date as the due date. Writing the row directly
  // posts nothing to the journal, so the number of entries stays in the test's hands.
  void invoice(const std::string& id, const std::string& date, const std::string& status) {
    sql("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
        "created_at, updated_at) VALUES (?1, ?2, ?1, 'c-1', ?3, ?3, ?4, 1000, 'now', 'now')",
        id, org, date, status);
  }
  // The category decides whether a bill matters to the amortization item: "fixed_asset" and
  // "rent_asset" purchases need an asset registered from them, "expense" does not.
  void bill(const std::string& id, const std::string& date, const std::string& status, const std::string& category) {
    sql("INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
        "category, created_at, updated_at) VALUES (?1, ?2, ?1, 'c-1', ?3, ?3, ?4, 1000, ?5, 'now', 'now')",
        id, org, date, status, category);
  }
  // The organisation is a parameter so that a test can tie an asset of one organisation to a bill
  // of another. source_bill_id is the link that settles the amortization item.
  void asset_from_bill(const std::string& id, const std::string& organization, const std::string& bill_id) {
    sql("INSERT INTO fixed_assets (id, organization_id, name, asset_code, category, acquisition_date, "
        "acquisition_cost, useful_life_months, created_at, updated_at, source_bill_id) VALUES (?1, ?2, 'Aset', ?1, "
        "'peralatan', '2025-04-01', 1000, 12, 'now', 'now', ?3)",
        id, organization, bill_id);
  }

  testing::CallOutcome checklist(const std::string& start, const std::string& end) {
    return app.call("get_closing_checklist", {{"organizationId", org}, {"periodStart", start}, {"periodEnd", end}});
  }
  // Keeps the order of the reply, so an index names an item: 1 invoices, 3 entries, 4
  // amortization, and 5 the status item when there is one.
  Json descriptions(const std::string& start, const std::string& end) {
    const Json reply = checklist(start, end).json();
    Json out = Json::array();
    for (const auto& item : reply["items"]) out.push_back(item["description"]);
    return out;
  }
};

TEST(GetClosingChecklist, EmptyMonthIsNotReadyToClose) {
  Period p;
  // Counts of zero read as done for every item but one: a month without entries is itself
  // unresolved, and that alone turns all_resolved to false.
  auto reply = p.checklist("2025-03-01", "2025-03-31");
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(
      reply.text,
      R"({"period_start":"2025-03-01","period_end":"2025-03-31","items":[)"
      R"({"item_type":"balance","description":"Semua jurnal seimbang","resolved":true},)"
      R"({"item_type":"invoices","description":"Semua faktur sudah dilunasi","resolved":true},)"
      R"({"item_type":"bills","description":"Semua tagihan sudah dibayar","resolved":true},)"
      R"({"item_type":"entries","description":"Tidak ada transaksi di periode ini","resolved":false},)"
      R"({"item_type":"amortization","description":"Semua aset/sewa sudah dilengkapi masa manfaat","resolved":true}],)"
      R"("all_resolved":false})");
}

TEST(GetClosingChecklist, ClosedMonthCarriesTheStatusItem) {
  Period p;
  p.entry("2025-03-10", 500, 500);
  ASSERT_TRUE(p.app
                  .call("finalize_closing", {{"organizationId", p.org},
                                             {"periodStart", "2025-03-01"},
                                             {"periodEnd", "2025-03-31"},
                                             {"periodType", "monthly"}})
                  .ok);
  auto reply = p.checklist("2025-03-01", "2025-03-31");
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(
      reply.text,
      R"({"period_start":"2025-03-01","period_end":"2025-03-31","items":[)"
      R"({"item_type":"balance","description":"Semua jurnal seimbang","resolved":true},)"
      R"({"item_type":"invoices","description":"Semua faktur sudah dilunasi","resolved":true},)"
      R"({"item_type":"bills","description":"Semua tagihan sudah dibayar","resolved":true},)"
      R"({"item_type":"entries","description":"1 transaksi tercatat","resolved":true},)"
      R"({"item_type":"amortization","description":"Semua aset/sewa sudah dilengkapi masa manfaat","resolved":true},)"
      R"({"item_type":"status","description":"Periode ini sudah ditutup","resolved":true}],)"
      R"("all_resolved":true})");
}

TEST(GetClosingChecklist, CountsWhatIsOpenInsideThePeriodOnly) {
  Period p;
  p.entry("2025-04-01", 100, 100);      // balanced
  p.entry("2025-04-30", 100.02, 100);   // off by 0.02: counted
  p.entry("2025-04-25", 100, 100.01);   // off by a sen: counted
  p.entry("2025-04-15", 100.004, 100);  // off by less than half a sen, as an earlier version stored: not counted
  const std::string unposted = p.entry("2025-04-10", 105, 100);
  // This entry is off by 5, but once unposted it no longer counts as unbalanced. It still counts
  // among the recorded transactions.
  p.sql("UPDATE journal_entries SET is_posted = 0 WHERE id = ?1", unposted);
  p.entry("2025-04-20", 0, 0);  // no lines
  p.entry("2025-04-05", 50, 50, "voided");
  p.entry("2025-03-31", 105, 100);  // outside
  p.entry("2025-05-01", 105, 100);  // outside

  // Both bounds belong to the period: i-1 on the first day and i-2 on the last are counted, which
  // makes 2. i-3 is paid, and i-4 and i-5 lie one day outside.
  p.invoice("i-1", "2025-04-01", "unpaid");
  p.invoice("i-2", "2025-04-30", "partial");
  p.invoice("i-3", "2025-04-15", "paid");
  p.invoice("i-4", "2025-05-01", "unpaid");
  p.invoice("i-5", "2025-03-31", "unpaid");

  const std::string other = p.app.create_org("Usaha Lain");
  // Two counts come from these bills. Unpaid inside April are b-1 and b-3. Purchases without an
  // asset of this organisation are b-2 and b-4, since b-3 has one and b-5 is dated in May; being
  // paid makes no difference there.
  p.bill("b-1", "2025-04-30", "unpaid", "expense");
  p.bill("b-2", "2025-04-01", "paid", "rent_asset");
  p.bill("b-3", "2025-04-15", "unpaid", "fixed_asset");
  p.asset_from_bill("a-3", p.org, "b-3");
  p.bill("b-4", "2025-04-20", "paid", "fixed_asset");
  p.asset_from_bill("a-4", other, "b-4");  // another organisation's asset settles nothing here
  p.bill("b-5", "2025-05-01", "unpaid", "rent_asset");

  // Seven entries lie in April: one balanced, two off by a sen or more, one within half a sen, one
  // unposted, one without lines and one voided. Only the two that are off make the balance item
  // unresolved.
  auto reply = p.checklist("2025-04-01", "2025-04-30");
  ASSERT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(
      reply.text,
      R"({"period_start":"2025-04-01","period_end":"2025-04-30","items":[)"
      R"({"item_type":"balance","description":"2 jurnal tidak seimbang","resolved":false},)"
      R"({"item_type":"invoices","description":"2 faktur belum dilunasi","resolved":true},)"
      R"({"item_type":"bills","description":"2 tagihan belum dibayar","resolved":true},)"
      R"({"item_type":"entries","description":"7 transaksi tercatat","resolved":true},)"
      R"({"item_type":"amortization","description":"2 pembelian aset/sewa belum dilengkapi masa manfaat","resolved":false}],)"
      R"("all_resolved":false})");

  // Registering the purchases as assets settles the item.
  p.asset_from_bill("a-2", p.org, "b-2");
  EXPECT_EQ(p.descriptions("2025-04-01", "2025-04-30")[4], "1 pembelian aset/sewa belum dilengkapi masa manfaat");
  p.asset_from_bill("a-4b", p.org, "b-4");
  EXPECT_EQ(p.descriptions("2025-04-01", "2025-04-30")[4], "Semua aset/sewa sudah dilengkapi masa manfaat");
}

TEST(GetClosingChecklist, OnlyExactlyTheseBoundsGiveTheStatusItem) {
  Period p;
  p.entry("2025-04-10", 100, 100);
  auto finalize = [&](const char* start, const char* end, const char* type) {
    ASSERT_TRUE(p.app
                    .call("finalize_closing",
                          {{"organizationId", p.org}, {"periodStart", start}, {"periodEnd", end}, {"periodType", type}})
                    .ok);
  };
  p.app.set_now(parse_utc("2026-01-02T00:00:00"));  // the year has ended
  finalize("2025-01-01", "2025-12-31", "annual");
  // The annual closing covers April, yet the status item looks for the same start and end, so
  // there are still five items.
  EXPECT_EQ(p.descriptions("2025-04-01", "2025-04-30").size(), 5u);
  finalize("2025-04-01", "2025-04-30", "monthly");
  auto items = p.descriptions("2025-04-01", "2025-04-30");
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[5], "Periode ini sudah ditutup");
}

TEST(GetClosingChecklist, ACountThatCannotBeReadCountsZero) {
  Period p;
  p.entry("2025-04-10", 100, 100);
  p.invoice("i-1", "2025-04-10", "unpaid");
  // April is closed before the tables are renamed. With closing_periods readable there would be a
  // sixth item, so its absence below comes from the failing query.
  ASSERT_TRUE(p.app
                  .call("finalize_closing", {{"organizationId", p.org},
                                             {"periodStart", "2025-04-01"},
                                             {"periodEnd", "2025-04-30"},
                                             {"periodType", "monthly"}})
                  .ok);
  // There is one unpaid invoice, so a readable table would give a count of 1. With the table gone
  // the count falls back to zero and the item reads as settled, while the reply itself still
  // succeeds.
  p.sql("ALTER TABLE invoices RENAME TO invoices_gone");
  p.sql("ALTER TABLE closing_periods RENAME TO closing_periods_gone");
  auto items = p.descriptions("2025-04-01", "2025-04-30");
  ASSERT_EQ(items.size(), 5u);  // the failing status test adds no item
  EXPECT_EQ(items[1], "Semua faktur sudah dilunasi");
  EXPECT_EQ(items[3], "1 transaksi tercatat");
}

}  // namespace
}  // namespace bukira
