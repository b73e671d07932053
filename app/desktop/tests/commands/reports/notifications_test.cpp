/*
 * Checks the reply of get_notifications against small books written mostly as table rows, so a
 * test can set statuses, dates and payments freely. Each book starts on a fixed clock, and that
 * date decides which reminders may appear at all: the closing reminder from day 11 of a month, the
 * tax reminder from day 16. The list follows the rows and the clock at the time of the call, so
 * some tests change one of them and read it again. Several tests compare the whole list, so their
 * dates must also keep the other reminders out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/books/notices.h"
#include "core/clock.h"
#include "reply/json.h"
#include "support/report_book.h"

namespace bukira {
namespace {

using command::Json;

// A book with one contact, which the invoice and bill rows refer to as 'c-1'; the expected
// messages take the name Ibu Sari from it.
struct Reminders : testing::ReportBook {
  explicit Reminders(const std::string& now) : ReportBook(now) { add_contact_row("Ibu Sari"); }

  // The number serves as the row's id too, so a book needs a different one for each invoice, and
  // `due` is stored as the invoice date as well. The default total has a fraction on purpose:
  // messages show 1250000.6 as Rp 1250000, cut and not rounded.
  void invoice(const std::string& number, const std::string& due, const std::string& status, double total = 1250000.6) {
    sql("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
        "created_at, updated_at) VALUES (?1, ?2, ?1, 'c-1', ?3, ?3, ?4, ?5, 'now', 'now')",
        number, org, due, status, total);
  }
  // Built like an invoice row, but with a fixed total of 500, which the expected messages and the
  // overpayment sums rely on.
  void bill(const std::string& number, const std::string& due, const std::string& status = "unpaid") {
    sql("INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, status, total_amount, "
        "created_at, updated_at) VALUES (?1, ?2, ?1, 'c-1', ?3, ?3, ?4, 500, 'now', 'now')",
        number, org, due, status);
  }
  void product(const std::string& id, const std::string& name, double quantity, int active = 1) {
    sql("INSERT INTO products (id, organization_id, name, quantity_on_hand, is_active, created_at, updated_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, 'now', 'now')",
        id, org, name, quantity, active);
  }

  // Payment rows of an invoice or a bill ("invoice_payments", "invoice_id"),
  // as a pull stores another installation's.
  void paid(const std::string& table, const std::string& column, const std::string& document,
            const std::vector<double>& amounts) {
    for (size_t i = 0; i < amounts.size(); ++i) {
      sql("INSERT INTO " + table + " (id, " + column +
              ", organization_id, amount, date, created_at) VALUES (?1, ?2, ?3, ?4, '2026-03-01', 'now')",
          document + "-pay-" + std::to_string(i), document, org, amounts[i]);
    }
  }

  Json list() { return app.ok("get_notifications", {{"organizationId", org}}); }
  // Keeps the order of the reply, so comparing the ids also pins how the reminders are sorted.
  std::vector<std::string> ids() {
    std::vector<std::string> out;
    for (const auto& n : list()) out.push_back(n["id"].get<std::string>());
    return out;
  }
};

// The gate opens at midnight at the start of the 11th: one second earlier the list is empty. The
// January case crosses the year, where the month before is December 2025.
TEST(Notifications, GatedRemindersFollowTheDayOfTheMonth) {
  struct Case {
    const char* now;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      {"2026-04-10T23:59:59", {}},
      {"2026-04-11T00:00:00", {"closing-reminder"}},
      {"2026-01-11T00:00:00", {"closing-reminder"}},
  };
  for (const auto& c : cases) {
    Reminders r(c.now);
    EXPECT_EQ(r.ids(), c.ids) << c.now;
  }
  Reminders april("2026-04-11T00:00:00");
  // Comparing the dumped text pins the members' order as well as their values.
  EXPECT_EQ(april.list()[0].dump(),
            R"({"id":"closing-reminder","notification_type":"closing_reminder","title":"Pengingat closing",)"
            R"("message":"Closing periode 2026-03-01 belum dilakukan","severity":"warning"})");
  Reminders january("2026-01-11T00:00:00");
  EXPECT_EQ(january.list()[0]["message"], "Closing periode 2025-12-01 belum dilakukan");
}

// On the 20th the gates of the closing and the tax reminder are both open. The closed March row
// holds back the first, and a book without revenue gives no cause for the second.
TEST(Notifications, ClosedPreviousMonthSilencesTheClosingReminder) {
  Reminders r("2026-04-20T00:00:00");
  r.sql("INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) "
        "VALUES ('p', ?1, 'monthly', '2026-03-01', '2026-03-31', 'closed')",
        r.org);
  EXPECT_EQ(r.ids(), std::vector<std::string>{});
}

TEST(Notifications, OverdueInvoicesAfterSevenDaysAtMostTen) {
  Reminders r("2026-03-05T08:00:00");
  r.invoice("INV-0001", "2026-02-26", "unpaid");  // exactly 7 days: not yet
  // Due 8 days before 5 March, so old enough, and a partly paid invoice still counts. It is
  // missing from the result only because ten invoices with earlier due dates fill the list.
  r.invoice("INV-0002", "2026-02-25", "partial", 1999.99);
  r.invoice("INV-0003", "2026-02-01", "paid");
  r.invoice("INV-0004", "", "unpaid");
  r.invoice("INV-0005", "bukan tanggal", "unpaid");
  // Eleven invoices due 10 to 20 January, one more than the list takes. The earliest due come
  // first, so INV-0010 to INV-0019 stay and INV-0020 is cut.
  for (int i = 10; i <= 20; ++i) r.invoice("INV-00" + std::to_string(i), "2026-01-" + std::to_string(i), "unpaid");
  const auto list = r.list();
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0]["id"], "overdue-INV-0010");
  EXPECT_EQ(list[0]["message"], "INV-0010 untuk Ibu Sari (Rp 1250000) jatuh tempo 2026-01-10");
  EXPECT_EQ(list[0]["severity"], "warning");
  EXPECT_EQ(list[9]["id"], "overdue-INV-0019");
}

// Seen from 5 March the window runs from the 5th to the 8th, both included. The bills due on the
// 4th and the 9th fall just outside it, and BILL-0005 lies inside but is paid.
TEST(Notifications, BillsDueFromTodayToThreeDaysAhead) {
  Reminders r("2026-03-05T08:00:00");
  r.bill("BILL-0001", "2026-03-04");
  r.bill("BILL-0002", "2026-03-05");
  r.bill("BILL-0003", "2026-03-08");
  r.bill("BILL-0004", "2026-03-09");
  r.bill("BILL-0005", "2026-03-06", "paid");
  EXPECT_EQ(r.ids(), (std::vector<std::string>{"due-BILL-0002", "due-BILL-0003"}));
  EXPECT_EQ(r.list()[0]["message"], "BILL-0002 dari Ibu Sari (Rp 500) jatuh tempo 2026-03-05");
  EXPECT_EQ(r.list()[0]["notification_type"], "upcoming_payment");
}

// Two installations settled a document between two synchronisations: its
// payments pass its total, by a sen or more; less than half a sen beyond it
// is binary arithmetic's rest of a sum, and it is only settled.
TEST(Notifications, DocumentsPaidBeyondTheirTotalsByASenOrMore) {
  Reminders r("2026-03-05T08:00:00");
  struct Case {
    const char* number;
    const char* status;
    double total;
    std::vector<double> payments;
  };
  // Given out of number order, so that the expected ids show sorting by number. The due date of 1
  // April, 27 days ahead, keeps the overdue and upcoming payment reminders out of the list.
  const std::vector<Case> invoices = {
      {"INV-0003", "paid", 1250000.6, {1250000.6, 2500.5}},
      {"INV-0001", "paid", 30000, {30000, 30000}},
      {"INV-0002", "paid", 30000, {10000.1, 10000.2, 9999.7}},  // binary arithmetic's rest, not a sen
      {"INV-0004", "partial", 30000, {10000}},
      {"INV-0005", "paid", 30000, {}},
  };
  for (const auto& c : invoices) {
    r.invoice(c.number, "2026-04-01", c.status, c.total);
    r.paid("invoice_payments", "invoice_id", c.number, c.payments);
  }
  r.bill("BILL-0001", "2026-04-01", "paid");  // 500, created paid: no payment rows
  r.bill("BILL-0002", "2026-04-01", "paid");
  r.paid("bill_payments", "bill_id", "BILL-0002", {500, 200});
  // Another organisation's overpaid invoice is not this one's concern.
  const auto other = r.app.create_org("Toko Lain");
  // Paid 300 on a total of 100, so it would be listed if the organisation were not part of the
  // condition.
  r.sql(
      "INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, status, total_amount, "
      "created_at, updated_at) VALUES ('INV-other', ?1, 'INV-0009', 'c-1', '2026-03-01', '2026-04-01', 'paid', 100, "
      "'now', 'now')",
      other);
  r.sql(
      "INSERT INTO invoice_payments (id, invoice_id, organization_id, amount, date, created_at) VALUES "
      "('other-pay', 'INV-other', ?1, 300, '2026-03-01', 'now')",
      other);

  EXPECT_EQ(r.ids(), (std::vector<std::string>{"overpaid-invoice-INV-0001", "overpaid-invoice-INV-0003",
                                               "overpaid-bill-BILL-0002"}));
  const auto list = r.list();
  EXPECT_EQ(list[0].dump(),
            R"({"id":"overpaid-invoice-INV-0001","notification_type":"overpaid_invoice","title":"Faktur lebih bayar",)"
            R"("message":"INV-0001 untuk Ibu Sari (Rp 30000) dibayar Rp 60000: kelebihan bayar Rp 30000",)"
            R"("severity":"warning"})");
  // Each amount is cut to whole rupiah by itself: 1250000.6 + 2500.5 = 1252501.1 shows as 1252501,
  // and the excess of 2500.5 as 2500. The shown figures therefore need not subtract exactly.
  EXPECT_EQ(list[1]["message"], "INV-0003 untuk Ibu Sari (Rp 1250000) dibayar Rp 1252501: kelebihan bayar Rp 2500");
  EXPECT_EQ(list[2]["notification_type"], "overpaid_bill");
  EXPECT_EQ(list[2]["title"], "Tagihan lebih bayar");
  EXPECT_EQ(list[2]["message"], "BILL-0002 dari Ibu Sari (Rp 500) dibayar Rp 700: kelebihan bayar Rp 200");
}

TEST(Notifications, LowCashAgainstThreeMonthsOfExpense) {
  struct Case {
    double cash;
    bool shown;
  };
  // The 3,000,000 of expense is divided by three months although it all falls in February:
  // 1,000,000 a month, of which 20% is 200,000. Cash of exactly that much is enough; 199,999 is
  // not.
  for (const auto& c : std::vector<Case>{{199999, true}, {200000, false}}) {
    Reminders r("2026-03-05T08:00:00");
    r.pair("2026-02-01", "3-1000", "1-1000", 1, "Entri");  // keep the cash account in use
    // Booked against 2-1000 and not against cash, so the cash balance depends on the other two
    // entries alone.
    r.pair("2026-02-02", "5-1000", "2-1000", 3000000, "Entri");
    // The extra 1 makes up for the 1 taken out of cash by the first entry, leaving exactly c.cash.
    r.pair("2026-02-03", "1-1000", "3-1000", c.cash + 1, "Entri");
    const auto ids = r.ids();
    EXPECT_EQ(ids == std::vector<std::string>{"low-cash"}, c.shown) << c.cash;
    if (c.shown) {
      EXPECT_EQ(r.list()[0]["message"], "Saldo kas (Rp 199999) di bawah 20% rata-rata pengeluaran bulanan");
    }
  }
  // Without expense there is no average to measure against, so even a balance of -500 gives no
  // warning.
  Reminders no_expense("2026-03-05T08:00:00");
  no_expense.pair("2026-02-01", "3-1000", "1-1000", 500, "Entri");  // negative cash, no expense
  EXPECT_EQ(no_expense.ids(), std::vector<std::string>{});
}

// A quantity of zero or below counts as out of stock, so p2 at -2 is listed beside p1.
TEST(Notifications, OutOfStockActiveProductsOnly) {
  Reminders r("2026-03-05T08:00:00");
  r.product("p1", "Kopi Bubuk", 0);
  r.product("p2", "Teh Melati", -2);
  r.product("p3", "Gula Aren", 0, 0);
  r.product("p4", "Susu", 3);
  const auto list = r.list();
  ASSERT_EQ(list.size(), 2u);
  std::vector<std::string> messages{list[0]["message"], list[1]["message"]};
  // Sorted here because the order among products is not part of what this test pins.
  std::sort(messages.begin(), messages.end());
  EXPECT_EQ(messages, (std::vector<std::string>{"Stok \"Kopi Bubuk\" sudah habis", "Stok \"Teh Melati\" sudah habis"}));
  EXPECT_EQ(list[0]["severity"], "danger");
}

TEST(Notifications, TaxReminderFromDaySixteenForThePreviousMonth) {
  Reminders r("2026-01-16T00:00:00");
  // The closing reminder's gate is open on the 16th too; with December closed, the tax reminder
  // stands alone in the list.
  r.sql("INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) "
        "VALUES ('p', ?1, 'monthly', '2025-12-01', '2025-12-31', 'closed')",
        r.org);
  // 9.999,995 of tax, 10.000,00 as the tax estimate shows it.
  r.pair("2025-12-01", "1-1000", "4-1000", 1999999, "Entri");
  r.pair("2026-01-01", "1-1000", "4-1000", 5000000, "Entri");  // this month: not counted
  const auto list = r.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].dump(),
            R"({"id":"tax-2025-12","notification_type":"tax_reminder","title":"PPh Final belum disetor",)"
            R"("message":"PPh Final Desember 2025 sebesar Rp 10000 belum disetor. Batas: tanggal 15 bulan ini.",)"
            R"("severity":"danger"})");

  // A row for the year and month is enough to silence the reminder, whatever its amount: here 1
  // against 10,000 due.
  r.sql("INSERT INTO tax_payments (id, organization_id, year, month, amount, paid_date, created_at) "
        "VALUES ('t', ?1, 2025, 12, 1, 'now', 'now')",
        r.org);
  EXPECT_EQ(r.ids(), std::vector<std::string>{});

  Reminders before("2026-01-15T23:59:59");
  before.pair("2025-12-01", "1-1000", "4-1000", 1999999, "Entri");
  // Only the prefix is checked, since December is not closed in this book and the closing reminder
  // may be listed.
  for (const auto& id : before.ids()) EXPECT_NE(id.rfind("tax-", 0), 0u);
}

TEST(Notifications, TheDecemberTaxReminderSurvivesTheYearsClosingEntry) {
  Reminders r("2026-01-16T00:00:00");
  r.pair("2025-12-10", "1-1000", "4-1000", 1999999, "Penjualan");
  r.app.ok("generate_annual_closing_entry", {{"organizationId", r.org}, {"fiscalYear", 2025}});
  // Makes sure the closing entry exists and is dated within December; without it the checks below
  // would prove nothing.
  ASSERT_EQ(r.app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'closing' AND date = '2025-12-31'"),
            1);

  // The reminder and the tax screen tell the same: December is due.
  EXPECT_EQ(r.ids(), std::vector<std::string>{"tax-2025-12"});
  EXPECT_EQ(r.list()[0]["message"],
            "PPh Final Desember 2025 sebesar Rp 10000 belum disetor. Batas: tanggal 15 bulan ini.");
  const auto december = r.app.ok("generate_tax_estimation", {{"organizationId", r.org}, {"year", 2025}})["months"][11];
  // The revenue as it stood before closing: the closing entry must not be set off against it.
  // Index 11 is December, as the months count from 0.
  EXPECT_EQ(december["gross_revenue"], 1999999.0);
  EXPECT_EQ(december["is_paid"], false);
}

// December's 2,900,000 averages to about 966,667 over three months, and 20% of that is about
// 193,333, above the cash left. If the closing entry cancelled the expense, the average would be
// zero and the warning would vanish. On 5 January neither the closing nor the tax reminder is due
// yet.
TEST(Notifications, TheLowCashWarningIsNotSilencedByTheYearsClosingEntry) {
  Reminders r("2026-01-05T00:00:00");
  r.pair("2025-11-10", "1-1000", "4-1000", 3000000, "Penjualan");
  r.pair("2025-12-10", "5-1000", "1-1000", 2900000, "Gaji");
  r.app.ok("generate_annual_closing_entry", {{"organizationId", r.org}, {"fiscalYear", 2025}});

  // December's spending still stands against the 100,000 left in cash.
  ASSERT_EQ(r.ids(), std::vector<std::string>{"low-cash"});
  EXPECT_EQ(r.list()[0]["message"], "Saldo kas (Rp 100000) di bawah 20% rata-rata pengeluaran bulanan");
}

TEST(Notifications, NoticesFollowTheRemindersForThirtyDaysNewestFirst) {
  Reminders r("2026-03-01T08:00:00");
  // The assertions in here return from the lambda only, not from the test. Type and reference
  // together tell which notice a later one replaces.
  const auto store = [&](commands::NoticeType type, const std::string& ref, const std::string& message) {
    auto db = r.app.db().lock();
    ASSERT_TRUE(db);
    ASSERT_TRUE(commands::store_notice(*db, {r.org, type, "Judul", message, "invoice", ref}));
  };
  // The demo business's own rows of the table are no notices.
  r.sql("INSERT INTO notifications (id, organization_id, notification_type, title, message, is_read, created_at) "
        "VALUES ('seed-notif-01', ?1, 'invoice_overdue', 'Faktur Jatuh Tempo', 'contoh', 0, '2026-03-01')",
        r.org);
  store(commands::NoticeType::document_renumbered, "inv-1", "INV-0002 menjadi INV-0003");
  r.app.set_now(parse_utc("2026-03-10T08:00:00"));
  store(commands::NoticeType::record_restored, "c-1", "Kontak kembali");
  store(commands::NoticeType::document_renumbered, "inv-2", "INV-0004 menjadi INV-0005");
  store(commands::NoticeType::document_renumbered, "inv-2", "INV-0004 menjadi INV-0006");  // replaces the one before

  auto list = r.list();
  ASSERT_EQ(list.size(), 3u);
  // The last three were stored under one set clock time, yet the later stored one still comes
  // first.
  EXPECT_EQ(list[0]["message"], "INV-0004 menjadi INV-0006");
  EXPECT_EQ(list[0]["notification_type"], "document_renumbered");
  EXPECT_EQ(list[0]["severity"], "warning");
  EXPECT_EQ(list[1]["notification_type"], "record_restored");
  EXPECT_EQ(list[1]["severity"], "info");
  EXPECT_EQ(list[2]["message"], "INV-0002 menjadi INV-0003");
  EXPECT_EQ(list[2]["id"].get<std::string>().rfind("notice-", 0), 0u);

  // Thirty days after the first, only the later two are left.
  r.app.set_now(parse_utc("2026-04-01T08:00:00"));
  // On 1 April the first notice is 31 days old and the others 22.
  std::vector<std::string> messages;
  for (const auto& n : r.list()) {
    if (n["notification_type"] != "closing_reminder") messages.push_back(n["message"].get<std::string>());
  }
  EXPECT_EQ(messages, (std::vector<std::string>{"INV-0004 menjadi INV-0006", "Kontak kembali"}));
}

}  // namespace
}  // namespace bukira
