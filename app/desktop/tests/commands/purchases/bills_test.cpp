/*
 * Exercises purchase bills through the app's commands: creating them, paying them, reading them
 * back and proposing a price from past purchases. A test opens fresh TradeBooks, adds a supplier
 * and, where stock matters, a product, then checks the command's reply against the journal, stock
 * and audit rows behind it. The table-driven tests build new books for each case, so numbering
 * restarts at BILL-0001 and no case sees another's stock. The other tests keep one set of books
 * and depend on the order of their calls, because each bill or payment changes what the next call
 * meets. Refused bills, and payments refused for a missing account, are checked by comparing a
 * fingerprint of the books before and after.
 */
#include "commands/purchases/bills.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/trade_books.h"

namespace bukira {
namespace {

using command::Json;
using testing::TradeBooks;

// Each case bills 5 x 10000 = 50000 and expects a two-line entry: the category picks the debit
// account, and the paid flag picks cash (1-1000) or payables (2-1000) for the credit. A null
// category is stored as "expense". The match is case-sensitive: "Inventory" is stored as given,
// but it debits 5-2000 like an expense and leaves the stock alone.
TEST(CreateBill, DebitsTheAccountOfItsCategoryAndCreditsCashOrPayables) {
  struct Case {
    Json category;
    bool paid;
    std::string stored_category;
    // Each string is account code, debit, credit and line text, with the debit line first, in the
    // form entry_lines returns.
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"inventory", false, "inventory", {"1-4000 50000.0 0.0 Persediaan BILL-0001", "2-1000 0.0 50000.0 Utang BILL-0001"}},
      {"rent_asset", true, "rent_asset",
       {"1-6000 50000.0 0.0 Aset Hak Guna BILL-0001", "1-1000 0.0 50000.0 Kas keluar BILL-0001"}},
      {"fixed_asset", false, "fixed_asset",
       {"1-7000 50000.0 0.0 Aset Tetap BILL-0001", "2-1000 0.0 50000.0 Utang BILL-0001"}},
      {"expense", true, "expense", {"5-2000 50000.0 0.0 Beban BILL-0001", "1-1000 0.0 50000.0 Kas keluar BILL-0001"}},
      {nullptr, false, "expense", {"5-2000 50000.0 0.0 Beban BILL-0001", "2-1000 0.0 50000.0 Utang BILL-0001"}},
      {"Inventory", false, "Inventory", {"5-2000 50000.0 0.0 Beban BILL-0001", "2-1000 0.0 50000.0 Utang BILL-0001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored_category);
    TradeBooks b;
    b.product("p", "Kopi", 5000, 10);
    auto out = b.bill(b.contact("CV Pemasok", "supplier"), Json::array({TradeBooks::line("Kopi", 5, 10000, "p")}),
                      c.category, c.paid);
    ASSERT_TRUE(out.ok) << out.text;
    const auto bill = out.json();
    std::vector<std::string> keys;
    for (const auto& [key, value] : bill.items()) keys.push_back(key);
    // The expected names are not in alphabetical order, so this fixes the order of the reply's
    // keys as well as their presence. Adding or moving a field in the reply means changing this
    // list.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "organization_id", "bill_number", "contact_id", "contact_name",
                                              "date", "due_date", "status", "total_amount", "category", "notes",
                                              "created_at", "journal_entry_id", "overpaid_amount"}));
    // The reply names the one entry the bill posted.
    EXPECT_EQ(b.app.texts("SELECT id FROM journal_entries"), std::vector<std::string>{bill["journal_entry_id"]});
    EXPECT_EQ(bill["overpaid_amount"], 0.0);
    EXPECT_EQ(bill["bill_number"], "BILL-0001");
    EXPECT_EQ(bill["status"], c.paid ? "paid" : "unpaid");
    EXPECT_EQ(bill["category"], c.stored_category);
    // The reply to create_bill leaves the name null even though the contact exists;
    // get_bill_detail and list_bills fill it in.
    EXPECT_TRUE(bill["contact_name"].is_null());
    EXPECT_EQ(b.entry_lines("bill", bill["id"]), c.lines);
    // The join requires the link to hold both ways: the bill points at its entry and the entry's
    // source_id points back at the bill. Both rows must also carry the same created_at.
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM bills b JOIN journal_entries je ON je.id = b.journal_entry_id AND "
                          "je.source_id = b.id WHERE je.description = 'Pembelian BILL-0001' AND b.category = '" +
                          c.stored_category + "' AND b.created_at = je.created_at"),
            1);
    // Only the exact category "inventory" moves stock, 10 + 5 = 15. The bill line keeps its
    // product id in the other categories too, as the next check shows, and the price proposal
    // relies on that.
    EXPECT_EQ(b.stock("p"), c.stored_category == "inventory" ? 15 : 10);
    EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM bill_lines WHERE product_id = 'p'"), 1);
    EXPECT_EQ(b.app.texts("SELECT description FROM audit_log WHERE entity_type = 'bill'"),
              std::vector<std::string>{"Tagihan BILL-0001"});
  }
}

// The new cost is the value on hand plus the value bought, divided by the new quantity, as long as
// there is stock to average with. Where there is none, or it is below zero, the purchase price
// replaces the old cost.
TEST(CreateBill, RaisesStockAtMovingAverageCost) {
  struct Case {
    const char* name;
    double stock;
    double average_cost;
    std::vector<std::pair<double, double>> lines;  // quantity, unit price
    double new_stock;
    double new_average_cost;
  };
  // First case: (10 x 5000 + 5 x 8000) / 15 = 6000. In the third, the first line gives (10 x 1000
  // + 10 x 2000) / 20 = 1500 and the second keeps 1500 at 40 pieces; working both lines from the
  // opening stock would give the second (10 x 1000 + 20 x 1500) / 30, about 1333. The last two end
  // at zero stock, where the average would divide by zero, so the line's price is taken.
  const std::vector<Case> cases = {
      {"stock on hand", 10, 5000, {{5, 8000}}, 15, 6000},
      {"stock below zero takes the purchase's cost", -2, 5000, {{4, 6000}}, 2, 6000},
      {"the same product twice, the second from the first", 10, 1000, {{10, 2000}, {20, 1500}}, 40, 1500},
      {"a purchase that brings the stock to zero takes its cost", -5, 1000, {{5, 1200}}, 0, 1200},
      {"nothing on hand and nothing bought takes the line's price", 0, 750, {{0, 1200}}, 0, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TradeBooks b;
    b.product("p", "Kopi", c.average_cost, c.stock);
    Json lines = Json::array();
    for (const auto& [quantity, price] : c.lines) lines.push_back(TradeBooks::line("Kopi", quantity, price, "p"));
    // A line without a product and one whose product id matches nothing are both accepted in an
    // inventory bill, and neither may disturb the stock or cost of "p".
    lines.push_back(TradeBooks::line("Ongkos", 1, 100));
    lines.push_back(TradeBooks::line("Tidak ada", 1, 100, "no-such-product"));
    auto out = b.bill(b.contact("S", "supplier"), lines, "inventory");
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_DOUBLE_EQ(b.stock("p"), c.new_stock);
    EXPECT_DOUBLE_EQ(b.average_cost("p"), c.new_average_cost);
  }
}

// A plain weighted average would give (-3 x 100 + 4 x 50) / 1 = -100 here. The cost has to become
// the purchase price, 50, because the next sale posts its cost of goods from it.
TEST(CreateBill, ABillIntoNegativeStockGivesNoNegativeAverageAndLaterSalesPostTheirCost) {
  TradeBooks b;
  b.product("p", "Kopi", 100, -3);
  ASSERT_TRUE(b.bill(b.contact("S", "supplier"), Json::array({TradeBooks::line("Kopi", 4, 50, "p")}), "inventory").ok);
  EXPECT_DOUBLE_EQ(b.stock("p"), 1);
  EXPECT_DOUBLE_EQ(b.average_cost("p"), 50);

  // One piece sold at 90 yields two balanced pairs: 90 from receivables to revenue, and the new
  // average of 50 from inventory to cost of goods.
  auto sale = b.invoice(b.contact("P"), Json::array({TradeBooks::line("Kopi", 1, 90, "p")}));
  ASSERT_TRUE(sale.ok) << sale.text;
  EXPECT_EQ(b.entry_lines("invoice", sale.json()["id"]),
            (std::vector<std::string>{"1-3000 90.0 0.0 Piutang INV-0001", "4-1000 0.0 90.0 Pendapatan INV-0001",
                                      "5-2000 50.0 0.0 HPP INV-0001", "1-4000 0.0 50.0 Keluar persediaan INV-0001"}));
}

// Each case breaks one thing about an otherwise valid purchase, except the one that removes two
// accounts to show which is reported first. The error text is checked along with the unchanged
// books.
TEST(CreateBill, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* name;
    std::string setup;
    // Empty means the organisation of the books, and an empty contact means the supplier created
    // for the case; other text is sent as it stands.
    std::string organization;
    std::string contact;
    Json category;
    bool paid;
    Json lines;
    std::string date;
    std::string error;
  };
  const auto purchase = Json::array({TradeBooks::line("Kopi", 5, 8000, "p")});
  // With both 5-2000 and 2-1000 gone, the message names the debit account, so that one is looked
  // up before the credit account. The closed period case uses 2025-03-01, the first day of the
  // period, so the start date counts as closed.
  const std::vector<Case> cases = {
      {"unknown organisation", "", "no-such-org", "", "inventory", false, purchase, "2025-03-10",
       "FOREIGN KEY constraint failed"},
      {"unknown contact", "", "", "no-such-contact", "inventory", false, purchase, "2025-03-10",
       "FOREIGN KEY constraint failed"},
      {"no account of the category", "DELETE FROM accounts WHERE code = '1-6000'", "", "", "rent_asset", false,
       purchase, "2025-03-10", "Akun debit (1-6000) tidak ditemukan"},
      {"paid without cash", "DELETE FROM accounts WHERE code = '1-1000'", "", "", "expense", true, purchase,
       "2025-03-10", "Akun Kas (1-1000) tidak ditemukan"},
      {"owed without payables", "DELETE FROM accounts WHERE code = '2-1000'", "", "", "expense", false, purchase,
       "2025-03-10", "Akun Utang Usaha tidak ditemukan"},
      {"debit account named first", "DELETE FROM accounts WHERE code IN ('5-2000', '2-1000')", "", "", nullptr, false,
       purchase, "2025-03-10", "Akun debit (5-2000) tidak ditemukan"},
      {"negative quantity", "", "", "", "inventory", false, Json::array({TradeBooks::line("Retur", -5, 8000, "p")}),
       "2025-03-10", "Kuantitas tidak valid: -5"},
      {"a date that does not read", "", "", "", "inventory", false, purchase, "", "Tanggal tidak valid: "},
      {"a date in a closed period",
       "INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) SELECT 'cp', id, "
       "'monthly', '2025-03-01', '2025-03-31', 'closed' FROM organizations",
       "", "", "inventory", false, purchase, "2025-03-01",
       "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TradeBooks b;
    const auto supplier = b.contact("S", "supplier");
    b.product("p", "Kopi", 5000, 10);
    if (!c.setup.empty()) b.exec(c.setup);
    // Taken after the setup SQL, so a deleted account or a newly closed period is part of the
    // starting state and does not count as a change made by the command.
    const auto before = b.fingerprint();
    // The input is written out in full so that a case can replace the organisation, which the
    // other tests leave to the bill helper.
    Json input = {{"organization_id", c.organization.empty() ? b.org : c.organization},
                  {"contact_id", c.contact.empty() ? supplier : c.contact},
                  {"date", c.date},
                  {"due_date", "2025-04-09"},
                  {"category", c.category},
                  {"is_paid", c.paid},
                  {"lines", c.lines}};
    auto out = b.app.call("create_bill", {{"input", input}});
    testing::expect_refusal(out, c.error);
    EXPECT_EQ(b.fingerprint(), before);
  }
}

// After BILL-0001 is deleted a single bill remains, so a number built from the row count would be
// BILL-0002 again. The next number must come from the largest one in use, giving BILL-0003.
TEST(CreateBill, NumbersFollowTheLargestBillNumber) {
  TradeBooks b;
  const auto supplier = b.contact("S", "supplier");
  const auto lines = Json::array({TradeBooks::line("Jasa", 1, 100)});
  auto first = b.bill(supplier, lines, nullptr).json();
  EXPECT_EQ(b.bill(supplier, lines, nullptr).json()["bill_number"], "BILL-0002");
  // The bill's lines are removed before the bill they refer to.
  b.exec("DELETE FROM bill_lines WHERE bill_id = '" + first["id"].get<std::string>() +
         "'; DELETE FROM bills WHERE id = '" + first["id"].get<std::string>() + "';");
  EXPECT_EQ(b.bill(supplier, lines, nullptr).json()["bill_number"], "BILL-0003");
}

// Walks one bill of 100000 through refused, partial and final payments. The order matters: each
// accepted sum lowers what is owed, and the refused attempts in between must leave no payment
// behind, or the three rows and entries checked later would not add up.
TEST(RecordBillPayment, IsTheTwinOfTheInvoicePaymentWithPayablesAgainstCash) {
  TradeBooks b;
  const auto id = b.bill(b.contact("S", "supplier"), Json::array({TradeBooks::line("Jasa", 1, 100000)}), nullptr)
                      .json()["id"]
                      .get<std::string>();
  // The amount is 150750, shown with a dot between thousands. It is measured against what is still
  // owed, which at this point is the whole bill.
  EXPECT_EQ(b.pay_bill(id, 150.75e3).text, "Jumlah bayar (Rp 150.750) melebihi sisa tagihan (Rp 100.000).");
  EXPECT_EQ(b.pay_bill(id, 0).text, "Jumlah pembayaran harus lebih dari 0");
  EXPECT_EQ(b.pay_bill(id, 60000).text, "\"partial\"");
  // Half a sen is no sum to pay; a sen left is owed, though 60000 + 39999.99
  // is 99999.98999999999 in binary arithmetic, and paying it settles.
  EXPECT_EQ(b.pay_bill(id, 39999.995).text, "Jumlah tidak valid: 39999.995 (paling banyak dua angka di belakang koma)");
  EXPECT_EQ(b.pay_bill(id, 39999.99).text, "\"partial\"");
  EXPECT_EQ(b.pay_bill(id, 0.01).text, "\"paid\"");
  EXPECT_EQ(b.pay_bill(id, 1).text, "Tagihan sudah lunas, tidak bisa dibayar ulang.");
  EXPECT_EQ(b.pay_bill("nope", 1).text, "Tagihan tidak ditemukan");

  // The text of a partial payment drops the sen, so 39999.99 reads as Rp 39999, while the journal
  // lines below keep the exact sum. The settling payment gets its own wording, without an amount.
  EXPECT_EQ(b.app.texts("SELECT description FROM journal_entries WHERE source_type = 'payment' AND source_id = '" +
                        id + "' ORDER BY entry_number"),
            (std::vector<std::string>{"Bayar sebagian BILL-0001 (Rp 60000)", "Bayar sebagian BILL-0001 (Rp 39999)",
                                      "Pelunasan BILL-0001"}));
  // Payment entries carry the bill's id as their source_id, so one lookup returns the lines of all
  // three payments in the order they were made.
  EXPECT_EQ(b.entry_lines("payment", id),
            (std::vector<std::string>{"2-1000 60000.0 0.0 Bayar utang BILL-0001", "1-1000 0.0 60000.0 Kas keluar BILL-0001",
                                      "2-1000 39999.99 0.0 Bayar utang BILL-0001",
                                      "1-1000 0.0 39999.99 Kas keluar BILL-0001",
                                      "2-1000 0.01 0.0 Bayar utang BILL-0001", "1-1000 0.0 0.01 Kas keluar BILL-0001"}));

  auto detail = b.app.ok("get_bill_detail", {{"billId", id}});
  ASSERT_EQ(detail["payments"].size(), 3u);
  EXPECT_TRUE(detail["payments"][0]["notes"].is_null());
  // Settled to the sen: nothing is shown as still owed.
  EXPECT_EQ(detail["total_paid"], 100000.0);
  EXPECT_EQ(detail["remaining"], 0.0);

  // Missing accounts are found before anything is written.
  const auto other = b.bill(b.contact("T", "supplier"), Json::array({TradeBooks::line("Jasa", 1, 100)}), nullptr)
                         .json()["id"]
                         .get<std::string>();
  // Changing the code hides the account from the lookup while its row, already used by posted
  // lines, stays in place and can be restored.
  b.exec("UPDATE accounts SET code = '2-1999' WHERE code = '2-1000'");
  auto before = b.fingerprint();
  EXPECT_EQ(b.pay_bill(other, 10).text, "Akun Utang tidak ditemukan");
  EXPECT_EQ(b.fingerprint(), before);
  b.exec("UPDATE accounts SET code = '2-1000' WHERE code = '2-1999'; UPDATE accounts SET code = '1-1999' WHERE code "
         "= '1-1000'");
  EXPECT_EQ(b.pay_bill(other, 10).text, "Akun Kas tidak ditemukan");
  // Compared with the fingerprint taken before the codes were changed round, so this check needs a
  // fingerprint that does not depend on account codes.
  EXPECT_EQ(b.fingerprint(), before);
}

// A bill created as paid has no payment rows, yet its total_paid is the full 2 x 750 = 1500. The
// total therefore cannot come from adding up payments alone; the bill's status counts too.
TEST(GetBillDetail, ABillCreatedPaidOwesNothing) {
  TradeBooks b;
  const auto supplier = b.contact("S", "supplier");
  const auto paid = b.bill(supplier, Json::array({TradeBooks::line("Jasa", 2, 750)}), "expense", true)
                        .json()["id"]
                        .get<std::string>();
  auto detail = b.app.ok("get_bill_detail", {{"billId", paid}});
  EXPECT_EQ(detail["bill"]["status"], "paid");
  EXPECT_EQ(detail["bill"]["contact_name"], "S");
  EXPECT_EQ(detail["payments"], Json::array());
  EXPECT_EQ(detail["total_paid"], 1500.0);
  EXPECT_EQ(detail["remaining"], 0.0);
  EXPECT_EQ(b.pay_bill(paid, 1).text, "Tagihan sudah lunas, tidak bisa dibayar ulang.");

  const auto owed = b.bill(supplier, Json::array({TradeBooks::line("Jasa", 1, 900)}), nullptr).json()["id"];
  auto open = b.app.ok("get_bill_detail", {{"billId", owed}});
  EXPECT_EQ(open["total_paid"], 0.0);
  EXPECT_EQ(open["remaining"], 900.0);
  EXPECT_EQ(b.app.call("get_bill_detail", {{"billId", "nope"}}).text, "Tagihan tidak ditemukan");

  // Both bills belong to the same supplier, so the name check holds whichever of them is listed
  // first.
  auto list = b.app.ok("list_bills", {{"organizationId", b.org}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["contact_name"], "S");
}

// The bill with the latest date wins, and among bills of one date the one created last. The bills
// use category "expense", which leaves the product's average cost at 4000, so the fallback value
// stays the same throughout.
TEST(GetLastPurchasePrice, ProposesTheNewestBillsPriceElseTheAverageCost) {
  TradeBooks b;
  const auto supplier = b.contact("S", "supplier");
  b.product("p", "Kopi", 4000, 0);
  auto price = [&] { return b.app.ok("get_last_purchase_price", {{"productId", "p"}}).get<double>(); };

  EXPECT_EQ(price(), 4000);  // never bought
  // An unknown product gives 0 and no error.
  EXPECT_EQ(b.app.ok("get_last_purchase_price", {{"productId", "nope"}}).get<double>(), 0);

  ASSERT_TRUE(b.bill(supplier, Json::array({TradeBooks::line("Kopi", 1, 5000, "p")}), "expense", false, "2025-03-01").ok);
  EXPECT_EQ(price(), 5000);  // any category counts
  // An older bill created later does not win; a newer date does.
  ASSERT_TRUE(b.bill(supplier, Json::array({TradeBooks::line("Kopi", 1, 3000, "p")}), "expense", false, "2025-02-01").ok);
  EXPECT_EQ(price(), 5000);
  // Moves the clock so that the next bill is created later than the earlier one dated 2025-03-01;
  // with equal dates, creation has to decide between them.
  b.app.set_now(parse_utc("2025-03-15T09:00:00"));
  ASSERT_TRUE(b.bill(supplier, Json::array({TradeBooks::line("Kopi", 1, 6000, "p")}), "expense", false, "2025-03-01").ok);
  EXPECT_EQ(price(), 6000);  // the same date: the bill created later
  // A price of 0 on the newest bill leads straight to the average cost, not back to the older
  // price of 6000. The freight line has no product, so its 500 must not be taken as the price
  // either.
  ASSERT_TRUE(b.bill(supplier, Json::array({TradeBooks::line("Kopi", 1, 0, "p"), TradeBooks::line("Ongkir", 1, 500)}),
                     "expense", false, "2025-03-02")
                  .ok);
  EXPECT_EQ(price(), 4000);  // the newest is priced 0: the average cost
}

}  // namespace
}  // namespace bukira
