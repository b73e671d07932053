/*
 * Exercises invoices from creation through payment to the detail view, using commands called on a
 * fresh set of books for each test or case. Creating an invoice posts a journal entry and lowers
 * stock, payments post further entries and move the status, and the checks compare the replies
 * with the stored rows. Refusal cases run their setup, take a fingerprint of the books, make the
 * call and expect the same fingerprint, so setup must come before the fingerprint.
 */
#include "commands/sales/invoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/trade_books.h"

namespace bukira {
namespace {

using command::Json;
using testing::TradeBooks;

TEST(CreateInvoice, PostsReceivablesRevenueAndOneCostOfGoodsPairAndLowersStock) {
  TradeBooks b;
  const auto customer = b.contact("Bu Sari");
  // The last two arguments are the average cost and the stock on hand, which the cost posting and
  // the stock checks below start from.
  b.product("p-rice", "Beras 5 kg", 1000, 10);
  b.product("p-oil", "Minyak 1 L", 2500, 1);
  b.product("p-free", "", 0, 4);  // no cost, no name

  // One line of each kind: two products with a cost, a charge without a product, a product with
  // neither price nor cost, and a product id that does not exist. The total is 3,000 + 3,000 + 500
  // + 0 + 100 = 6,600.
  auto out = b.invoice(customer, Json::array({TradeBooks::line("Beras", 2, 1500, "p-rice"),
                                              TradeBooks::line("Minyak", 1, 3000, "p-oil"),
                                              TradeBooks::line("Ongkos kirim", 1, 500),
                                              TradeBooks::line("Bonus", 3, 0, "p-free"),
                                              TradeBooks::line("Hilang", 1, 100, "no-such-product")}));
  ASSERT_TRUE(out.ok) << out.text;
  const auto invoice = out.json();

  std::vector<std::string> keys;
  // Collected in the order of the reply, so the comparison fixes the order of the keys too.
  for (const auto& [key, value] : invoice.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "organization_id", "invoice_number", "contact_id", "contact_name",
                                            "date", "due_date", "status", "total_amount", "notes", "lines",
                                            "created_at", "journal_entry_id", "overpaid_amount"}));
  keys.clear();
  for (const auto& [key, value] : invoice["lines"][0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "product_id", "product_name", "description", "quantity",
                                            "unit_price", "amount"}));

  EXPECT_EQ(invoice["invoice_number"], "INV-0001");
  EXPECT_EQ(invoice["status"], "unpaid");
  // The reply to a create leaves the contact's name null although the contact has one; the list
  // and the detail fill it in.
  EXPECT_TRUE(invoice["contact_name"].is_null());
  EXPECT_TRUE(invoice["notes"].is_null());
  EXPECT_EQ(invoice["total_amount"], 6600.0);
  EXPECT_EQ(invoice["created_at"], "2025-03-15T08:00:00+00:00");
  ASSERT_EQ(invoice["lines"].size(), 5u);
  // The name comes from the product record: the line itself was described as just "Beras".
  EXPECT_EQ(invoice["lines"][0]["product_name"], "Beras 5 kg");
  EXPECT_EQ(invoice["lines"][0]["amount"], 3000.0);
  EXPECT_TRUE(invoice["lines"][2]["product_id"].is_null());
  // A product whose name is empty and a product that does not exist both give a null name. The
  // unknown id is still kept on its line and does not refuse the invoice, whereas an unknown
  // contact does.
  EXPECT_TRUE(invoice["lines"][3]["product_name"].is_null());
  EXPECT_TRUE(invoice["lines"][4]["product_name"].is_null());
  EXPECT_EQ(invoice["lines"][4]["product_id"], "no-such-product");

  const auto id = invoice["id"].get<std::string>();
  // The reply names the one entry the invoice posted.
  EXPECT_EQ(b.app.texts("SELECT id FROM journal_entries"), std::vector<std::string>{invoice["journal_entry_id"]});
  EXPECT_EQ(invoice["overpaid_amount"], 0.0);
  // Each text reads account code, debit, credit and description. Cost of goods is 2 x 1,000 + 1 x
  // 2,500 = 4,500, summed over all lines into a single pair; the charge, the costless product and
  // the unknown product add nothing to it.
  EXPECT_EQ(b.entry_lines("invoice", id),
            (std::vector<std::string>{"1-3000 6600.0 0.0 Piutang INV-0001", "4-1000 0.0 6600.0 Pendapatan INV-0001",
                                      "5-2000 4500.0 0.0 HPP INV-0001",
                                      "1-4000 0.0 4500.0 Keluar persediaan INV-0001"}));
  // The entry takes the invoice's date, 2025-03-10, and not the day it was recorded, 2025-03-15,
  // while both rows share one creation time.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries je JOIN invoices i ON i.journal_entry_id = je.id "
                        "WHERE i.id = '" + id + "' AND je.description = 'Faktur INV-0001' AND je.date = '2025-03-10' "
                        "AND je.entry_number = 1 AND i.created_at = je.created_at"),
            1);
  // Stock falls by the quantity sold whatever the line earns: the costless product drops from 4 to
  // 1 although it was given away.
  EXPECT_EQ(b.stock("p-rice"), 8);
  EXPECT_EQ(b.stock("p-oil"), 0);
  EXPECT_EQ(b.stock("p-free"), 1);
  EXPECT_EQ(b.average_cost("p-rice"), 1000);  // a sale never moves the average
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM invoice_lines WHERE invoice_id = '" + id + "'"), 5);

  EXPECT_EQ(b.app.texts("SELECT action || ' ' || entity_id || ' ' || description FROM audit_log WHERE entity_type "
                        "= 'invoice'"),
            std::vector<std::string>{"create " + id + " Faktur INV-0001"});
}

TEST(CreateInvoice, PostsCostOfGoodsFromASen) {
  struct Case {
    const char* name;
    double average_cost;
    double quantity;
    // Two lines are the receivable and the revenue; four means that the cost-of-goods pair was
    // posted as well.
    size_t journal_lines;
  };
  // The five in stock are worth their cost to the sen: nothing, 1 sen, then 2.
  for (const auto& c : std::vector<Case>{{"less than half a sen", 0.0008, 5, 2},
                                         {"a sen", 0.002, 5, 4},
                                         {"just above", 0.004, 5, 4},
                                         {"no cost", 0, 3, 2},
                                         {"no quantity", 1000, 0, 2}}) {
    // Worked through with 5 sold: 0.0008 gives 0.004, which rounds to no sen; 0.002 gives 0.01,
    // one sen; 0.004 gives 0.02, two sen. Only an amount that survives the rounding gets a pair,
    // so no entry carries a pair of zeros.
    SCOPED_TRACE(c.name);
    TradeBooks b;
    b.product("p", "Barang", c.average_cost, 5);
    // The second line gives the invoice a value in the case where the quantity is 0, since an
    // invoice without value is refused.
    auto out = b.invoice(b.contact("A"), Json::array({TradeBooks::line("Barang", c.quantity, 10, "p"),
                                                      TradeBooks::line("Ongkos", 1, 100)}));
    ASSERT_TRUE(out.ok) << out.text;
    EXPECT_EQ(b.entry_lines("invoice", out.json()["id"]).size(), c.journal_lines);
    EXPECT_EQ(b.stock("p"), 5 - c.quantity);
  }
}

// Regression: an invoice without lines posted an entry of zeros and stayed
// open, reminded as overdue, for ever.
TEST(CreateInvoice, WithoutLinesIsRefusedNotPostedAsAZeroEntry) {
  TradeBooks b;
  const auto customer = b.contact("A");
  auto out = b.invoice(customer, Json::array());
  // The refusal must also leave nothing behind, so both tables are counted after it.
  EXPECT_EQ(out.text, "Faktur harus memiliki nilai");
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM invoices"), 0);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries"), 0);
  // The next invoice takes the first number.
  EXPECT_EQ(b.invoice(customer, Json::array({TradeBooks::line("Jasa", 1, 100)})).json()["invoice_number"], "INV-0001");
}

TEST(CreateInvoice, NumbersFollowTheLargestNumberSoADeletedInvoiceFreesNoNumberTwice) {
  TradeBooks b;
  const auto customer = b.contact("A");
  const auto lines = Json::array({TradeBooks::line("Jasa", 1, 100)});
  auto first = b.invoice(customer, lines).json();
  auto second = b.invoice(customer, lines).json();
  EXPECT_EQ(second["invoice_number"], "INV-0002");
  // A synchronised delete removes the first invoice; a count would now give INV-0002 again.
  b.exec("DELETE FROM invoice_lines WHERE invoice_id = '" + first["id"].get<std::string>() +
         "'; DELETE FROM invoices WHERE id = '" + first["id"].get<std::string>() + "';");
  // One invoice is left and it holds number 2, so the next is 2 + 1 = 3.
  auto third = b.invoice(customer, lines);
  ASSERT_TRUE(third.ok) << third.text;
  EXPECT_EQ(third.json()["invoice_number"], "INV-0003");

  // Four digits are the least width and not a limit: 9999 + 1 is written with five.
  b.exec("UPDATE invoices SET invoice_number = 'INV-9999' WHERE id = '" + second["id"].get<std::string>() + "'");
  EXPECT_EQ(b.invoice(customer, lines).json()["invoice_number"], "INV-10000");
}

TEST(CreateInvoice, RefusalsLeaveEverythingAsItWas) {
  struct Case {
    const char* name;
    std::string setup;  // statements run first
    std::string organization;
    std::string contact;  // empty: a real customer
    Json lines;
    std::string date;
    std::string error;  // exact text, or a part of the engine's message after "~"
  };
  // Selling 2 of a product that costs 1,000 makes a cost posting of 2,000 necessary. Without it,
  // the cases that remove the cost-of-goods or inventory account would have nothing to fail on.
  const auto sale = Json::array({TradeBooks::line("Barang", 2, 5000, "p")});
  // Each case breaks one thing and leaves the rest valid. The closed period ends on 2025-02-28 and
  // the invoice bears that very date, so the last day counts as closed. 2025-02-30 has the right
  // form but is no day of the calendar.
  const std::vector<Case> cases = {
      {"unknown organisation", "", "no-such-org", "", sale, "2025-03-10", "FOREIGN KEY constraint failed"},
      {"unknown contact", "", "", "no-such-contact", sale, "2025-03-10", "FOREIGN KEY constraint failed"},
      {"no receivables account", "DELETE FROM accounts WHERE code = '1-3000'", "", "", sale, "2025-03-10",
       "Akun Piutang Usaha (1-3000) tidak ditemukan"},
      {"no revenue account", "DELETE FROM accounts WHERE code = '4-1000'", "", "", sale, "2025-03-10",
       "Akun Pendapatan Usaha (4-1000) tidak ditemukan"},
      {"no cost-of-goods account", "DELETE FROM accounts WHERE code = '5-2000'", "", "", sale, "2025-03-10",
       "Akun HPP (5-2000) tidak ditemukan"},
      {"no inventory account", "DELETE FROM accounts WHERE code = '1-4000'", "", "", sale, "2025-03-10",
       "Akun Persediaan (1-4000) tidak ditemukan"},
      {"negative quantity", "", "", "", Json::array({TradeBooks::line("Retur", -1, 100)}), "2025-03-10",
       "Kuantitas tidak valid: -1"},
      {"a date that does not read", "", "", "", sale, "2025-02-30", "Tanggal tidak valid: 2025-02-30"},
      {"a date in a closed period",
       "INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) SELECT 'cp', id, "
       "'monthly', '2025-02-01', '2025-02-28', 'closed' FROM organizations",
       "", "", sale, "2025-02-28", "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for every case, because a setup may delete an account or close a period that the
    // next case needs as it was.
    TradeBooks b;
    const auto customer = b.contact("A");
    b.product("p", "Barang", 1000, 5);
    if (!c.setup.empty()) b.exec(c.setup);
    // Taken after the setup, so that the setup's own changes do not count as a difference.
    const auto before = b.fingerprint();
    auto out = b.app.call("create_invoice", {{"input",
                                              {{"organization_id", c.organization.empty() ? b.org : c.organization},
                                               {"contact_id", c.contact.empty() ? customer : c.contact},
                                               {"date", c.date},
                                               {"due_date", "2025-04-09"},
                                               {"lines", c.lines}}}});
    testing::expect_refusal(out, c.error);
    EXPECT_EQ(b.fingerprint(), before);
  }
}

TEST(CreateInvoice, ReadsItsInputAsAnObjectOrAnArrayAndRefusesOtherShapes) {
  TradeBooks b;
  const auto customer = b.contact("A");
  // Positional form: organisation, contact, date, due date, notes and lines, with each line as
  // product id, description, quantity and unit price. 2 x 50 gives the total of 100, which shows
  // that quantity and price were read from their places.
  auto as_array = b.app.call(
      "create_invoice",
      {{"input", Json::array({b.org, customer, "2025-03-10", "2025-04-09", "Catatan",
                              Json::array({Json::array({nullptr, "Jasa", 2, 50})})})}});
  ASSERT_TRUE(as_array.ok) << as_array.text;
  EXPECT_EQ(as_array.json()["notes"], "Catatan");
  EXPECT_EQ(as_array.json()["total_amount"], 100.0);

  struct Case {
    const char* name;
    Json input;
    const char* part;
  };
  // These fail while the input is being read, so the error names the expected structure, type or
  // field. In the last case the due date "x" is not what gets reported: the missing key is.
  const std::vector<Case> cases = {
      {"five values", Json::array({b.org, customer, "2025-03-10", "2025-04-09", nullptr}),
       "struct CreateInvoiceInput with 6 elements"},
      {"a line of three values",
       Json::array({b.org, customer, "2025-03-10", "2025-04-09", nullptr, Json::array({Json::array({nullptr, "x", 1})})}),
       "struct CreateInvoiceLineInput with 4 elements"},
      {"a quantity as text",
       {{"organization_id", b.org}, {"contact_id", customer}, {"date", "2025-03-10"}, {"due_date", "2025-04-09"},
        {"lines", Json::array({{{"description", "x"}, {"quantity", "2"}, {"unit_price", 1}}})}},
       "invalid type"},
      {"no lines key", {{"organization_id", b.org}, {"contact_id", customer}, {"date", "2025-03-10"}, {"due_date", "x"}},
       "missing field `lines`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = b.app.call("create_invoice", {{"input", c.input}});
    ASSERT_FALSE(out.ok);
    // The prefix is common to every shape error and names the argument and the command; only the
    // part after it differs from case to case.
    EXPECT_TRUE(out.text.starts_with("invalid args `input` for command `create_invoice`: ")) << out.text;
    EXPECT_NE(out.text.find(c.part), std::string::npos) << out.text;
  }
}

TEST(ListInvoices, ListsTheOrganisationsInvoicesNewestCreatedFirstWithoutLines) {
  TradeBooks b;
  const auto customer = b.contact("Bu Sari");
  const auto lines = Json::array({TradeBooks::line("Jasa", 1, 100)});
  b.invoice(customer, lines, "2025-03-20");
  // The second invoice is created a day later but dated two months earlier, so creation order and
  // document order disagree and the list has to show which one it follows.
  b.app.set_now(parse_utc("2025-03-16T08:00:00"));
  b.invoice(customer, lines, "2025-01-05");
  // This organisation has a contact but no invoices, so its list must be an empty array and not
  // the first organisation's invoices.
  const auto other = b.app.create_org("Toko Lain");
  const auto other_customer = b.app.ok("create_contact", {{"input",
                                                          {{"organization_id", other},
                                                           {"name", "Pak Lain"},
                                                           {"contact_type", "customer"}}}})["id"];

  auto list = b.app.ok("list_invoices", {{"organizationId", b.org}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["invoice_number"], "INV-0002");
  EXPECT_EQ(list[0]["date"], "2025-01-05");
  EXPECT_EQ(list[0]["contact_name"], "Bu Sari");
  // Each invoice has a stored line, yet the list gives an empty array in its place: line details
  // are not part of the list.
  EXPECT_EQ(list[0]["lines"], Json::array());
  EXPECT_EQ(list[1]["invoice_number"], "INV-0001");
  EXPECT_EQ(b.app.ok("list_invoices", {{"organizationId", other}}), Json::array());
  (void)other_customer;
}

TEST(RecordInvoicePayment, MovesThroughPartialToPaidAndPostsCashAgainstReceivables) {
  TradeBooks b;
  const auto id =
      b.invoice(b.contact("A"), Json::array({TradeBooks::line("Jasa", 1, 1000000)})).json()["id"].get<std::string>();

  // The first payment recorded bears the later date, 5 March, and the second 1 March. The checks
  // below use this to tell recording order from date order.
  auto first = b.pay_invoice(id, 400000, "2025-03-05");
  ASSERT_TRUE(first.ok) << first.text;
  EXPECT_EQ(first.json(), "partial");
  auto second = b.pay_invoice(id, 600000, "2025-03-01");
  ASSERT_TRUE(second.ok) << second.text;
  EXPECT_EQ(second.json(), "paid");
  // Once the invoice is paid, even an amount of 1 is refused for its status.
  EXPECT_EQ(b.pay_invoice(id, 1).text, "Faktur sudah lunas, tidak bisa dibayar ulang.");

  // Entry numbers follow the order of recording and not the dates: the invoice took number 1, so
  // the payments get 2 and 3. A part payment names its amount in the description, and the one that
  // settles the invoice does not.
  EXPECT_EQ(b.app.texts("SELECT description || ' #' || entry_number || ' ' || date FROM journal_entries WHERE "
                        "source_type = 'payment' AND source_id = '" + id + "' ORDER BY entry_number"),
            (std::vector<std::string>{"Terima sebagian INV-0001 (Rp 400000) #2 2025-03-05",
                                      "Pelunasan INV-0001 #3 2025-03-01"}));
  // Both payments post under the invoice's id, so one query returns the lines of both entries.
  // Each debits cash and credits receivables by the same amount.
  EXPECT_EQ(b.entry_lines("payment", id),
            (std::vector<std::string>{"1-1000 400000.0 0.0 Kas masuk INV-0001",
                                      "1-3000 0.0 400000.0 Pelunasan piutang INV-0001",
                                      "1-1000 600000.0 0.0 Kas masuk INV-0001",
                                      "1-3000 0.0 600000.0 Pelunasan piutang INV-0001"}));
  // The join drops a payment that has no journal entry, so a count of 2 proves that both are
  // linked, and to entries of the same organisation.
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM invoice_payments p JOIN journal_entries je ON je.id = "
                        "p.journal_entry_id WHERE p.invoice_id = '" + id + "' AND p.notes IS NULL AND "
                        "p.organization_id = je.organization_id"),
            2);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM audit_log WHERE entity_type = 'invoice'"), 1);  // payments write none

  auto detail = b.app.ok("get_invoice_detail", {{"invoiceId", id}});
  EXPECT_EQ(detail["invoice"]["status"], "paid");
  EXPECT_EQ(detail["invoice"]["contact_name"], "A");
  // Sorted by payment date, the payment recorded second comes first, which leaves the 400,000 at
  // index 1.
  ASSERT_EQ(detail["payments"].size(), 2u);
  EXPECT_EQ(detail["payments"][0]["date"], "2025-03-01");  // oldest payment date first
  EXPECT_EQ(detail["payments"][1]["amount"], 400000.0);
  EXPECT_EQ(detail["total_paid"], 1000000.0);
  EXPECT_EQ(detail["remaining"], 0.0);
}

TEST(RecordInvoicePayment, RefusalsAndLateFailuresLeaveStatusEntriesAndPaymentsAsTheyWere) {
  struct Case {
    const char* name;
    std::string setup;
    std::string invoice;  // empty: the invoice made below
    double amount;
    std::string date;
    std::string error;  // exact, or "~" and a part of the engine's message
  };
  // 400,000 of 1,000,000 is already paid, so 600,000 remains and 600,000.02 is too much. By then
  // cash and receivables both carry posted lines, so those setups change an account's code, which
  // is enough to hide it from the lookup by code. The view in the summing case raises its error
  // only when an amount is read, so the failure comes from inside the payment command.
  const std::vector<Case> cases = {
      {"unknown invoice", "", "no-such-invoice", 10, "2025-03-20", "Faktur tidak ditemukan"},
      {"more than remains", "", "", 600000.02, "2025-03-20",
       "Jumlah bayar (Rp 600.000,02) melebihi sisa tagihan (Rp 600.000)."},
      {"no cash account", "UPDATE accounts SET code = '1-1999' WHERE code = '1-1000'", "", 10, "2025-03-20",
       "Akun Kas tidak ditemukan"},
      {"no receivables account", "UPDATE accounts SET code = '1-3999' WHERE code = '1-3000'", "", 10, "2025-03-20",
       "Akun Piutang tidak ditemukan"},
      {"a negative amount", "", "", -5, "2025-03-20", "Jumlah pembayaran harus lebih dari 0"},
      {"a zero amount", "", "", 0, "2025-03-20", "Jumlah pembayaran harus lebih dari 0"},
      {"earlier payments that cannot be summed",
       "ALTER TABLE invoice_payments RENAME TO invoice_payment_rows; CREATE VIEW invoice_payments AS SELECT id, "
       "invoice_id, journal_entry_id, json_extract('{', '$') AS amount FROM invoice_payment_rows",
       "", 10, "2025-03-20", "~malformed JSON"},
      {"a date that does not read", "", "", 10, "20-03-2025", "Tanggal tidak valid: 20-03-2025"},
      {"a date in a closed period",
       "INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) SELECT 'cp', id, "
       "'monthly', '2025-03-01', '2025-03-31', 'closed' FROM organizations",
       "", 10, "2025-03-20", "Periode untuk tanggal ini sudah ditutup. Buka periode terlebih dahulu."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TradeBooks b;
    const auto id =
        b.invoice(b.contact("A"), Json::array({TradeBooks::line("Jasa", 1, 1000000)})).json()["id"].get<std::string>();
    // The first payment has to succeed before the setup runs, since several setups would make it
    // fail too: closing March, for one, or hiding the cash account.
    ASSERT_TRUE(b.pay_invoice(id, 400000).ok);
    if (!c.setup.empty()) b.exec(c.setup);
    const auto before = b.fingerprint();
    // An empty id in the case stands for the invoice made above; only the first case names
    // another.
    auto out = b.pay_invoice(c.invoice.empty() ? id : c.invoice, c.amount, c.date);
    testing::expect_refusal(out, c.error);
    EXPECT_EQ(b.fingerprint(), before);
  }
}

// What the detail shows paid is what the payments add up to, and what
// remains is what they leave, to the sen, whatever status is stored.
TEST(GetInvoiceDetail, ShowsWhatItsPaymentsAddUpToAndWhatTheyLeave) {
  TradeBooks b;
  const auto customer = b.contact("A");
  const auto id = b.invoice(customer, Json::array({TradeBooks::line("Jasa", 1, 500000)})).json()["id"].get<std::string>();

  // With no payments the detail still gives an empty array and a zero sum, so a reader need not
  // handle null. The invoice inside it carries no lines, although one is stored.
  auto fresh = b.app.ok("get_invoice_detail", {{"invoiceId", id}});
  EXPECT_EQ(fresh["payments"], Json::array());
  EXPECT_EQ(fresh["total_paid"], 0.0);
  EXPECT_EQ(fresh["remaining"], 500000.0);
  EXPECT_EQ(fresh["invoice"]["lines"], Json::array());

  ASSERT_TRUE(b.pay_invoice(id, 100000).ok);
  // A book kept by an earlier version may hold it paid short of its total.
  b.exec("UPDATE invoices SET status = 'paid' WHERE id = '" + id + "'");
  // The stored status says paid, but the amounts are worked out from the payments: 500,000 -
  // 100,000 = 400,000 remains. Taking them from the status would give 0.
  auto paid = b.app.ok("get_invoice_detail", {{"invoiceId", id}});
  EXPECT_EQ(paid["payments"].size(), 1u);
  EXPECT_EQ(paid["total_paid"], 100000.0);
  EXPECT_EQ(paid["remaining"], 400000.0);

  EXPECT_EQ(b.app.call("get_invoice_detail", {{"invoiceId", "nope"}}).text, "Faktur tidak ditemukan");
}

}  // namespace
}  // namespace bukira
