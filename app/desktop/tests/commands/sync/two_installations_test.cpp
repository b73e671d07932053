// Two installations of one organisation that both write between two cycles:
// each applies what the cloud hands it, and both end with the same documents,
// numbers, payments and trial balance.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/chart.h"
#include "reply/json.h"
#include "support/installations.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::Cloud;
using testing::id_of;
using testing::Installation;
using testing::Peers;
using testing::TestApp;

TEST(TwoInstallations, TheDefaultChartAndTheAccountsAddedOnFirstNeedShareTheirIds) {
  Installation one{"2025-03-15T08:00:00"};
  Installation two{"2025-03-16T08:00:00"};
  EXPECT_EQ(one.app.texts("SELECT code || ' ' || id FROM accounts ORDER BY code"),
            two.app.texts("SELECT code || ' ' || id FROM accounts ORDER BY code"));
  EXPECT_EQ(one.account("1-1000"), db::account_id_for("org-shared", "1-1000"));
  auto count = [](Installation& side) {
    Json product = side.app.ok("create_product", {{"input",
                                                   {{"organization_id", side.org},
                                                    {"name", "Kopi"},
                                                    {"unit", "pcs"},
                                                    {"initial_quantity", 10},
                                                    {"initial_cost", 5000}}}});
    side.app.ok("stock_opname",
                {{"input",
                  {{"organization_id", side.org},
                   {"items", Json::array({{{"product_id", id_of(product)}, {"physical_count", 7}}})}}}});
  };
  count(one);
  count(two);
  EXPECT_FALSE(one.account("5-4000").empty());
  EXPECT_EQ(one.account("5-4000"), two.account("5-4000"));
}

// Each side numbers a new entry, invoice and bill from its own book, so both
// take the same numbers. The record the cloud took first keeps its number;
// the other moves to the next on the side that made it, and both end with
// every record under one number each, its entry naming it: the same ids,
// numbers, descriptions, totals and trial balance.
TEST(TwoInstallations, RecordsUnderNumbersTheOtherSideTookAllArriveUnderOneNumberEach) {
  Peers p;
  const std::string customer_here = p.here.app.texts("SELECT id FROM contacts").at(0);
  const std::string supplier_there = p.there.contact("CV Pemasok", "supplier");
  const std::string inv_here = id_of(p.here.document("invoice", customer_here, 30000));
  const std::string inv_there = id_of(p.there.document("invoice", customer_here, 45000));
  const std::string bill_here = id_of(p.here.document("bill", customer_here, 7000));
  const std::string bill_there = id_of(p.there.document("bill", supplier_there, 8000));
  p.here.entry("Setoran modal", "1-1000", "3-1000", 100000);
  p.there.entry("Beli ATK", "5-1003", "1-1000", 12500);
  EXPECT_EQ(p.here.app.texts("SELECT invoice_number FROM invoices"),
            p.there.app.texts("SELECT invoice_number FROM invoices"));

  p.two_cycles();

  for (Installation* side : {&p.here, &p.there}) {
    SCOPED_TRACE(side == &p.here ? "here" : "there");
    EXPECT_EQ(side->rows("SELECT id || '|' || invoice_number FROM invoices"),
              (std::map<std::string, std::string>{{inv_here, "INV-0001"}, {inv_there, "INV-0002"}}));
    EXPECT_EQ(side->rows("SELECT id || '|' || bill_number FROM bills"),
              (std::map<std::string, std::string>{{bill_here, "BILL-0001"}, {bill_there, "BILL-0002"}}));
  }
  const char* entries =
      "SELECT id || '|' || entry_number || ' ' || description || ' ' || source_type || ' ' || COALESCE(source_id, "
      "'') || (SELECT ' ' || SUM(debit_amount) || ' ' || GROUP_CONCAT(COALESCE(description, '-'), ',') FROM "
      "journal_lines WHERE journal_entry_id = e.id) FROM journal_entries e";
  EXPECT_EQ(p.here.rows(entries), p.there.rows(entries));
  EXPECT_EQ(p.there.app.texts("SELECT e.description FROM journal_entries e JOIN invoices i ON i.journal_entry_id = "
                              "e.id ORDER BY i.invoice_number"),
            (std::vector<std::string>{"Faktur INV-0001", "Faktur INV-0002"}));
  EXPECT_EQ(p.here.app.count("SELECT COUNT(*) FROM journal_entries"), 6);
  EXPECT_EQ(p.here.app.count("SELECT COUNT(DISTINCT entry_number) FROM journal_entries"), 6);
  EXPECT_EQ(p.there.app.count("SELECT COUNT(DISTINCT entry_number) FROM journal_entries"), 6);
  EXPECT_EQ(p.here.trial_balance(), p.there.trial_balance());
  // Each document still names its own entry, whatever number either got.
  EXPECT_EQ(p.there.app.texts("SELECT COUNT(*) FROM invoices i JOIN journal_entries e ON e.id = i.journal_entry_id "
                              "AND e.source_id = i.id"),
            std::vector<std::string>{"2"});
}

// Each side adds an account under the same code: the two are one account, and
// the entries that name either id land on it on both sides. A line of an
// older book that names an account the other side holds under another id is
// found by its code; one naming an account added on first need that the other
// side lacks adds it there under the same id.
TEST(TwoInstallations, AnAccountUnderOneCodeAndTwoIdsIsOneAccount) {
  Peers p;
  auto add_account = [](Installation& side) {
    return id_of(side.app.ok(
        "create_account",
        {{"input",
          {{"organization_id", side.org}, {"code", "5-1006"}, {"name", "Beban Iklan"}, {"account_type", "expense"}}}}));
  };
  const std::string ads_here = add_account(p.here);
  const std::string ads_there = add_account(p.there);
  ASSERT_NE(ads_here, ads_there);
  p.here.entry("Iklan koran", "5-1006", "1-1000", 20000);
  p.there.entry("Iklan radio", "5-1006", "1-1000", 35000);
  // A book made before accounts had shared ids: this side's 5-4000 is its own.
  p.here.app.ok("create_account", {{"input",
                                    {{"organization_id", p.here.org},
                                     {"code", "5-4000"},
                                     {"name", "Selisih Persediaan"},
                                     {"account_type", "expense"}}}});
  p.here.entry("Selisih lama", "5-4000", "1-4000", 1500);
  p.there.app.ok("create_account", {{"input",
                                     {{"organization_id", p.there.org},
                                      {"code", "5-3000"},
                                      {"name", "Beban Penyusutan"},
                                      {"account_type", "expense"}}}});
  p.there.entry("Penyusutan lama", "5-3000", "1-7000", 2500);

  // Only the entries travel first: their lines carry the codes.
  auto entries_of = [](Installation& side) {
    Json out = Json::array();
    for (const auto& r : side.everything()) {
      if (r["entity_type"] == "journal_entry") out.push_back(r);
    }
    return out;
  };
  const Json from_here = entries_of(p.here);
  const Json from_there = entries_of(p.there);
  EXPECT_EQ(p.there.apply(from_here)["errors"], Json::array());
  EXPECT_EQ(p.here.apply(from_there)["errors"], Json::array());
  p.two_cycles();

  for (Installation* side : {&p.here, &p.there}) {
    SCOPED_TRACE(side == &p.here ? "here" : "there");
    EXPECT_EQ(side->app.count("SELECT COUNT(*) FROM accounts WHERE code IN ('5-1006', '5-4000', '5-3000')"), 3);
    EXPECT_EQ(side->app.texts("SELECT a.code || ' ' || SUM(l.debit_amount) FROM journal_lines l JOIN accounts a ON "
                              "a.id = l.account_id WHERE a.code IN ('5-1006', '5-4000', '5-3000') GROUP BY a.code "
                              "ORDER BY a.code"),
              (std::vector<std::string>{"5-1006 55000.0", "5-3000 2500.0", "5-4000 1500.0"}));
  }
  EXPECT_EQ(p.here.trial_balance(), p.there.trial_balance());
  EXPECT_EQ(p.there.account("5-4000"), p.here.account("5-4000")) << "added there under the id it has here";
}

// A payment taken on each side for one invoice (and one bill): both stay, once
// each, on both sides; the document is settled and nothing is owed twice.
TEST(TwoInstallations, PaymentsTakenOnBothInstallationsAllStayOnce) {
  for (const std::string kind : {"invoice", "bill"}) {
    SCOPED_TRACE(kind);
    Peers p;
    const std::string contact = p.here.app.texts("SELECT id FROM contacts").at(0);
    const std::string id = id_of(p.here.document(kind, contact, 30000));
    p.two_cycles();
    p.here.pay(kind, id, 10000, "2025-03-20");
    p.there.pay(kind, id, 20000, "2025-03-21");
    // As the queue carries a payment: its entry, then its document as it then stands.
    auto queued = [&](Installation& side) {
      const std::string entry = side.app.texts("SELECT id FROM journal_entries WHERE source_type = 'payment'").at(0);
      return Json::array({side.app.ok("get_journal_sync_payload", {{"journalEntryId", entry}}),
                          side.app.ok("get_" + kind + "_sync_payload", {{kind + "Id", id}})});
    };
    const Json from_here = queued(p.here);
    const Json from_there = queued(p.there);
    for (int twice = 0; twice < 2; ++twice) {
      EXPECT_EQ(p.there.apply(from_here)["errors"], Json::array());
      EXPECT_EQ(p.here.apply(from_there)["errors"], Json::array());
    }
    for (Installation* side : {&p.here, &p.there}) {
      const Json detail = side->detail(kind, id);
      EXPECT_EQ(detail[kind]["status"], "paid");
      EXPECT_EQ(detail["payments"].size(), 2u);
      EXPECT_EQ(detail["total_paid"], 30000);
      EXPECT_EQ(detail["remaining"], 0);
    }
    EXPECT_EQ(p.here.detail(kind, id)["payments"], p.there.detail(kind, id)["payments"]);
    EXPECT_EQ(p.here.trial_balance(), p.there.trial_balance());
    p.two_cycles();
    EXPECT_EQ(p.there.detail(kind, id)["payments"].size(), 2u);
  }
}

// Both sides void one entry between two cycles: each posts the reversal
// whose id follows from the entry's, so both end with one reversal, the
// entry voided once, and the same trial balance.
TEST(TwoInstallations, AnEntryVoidedOnBothSidesIsReversedOnce) {
  Peers p;
  const std::string entry = id_of(p.here.entry("Sewa gudang", "5-1001", "1-1000", 250000));
  p.two_cycles();
  for (Installation* side : {&p.here, &p.there}) {
    side->app.ok("delete_journal_entry", {{"journalEntryId", entry}});
  }
  p.two_cycles();
  for (Installation* side : {&p.here, &p.there}) {
    SCOPED_TRACE(side == &p.here ? "here" : "there");
    EXPECT_EQ(side->app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal' AND source_id = '" +
                              entry + "'"),
              1);
    EXPECT_EQ(side->app.count("SELECT COUNT(*) FROM journal_lines l JOIN journal_entries e ON e.id = "
                              "l.journal_entry_id WHERE e.source_type = 'reversal'"),
              2);
  }
  EXPECT_EQ(p.here.trial_balance(), p.there.trial_balance());
  // The rent and the cash it took are back to nothing: the entry counts once, its reversal once.
  const Json trial = p.here.trial_balance();
  for (const auto& line : trial["lines"]) {
    if (line["account_code"] == "5-1001" || line["account_code"] == "1-1000") {
      EXPECT_EQ(line["debit_balance"], 0.0) << line["account_code"];
      EXPECT_EQ(line["credit_balance"], 0.0) << line["account_code"];
    }
  }
}

// Both sides settle one invoice and one bill between two cycles: each then
// holds both payments, and every reader shows what they put beyond the
// total: the listed document, its detail (with nothing remaining), the
// contact's balance (a credit) and a notification naming it.
TEST(TwoInstallations, ADocumentSettledOnBothSidesShowsItsExcessEverywhere) {
  Peers p;
  const std::string customer = p.here.app.texts("SELECT id FROM contacts").at(0);
  const std::string supplier = p.here.contact("CV Pemasok", "supplier");
  const std::string invoice = id_of(p.here.document("invoice", customer, 30000));
  const std::string bill = id_of(p.here.document("bill", supplier, 40000));
  p.two_cycles();
  for (Installation* side : {&p.here, &p.there}) {
    side->pay("invoice", invoice, 30000, "2025-03-20");
    side->pay("bill", bill, 40000, "2025-03-20");
  }
  p.two_cycles();

  for (Installation* side : {&p.here, &p.there}) {
    SCOPED_TRACE(side == &p.here ? "here" : "there");
    for (const auto& [kind, id, total] : {std::tuple{"invoice", invoice, 30000.0}, std::tuple{"bill", bill, 40000.0}}) {
      const Json listed = side->app.ok(std::string("list_") + kind + "s", {{"organizationId", side->org}});
      ASSERT_EQ(listed.size(), 1u);
      EXPECT_EQ(listed[0]["status"], "paid");
      EXPECT_EQ(listed[0]["overpaid_amount"], total);
      const Json detail = side->detail(kind, id);
      EXPECT_EQ(detail[kind]["overpaid_amount"], total);
      EXPECT_EQ(detail["total_paid"], 2 * total);
      // Nothing remains: the excess is the document's own figure, not a rest below zero.
      EXPECT_EQ(detail["remaining"], 0.0);
    }
    std::map<std::string, std::pair<double, double>> balances;
    for (const auto& c : side->app.ok("list_contacts", {{"organizationId", side->org}})) {
      balances[c["name"]] = {c["outstanding_receivable"], c["outstanding_payable"]};
    }
    EXPECT_EQ(balances["Bu Sari"], std::pair(-30000.0, 0.0));
    EXPECT_EQ(balances["CV Pemasok"], std::pair(0.0, -40000.0));
    std::vector<std::string> overpaid;
    for (const auto& n : side->app.ok("get_notifications", {{"organizationId", side->org}})) {
      if (n["severity"] == "warning" && n["id"].get<std::string>().starts_with("overpaid-")) {
        overpaid.push_back(n["id"].get<std::string>() + " " + n["notification_type"].get<std::string>() + " " +
                           n["title"].get<std::string>() + ": " + n["message"].get<std::string>());
      }
    }
    EXPECT_EQ(overpaid,
              (std::vector<std::string>{
                  "overpaid-invoice-INV-0001 overpaid_invoice Faktur lebih bayar: INV-0001 untuk Bu Sari (Rp 30000) "
                  "dibayar Rp 60000: kelebihan bayar Rp 30000",
                  "overpaid-bill-BILL-0001 overpaid_bill Tagihan lebih bayar: BILL-0001 dari CV Pemasok (Rp 40000) "
                  "dibayar Rp 80000: kelebihan bayar Rp 40000"}));
  }
  EXPECT_EQ(p.here.trial_balance(), p.there.trial_balance());
}

// A document that arrives before its contact waits in the book, says why, is
// still there after a restart, and goes in at the apply that brings the
// contact. A later copy of a waiting record takes its place.
TEST(TwoInstallations, ARefusedRecordWaitsAndGoesInOnceItsCauseArrives) {
  Peers p;
  const std::string supplier = p.here.contact("CV Baru", "supplier");
  const std::string bill = id_of(p.here.document("bill", supplier, 8000, "rent_asset"));
  Json records = p.here.everything();
  Json contact_record, bill_record, bill_entry;
  for (const auto& r : records) {
    if (r["entity_id"] == supplier) contact_record = r;
    if (r["entity_id"] == bill) bill_record = r;
    if (r["entity_type"] == "journal_entry" && r["data"]["source_id"] == bill) bill_entry = r;
  }

  Json first = p.there.apply(Json::array({bill_entry, bill_record}));
  EXPECT_EQ(first["applied"], 1);
  const std::string reason = "Tagihan BILL-0001: kontaknya belum ada di buku ini";
  EXPECT_EQ(first["errors"], Json::array({"bill/" + bill + ": " + reason}));
  EXPECT_EQ(first["waiting"], 1);
  EXPECT_EQ(first["waiting_reason"], reason);
  EXPECT_EQ(command::to_json_text(p.there.waiting()), R"({"count":1,"first_reason":")" + reason + R"("})");

  // A later copy replaces the waiting one; refused again, it still waits once.
  Json later = bill_record;
  later["data"]["notes"] = "Sewa ruko";
  Json second = p.there.apply(Json::array({later}));
  EXPECT_EQ(second["errors"].size(), 1u);
  EXPECT_EQ(second["waiting"], 1);

  // An apply with nothing new tries it again, and it still waits.
  Json idle = p.there.apply(Json::array());
  EXPECT_EQ(idle["resumed"], 0);
  EXPECT_EQ(idle["waiting"], 1);

  const auto dir = p.there.app.dir();
  {
    TestApp reopened{TestApp::ExistingFolder{dir}, parse_utc("2025-03-16T08:00:00")};
    EXPECT_EQ(reopened.ok("get_waiting_remote_changes", {{"organizationId", p.there.org}})["count"], 1);
  }

  Json third = p.there.apply(Json::array({contact_record}));
  EXPECT_EQ(command::to_json_text(third),
            R"({"applied":1,"skipped":0,"errors":[],"resumed":1,"waiting":0,"waiting_reason":null})");
  EXPECT_EQ(command::to_json_text(p.there.waiting()), R"({"count":0,"first_reason":null})");
  EXPECT_EQ(p.there.app.texts("SELECT notes || ' ' || category FROM bills WHERE id = '" + bill + "'"),
            std::vector<std::string>{"Sewa ruko rent_asset"});
  // Nothing waits for another organisation's pulls.
  EXPECT_EQ(p.there.app.ok("get_waiting_remote_changes", {{"organizationId", "org-other"}})["count"], 0);
}

// The whole-book export carries each document's payments, a product's selling
// price and category and a bill's category; a take-over into an empty book
// shows them, so a partly paid invoice owes only its rest there. A pull
// large enough to be loaded in bulk stores the same.
TEST(TwoInstallations, ATakeOverShowsPaymentsPricesAndCategories) {
  for (const bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "a bulk load" : "a pull of a few records");
    Installation here{"2025-03-15T08:00:00"};
    const std::string customer = here.contact("Bu Sari");
    const std::string supplier = here.contact("CV Pemasok", "supplier");
    const Json product = here.app.ok("create_product", {{"input",
                                                         {{"organization_id", here.org},
                                                          {"name", "Kopi Bubuk"},
                                                          {"sku", "KB-1"},
                                                          {"category", "Minuman"},
                                                          {"unit", "pcs"},
                                                          {"initial_quantity", 10},
                                                          {"initial_cost", 5000},
                                                          {"selling_price", 8500}}}});
    const std::string invoice = id_of(here.document("invoice", customer, 30000));
    const std::string bill = id_of(here.document("bill", supplier, 12000, "rent_asset"));
    here.pay("invoice", invoice, 10000, "2025-03-20");
    here.pay("bill", bill, 5000, "2025-03-21");
    if (bulk) {
      for (int i = 0; i < 1000; ++i) here.entry("Kas harian", "1-1000", "4-2000", 1000 + i);
    }

    const Json records = here.everything();
    for (const auto& r : records) {
      if (r["entity_id"] == invoice) {
        ASSERT_EQ(r["data"]["payments"].size(), 1u);
        EXPECT_EQ(r["data"]["payments"][0]["amount"], 10000);
      }
      if (r["entity_id"] == bill) {
        EXPECT_EQ(r["data"]["category"], "rent_asset");
      }
      if (r["entity_id"] == id_of(product)) {
        EXPECT_EQ(r["data"]["selling_price"], 8500);
        EXPECT_EQ(r["data"]["category"], "Minuman");
      }
    }

    Installation there{"2025-03-16T08:00:00"};
    const Json taken = there.apply(records);
    EXPECT_EQ(taken["errors"], Json::array());
    EXPECT_EQ(taken["applied"], records.size());
    for (const auto& [kind, id] : {std::pair<std::string, std::string>{"invoice", invoice}, {"bill", bill}}) {
      const Json detail = there.detail(kind, id);
      EXPECT_EQ(detail, here.detail(kind, id));
      EXPECT_EQ(detail[kind]["status"], "partial");
    }
    EXPECT_EQ(there.detail("invoice", invoice)["remaining"], 20000);
    EXPECT_EQ(there.app.texts("SELECT category || ' ' || selling_price FROM products"),
              std::vector<std::string>{"Minuman 8500.0"});
    EXPECT_EQ(there.app.texts("SELECT category FROM bills"), std::vector<std::string>{"rent_asset"});
    EXPECT_EQ(there.trial_balance(), here.trial_balance());

    // Settling there takes only what is still owed.
    there.pay("invoice", invoice, 20000, "2025-03-25");
    EXPECT_EQ(there.detail("invoice", invoice)["invoice"]["status"], "paid");
    EXPECT_EQ(
        there.app.count("SELECT ROUND(SUM(debit_amount - credit_amount)) FROM journal_lines WHERE account_id = '" +
                        there.account("1-3000") + "'"),
        0);
  }
}

// A record that carries no price, category or payments (an older
// installation's) keeps what the book stores; one that carries them writes them.
TEST(TwoInstallations, AnUpdateWritesPriceAndCategoryOnlyWhenItCarriesThem) {
  Installation side{"2025-03-15T08:00:00"};
  const std::string product = id_of(side.app.ok("create_product", {{"input",
                                                                    {{"organization_id", side.org},
                                                                     {"name", "Teh"},
                                                                     {"category", "Minuman"},
                                                                     {"unit", "pcs"},
                                                                     {"initial_cost", 2000},
                                                                     {"initial_quantity", 0},
                                                                     {"selling_price", 4000}}}}));
  Json record = side.everything()[20];
  ASSERT_EQ(record["entity_id"], product);
  struct Case {
    const char* name;
    bool carries;  // the record carries category and price at all
    Json change;
    const char* stored;
  };
  const Case cases[] = {
      {"leaves both out", false, {{"name", "Teh Manis"}}, "Teh Manis Minuman 4000.0"},
      {"carries both", true, {{"category", "Makanan"}, {"selling_price", 4500}}, "Teh Manis Makanan 4500.0"},
      {"clears the category", true, {{"category", nullptr}, {"selling_price", 4500}}, "Teh Manis  4500.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json update = record;
    update["action"] = "update";
    update["data"]["name"] = "Teh Manis";
    if (!c.carries) {
      update["data"].erase("category");
      update["data"].erase("selling_price");
    }
    for (const auto& [key, value] : c.change.items()) update["data"][key] = value;
    EXPECT_EQ(side.apply(Json::array({update}))["errors"], Json::array());
    EXPECT_EQ(side.app.texts("SELECT name || ' ' || COALESCE(category, '') || ' ' || selling_price FROM products"),
              std::vector<std::string>{c.stored});
  }
}

}  // namespace
}  // namespace bukira
