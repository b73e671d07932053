// A row deleted on one installation while another used it: whatever order the
// cloud gives their records, every installation ends with the row and what
// uses it, nothing waits, and only the one whose owner deleted it is told why
// it came back.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reply/json.h"
#include "support/installations.h"
#include "support/queued_peers.h"

namespace bukira {
namespace {

using command::Json;
using testing::Installation;

using testing::queued::Peer;
using testing::queued::Peers;

// The orders in which the cloud may hand out what two installations did to
// one row between the same two cycles, the first deleting it (A), the second
// using it (B), with a third (C) pulling both.
struct Order {
  const char* name;
  size_t installations;
  const char* order;  // of the cycles after both wrote
};
const std::vector<Order> kOrders{
    {"the deletion reaches the cloud first", 2, "AB"},
    {"the use reaches the cloud first", 2, "BA"},
    {"a third pulls the deletion before the use", 3, "ACB"},
    {"a third pulls the use before the deletion", 3, "BCA"},
    {"a third pulls both at once", 3, "ABC"},
    {"a third pulls both at once, the use first", 3, "BAC"},
};

// How the row reached the other installations before the two wrote: with
// the books the others took over, or added on the first afterwards and
// pushed from its queue, its record coming back to the first only with the
// first's deletion of it (a pull answered before the cloud showed it; the
// next asks from a little before): the first holds it to be shared all the
// same, and the deletion stays its own.
enum class WentUp { with_the_books, pushed_back_late };

// Runs the history for every way the row went up and every order.
void each_history(const std::function<void(WentUp, const Order&)>& history) {
  for (const WentUp went : {WentUp::with_the_books, WentUp::pushed_back_late}) {
    SCOPED_TRACE(went == WentUp::with_the_books ? "with the books" : "pushed, back to its installation with the deletion");
    for (const auto& c : kOrders) {
      SCOPED_TRACE(c.name);
      history(went, c);
    }
  }
}

TEST(DeletedWhileUsed, AContactDeletedWhileAnotherInvoicesItComesBackEverywhere) {
  each_history([](WentUp went, const Order& c) {
    Peers p(c.installations);
    Peer& deleting = *p.peers[0];
    Peer& invoicing = *p.peers[1];
    std::string name = "Pak Budi";
    std::string contact = p.budi;
    if (went == WentUp::pushed_back_late) {
      name = "Pak Joko";
      contact = deleting.contact(name);
      deleting.cycle(p.cloud, false);
      invoicing.cycle(p.cloud);
    }
    // Between the same two cycles: one deletes the contact, the other invoices him.
    deleting.delete_contact(contact);
    invoicing.invoice(contact, 80000);
    p.cycles(c.order);

    const std::string told = "Kontak dipulihkan: Kontak " + name +
                             " dipulihkan karena faktur INV-0001 untuk kontak ini dibuat di perangkat lain.";
    for (Peer* peer : p.peers) {
      Installation& book = peer->book;
      EXPECT_EQ(book.app.texts("SELECT name FROM contacts WHERE id = '" + contact + "'"),
                std::vector<std::string>{name});
      EXPECT_EQ(book.app.texts("SELECT invoice_number || ' ' || total_amount FROM invoices"),
                std::vector<std::string>{"INV-0001 80000.0"});
      EXPECT_EQ(book.trial_balance(), invoicing.book.trial_balance());
      EXPECT_EQ(book.waiting()["count"], 0);
      EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM deleted_rows"), 0);
      EXPECT_EQ(peer->restored(), peer == &deleting ? std::vector<std::string>{told} : std::vector<std::string>{});
    }
  });
}

// An invoice that waits for its entry while its contact is deleted here goes
// in with the contact put back once the entry comes.
TEST(DeletedWhileUsed, ARecordWaitingForAnotherCauseGoesInWithTheRowPutBack) {
  Peers p(2);
  Peer& here = *p.peers[0];
  Peer& there = *p.peers[1];
  there.invoice(p.budi, 80000);
  const Json entry = there.queued[0];
  const Json invoice = there.queued[1];
  here.delete_contact(p.budi);

  const Json first = here.book.apply(Json::array({invoice}));
  EXPECT_EQ(first["errors"], Json::array({"invoice/" + invoice["entity_id"].get<std::string>() +
                                          ": Faktur INV-0001: jurnalnya belum ada di buku ini"}));
  EXPECT_EQ(here.book.app.count("SELECT COUNT(*) FROM contacts"), 0) << "put back only with the record that needs it";
  EXPECT_EQ(here.restored(), std::vector<std::string>{});

  const Json second = here.book.apply(Json::array({entry}));
  EXPECT_EQ(second["resumed"], 1);
  EXPECT_EQ(second["waiting"], 0);
  EXPECT_EQ(here.book.app.texts("SELECT c.name FROM invoices i JOIN contacts c ON c.id = i.contact_id"),
            std::vector<std::string>{"Pak Budi"});
  EXPECT_EQ(here.restored().size(), 1u);
}

// A pulled delete of a contact that documents name here leaves it and counts
// as applied; one that nothing names removes it, and a later record that
// needs it puts it back, untold: this owner did not delete it. A record of
// the contact itself brings it back as it says.
TEST(DeletedWhileUsed, APulledDeleteOfAContactKeepsItWhileUsedAndKeepsItsRowOtherwise) {
  Installation book{"2025-03-15T08:00:00"};
  const std::string used = book.contact("Pak Budi");
  const std::string unused = book.contact("Bu Sari");
  const std::string renamed = book.contact("Toko Uji");
  book.document("invoice", used, 50000);
  const Json records = book.everything();
  auto remove = [](const std::string& id) {
    return Json{{"entity_type", "contact"},
                {"entity_id", id},
                {"action", "delete"},
                {"data", Json::object()},
                {"timestamp", "t"}};
  };
  const Json result = book.apply(Json::array({remove(used), remove(unused), remove(renamed)}));
  EXPECT_EQ(command::to_json_text(result),
            R"({"applied":3,"skipped":0,"errors":[],"resumed":0,"waiting":0,"waiting_reason":null})");
  EXPECT_EQ(book.app.texts("SELECT name FROM contacts"), std::vector<std::string>{"Pak Budi"});
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM deleted_rows WHERE deleted_here = 0"), 2);

  // The row kept is the one the export carried.
  for (const auto& r : records) {
    if (r["entity_id"] == unused) {
      EXPECT_EQ(book.app.texts("SELECT data FROM deleted_rows WHERE entity_id = '" + unused + "'"),
                std::vector<std::string>{command::to_json_text(r["data"])});
    }
  }

  Json bill;
  for (const auto& r : book.everything()) {
    if (r["entity_type"] == "invoice") bill = r;
  }
  bill["entity_type"] = "bill";
  bill["entity_id"] = "bill-1";
  bill["data"]["bill_number"] = "BILL-0001";
  bill["data"]["contact_id"] = unused;
  Json edit = {{"entity_type", "contact"},
               {"entity_id", renamed},
               {"action", "update"},
               {"data", {{"name", "Toko Uji Baru"}}},
               {"timestamp", "t"}};
  EXPECT_EQ(book.apply(Json::array({bill, edit}))["errors"], Json::array());
  EXPECT_EQ(book.app.texts("SELECT name || ' ' || contact_type FROM contacts ORDER BY name"),
            (std::vector<std::string>{"Bu Sari customer", "Pak Budi customer", "Toko Uji Baru customer"}))
      << "an edit carrying only the name completes the rest from the row kept";
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM deleted_rows"), 0);
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM notifications"), 0);
}

// An account a pulled delete removed comes back for whatever needs it: a
// line naming its id, a line naming another id with its code, an account
// naming it as parent. One that lines, children or bank accounts use stays.
TEST(DeletedWhileUsed, AnAccountRemovedByAPulledDeleteComesBackForWhatNeedsIt) {
  Installation book{"2025-03-15T08:00:00"};
  auto add = [&](const std::string& code, const std::string& name, const std::optional<std::string>& parent) {
    Json input = {{"organization_id", book.org}, {"code", code}, {"name", name}, {"account_type", "expense"}};
    if (parent) input["parent_id"] = *parent;
    return book.app.ok("create_account", {{"input", input}})["id"].get<std::string>();
  };
  auto remove = [](const std::string& id) {
    return Json{{"entity_type", "account"},
                {"entity_id", id},
                {"action", "delete"},
                {"data", Json::object()},
                {"timestamp", "t"}};
  };
  auto line_of = [&](const std::string& id, const std::string& account, const char* code, double debit, double credit) {
    Json line = {{"id", id}, {"account_id", account}, {"debit_amount", debit}, {"credit_amount", credit}};
    if (code) line["account_code"] = code;
    return line;
  };
  auto entry_of = [&](const std::string& id, int number, Json debit_line) {
    return Json{{"entity_type", "journal_entry"},
                {"entity_id", id},
                {"action", "create"},
                {"data",
                 {{"organization_id", book.org},
                  {"entry_number", number},
                  {"date", "2025-03-12"},
                  {"description", "Bayar iklan"},
                  {"lines", Json::array({debit_line, line_of(id + "-c", book.account("1-1000"), "1-1000", 0, 500)})}}},
                {"timestamp", "t"}};
  };
  const std::string ads = add("5-1006", "Beban Iklan", std::nullopt);
  const std::string radio = add("5-1007", "Iklan Radio", std::nullopt);
  const std::string parent = add("5-1008", "Promosi", std::nullopt);
  const std::string used = add("5-1009", "Beban Lain", std::nullopt);
  book.entry("Lain-lain", "5-1009", "1-1000", 1000);
  Json child;
  for (const auto& r : book.everything()) {
    if (r["entity_id"] == parent) child = r;
  }

  const Json removed = book.apply(
      Json::array({remove(ads), remove(radio), remove(parent), remove(used), remove(book.account("1-1000"))}));
  EXPECT_EQ(removed["applied"], 5);
  EXPECT_EQ(removed["waiting"], 0);
  EXPECT_EQ(book.app.texts("SELECT code FROM accounts WHERE code IN ('1-1000', '5-1006', '5-1007', '5-1008', "
                           "'5-1009') ORDER BY code"),
            (std::vector<std::string>{"1-1000", "5-1009"}));

  child["entity_id"] = child["data"]["id"] = "child-1";
  child["data"]["code"] = "5-1018";
  child["data"]["name"] = "Promosi Daring";
  child["data"]["parent_id"] = parent;
  const Json back = book.apply(Json::array({child, entry_of("e-1", 101, line_of("e-1-d", ads, nullptr, 500, 0)),
                                            entry_of("e-2", 102, line_of("e-2-d", "peer-radio", "5-1007", 500, 0))}));
  EXPECT_EQ(back["errors"], Json::array());
  EXPECT_EQ(book.app.texts("SELECT a.code || ' ' || a.name || ' ' || a.id FROM journal_lines l JOIN accounts a ON "
                           "a.id = l.account_id WHERE l.id IN ('e-1-d', 'e-2-d') ORDER BY a.code"),
            (std::vector<std::string>{"5-1006 Beban Iklan " + ads, "5-1007 Iklan Radio " + radio}));
  EXPECT_EQ(
      book.app.texts("SELECT p.code FROM accounts c JOIN accounts p ON p.id = c.parent_id WHERE c.id = 'child-1'"),
      std::vector<std::string>{"5-1008"});
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM deleted_rows"), 0);
  EXPECT_EQ(book.app.count("SELECT COUNT(*) FROM notifications"), 0) << "another installation deleted them";
}

// A product is never removed: its removal makes it inactive on every
// installation, and nothing makes it active again. One removed here while
// other installations sell it ends removed everywhere, with the sale and the
// stock its movements give, whatever order the cloud gives their records and
// however it went up; only the owner who removed it is told.
TEST(RemovedProduct, RemovedWhileAnotherSellsItEndsRemovedEverywhereWithTheSale) {
  const std::string told =
      "Produk terhapus masih dipakai: Produk Kopi Bubuk sudah dihapus di perangkat ini, tetapi jurnal #1 (Faktur "
      "INV-0001) yang memakainya dibuat di perangkat lain. Produk tetap terhapus; stoknya kini 8 pcs.";
  each_history([&](WentUp went, const Order& c) {
    Peers p(c.installations);
    Peer& removing = *p.peers[0];
    Peer& selling = *p.peers[1];
    const std::string kopi = removing.product("Kopi Bubuk", 10, 5000);
    if (went == WentUp::pushed_back_late) removing.cycle(p.cloud, false);
    p.cycles("");
    ASSERT_EQ(selling.book.figures(kopi), "10.0 5000.0 0.0");

    // Between the same two cycles: one removes the product, the other sells 2.
    removing.remove_product(kopi);
    const std::string sale = selling.invoice(p.budi, 8000, kopi, 2);
    p.cycles(c.order);

    for (Peer* peer : p.peers) {
      Installation& book = peer->book;
      EXPECT_EQ(book.app.texts("SELECT name || ' ' || is_active || ' ' || quantity_on_hand FROM products"),
                std::vector<std::string>{"Kopi Bubuk 0 8.0"});
      EXPECT_EQ(book.app.ok("list_products", {{"organizationId", book.org}}), Json::array());
      EXPECT_EQ(book.app.texts("SELECT id || ' ' || invoice_number FROM invoices"),
                std::vector<std::string>{sale + " INV-0001"});
      EXPECT_EQ(book.trial_balance(), selling.book.trial_balance());
      EXPECT_EQ(book.waiting()["count"], 0);
      EXPECT_EQ(peer->notices("removed_in_use"),
                peer == &removing ? std::vector<std::string>{told} : std::vector<std::string>{});
    }
  });
}

// A removal nobody else used meanwhile is told nowhere; a record that says
// the product is active (a whole book pushed again by an installation that
// had not seen the removal, an edit of its price) never brings it back; a
// void of an earlier sale, which returns its goods, is no use unaware of the
// removal and is not told.
TEST(RemovedProduct, NothingBringsARemovedProductBack) {
  Peers p(2);
  Peer& removing = *p.peers[0];
  Peer& other = *p.peers[1];
  const std::string kopi = removing.product("Kopi Bubuk", 10, 5000);
  p.cycles("");
  const std::string sold = other.invoice(p.budi, 8000, kopi, 2);
  p.cycles("B");

  const Json stale = other.book.everything();
  removing.remove_product(kopi);
  p.cycles("A");
  for (const auto& r : stale) p.cloud.records.push_back(r);
  other.queue("product", kopi, "update", {{"selling_price", 9000}, {"is_active", 1}});
  // The void as the page queues it: the entry, its reversal and the invoice.
  const std::string entry = other.book.app.texts("SELECT journal_entry_id FROM invoices").at(0);
  const Json voided = other.book.app.ok("delete_journal_entry", {{"journalEntryId", entry}});
  for (const Json& id : {Json(entry), voided["reversal_entry_id"]}) {
    other.queue(other.book.app.ok("get_journal_sync_payload", {{"journalEntryId", id}}));
  }
  other.queue(other.book.app.ok("get_invoice_sync_payload", {{"invoiceId", sold}}));
  p.cycles("BA");

  for (Peer* peer : p.peers) {
    EXPECT_EQ(peer->book.app.texts("SELECT is_active || ' ' || quantity_on_hand || ' ' || selling_price FROM products"),
              std::vector<std::string>{"0 10.0 9000.0"});
    EXPECT_EQ(peer->notices("removed_in_use"), std::vector<std::string>{});
    EXPECT_EQ(peer->book.waiting()["count"], 0);
  }
  EXPECT_EQ(removing.book.trial_balance(), other.book.trial_balance());
}

// A pulled delete of a product (an installation of an earlier version) makes
// it inactive, as a removal does, and what names it keeps it.
TEST(RemovedProduct, APulledDeleteMakesItInactiveNeverRemoved) {
  Peers p(2);
  const std::string kopi = p.peers[0]->product("Kopi Bubuk", 10, 5000);
  p.cycles("");
  p.peers[1]->invoice(p.budi, 8000, kopi, 2);
  p.cycles("");
  p.cloud.records.push_back({{"entity_type", "product"},
                             {"entity_id", kopi},
                             {"action", "delete"},
                             {"data", Json::object()},
                             {"timestamp", "t"}});
  p.cycles("AB");
  for (Peer* peer : p.peers) {
    EXPECT_EQ(peer->book.app.texts("SELECT name || ' ' || is_active || ' ' || quantity_on_hand FROM products"),
              std::vector<std::string>{"Kopi Bubuk 0 8.0"});
    EXPECT_EQ(peer->book.app.ok("list_products", {{"organizationId", peer->book.org}}), Json::array());
    EXPECT_EQ(peer->notices("removed_in_use"), std::vector<std::string>{});
  }
  EXPECT_EQ(p.peers[1]->book.app.texts("SELECT product_id FROM invoice_lines"), std::vector<std::string>{kopi});
}

}  // namespace
}  // namespace bukira
