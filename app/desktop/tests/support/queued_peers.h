#pragma once
// Installations of one organisation that queue their changes as the page
// queues them and cycle through a stand-in cloud: each cycle pushes what the
// installation queued since its last, then applies everything that arrived
// since shortly before its last pull, its own records included. For the tests
// of what two installations do to one row between the same two cycles.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "reply/json.h"
#include "support/installations.h"

namespace bukira::testing::queued {

// The stand-in for the cloud: records in the order they arrived.
struct Cloud {
  Json records = Json::array();
  size_t last_push = 0;  // where the records of the last push begin
};

// An installation with what it queued since its last cycle.
struct Peer {
  explicit Peer(const std::string& now) : book(now) {}

  Installation book;
  Json queued = Json::array();
  size_t pulled = 0;  // where its last pull ended
  // Where the next pull starts: the page asks from a minute before its last
  // pull, which here brings the last push the cloud took before it again.
  size_t asks_from = 0;

  void queue(const Json& record) { queued.push_back(record); }

  void queue(const std::string& type, const std::string& id, const std::string& action, Json data) {
    queue(Json{{"entity_type", type},
               {"entity_id", id},
               {"action", action},
               {"data", std::move(data)},
               {"timestamp", "2025-03-15T10:00:00.000Z"}});
  }

  // The queue pushed, as the page pushes it: the engine hears first which
  // rows go up.
  void push(Cloud& cloud) {
    if (queued.empty()) return;
    Json keys = Json::array();
    for (const auto& r : queued) keys.push_back({{"entity_type", r["entity_type"]}, {"entity_id", r["entity_id"]}});
    book.app.ok("mark_records_pushed", {{"organizationId", book.org}, {"records", keys}});
    cloud.last_push = cloud.records.size();
    for (const auto& r : queued) cloud.records.push_back(r);
    queued = Json::array();
  }

  // One cycle: the stock corrections posted since the last queued, the queue
  // pushed, then everything since shortly before the last pull applied.
  // `own_back` false: the pull leaves out what this cycle pushed, as a cloud
  // may answer before it shows an installation's own records, which then
  // come back to it with its next pull.
  void cycle(Cloud& cloud, bool own_back = true) {
    for (const auto& id : book.app.ok("take_run_entries", {{"organizationId", book.org}, {"kind", "correction"}})) {
      queue(book.app.ok("get_journal_sync_payload", {{"journalEntryId", id}}));
    }
    const size_t before = cloud.records.size();
    push(cloud);
    Json fresh = Json::array();
    for (size_t i = asks_from; i < (own_back ? cloud.records.size() : before); ++i) fresh.push_back(cloud.records[i]);
    pulled = cloud.records.size();
    asks_from = cloud.last_push;
    if (fresh.empty()) return;
    const Json result = book.apply(fresh);
    EXPECT_EQ(result["errors"], Json::array()) << result.dump();
  }

  // The books were wiped (all their data reset): the page's next pull asks
  // from its last pull's own time, so that what it had then stays wiped.
  void books_wiped() { asks_from = pulled; }

  // A contact added through its command, and queued whole as the page queues it.
  std::string contact(const std::string& name) {
    const Json added = book.app.ok(
        "create_contact", {{"input", {{"organization_id", book.org}, {"name", name}, {"contact_type", "customer"}}}});
    queue("contact", added["id"].get<std::string>(), "create", added);
    return added["id"].get<std::string>();
  }

  // The contact deleted through its command, and queued as the page queues it.
  void delete_contact(const std::string& id) {
    book.app.ok("delete_contact", {{"contactId", id}});
    queue("contact", id, "delete", Json::object());
  }

  // A product added, queued whole with its opening.
  std::string product(const std::string& name, double quantity, double cost) {
    const std::string id = book.product(name, quantity, cost);
    queue(book.app.ok("get_product_sync_payload", {{"productId", id}}));
    return id;
  }

  // The product removed through its command, and queued as the page queues it.
  void remove_product(const std::string& id) {
    book.app.ok("delete_product", {{"productId", id}});
    queue("product", id, "update", {{"is_active", 0}});
  }

  // An invoice saved, queued with its entry as the page queues them; of
  // `quantity` of the product when one is named.
  std::string invoice(const std::string& contact, double amount, const std::string& product = "", double quantity = 1) {
    const std::string id = product.empty()
                               ? book.document("invoice", contact, amount)["id"].get<std::string>()
                               : book.goods("invoice", contact, product, quantity, amount)["id"].get<std::string>();
    const std::string entry = book.app.texts("SELECT journal_entry_id FROM invoices WHERE id = '" + id + "'").at(0);
    queue(book.app.ok("get_journal_sync_payload", {{"journalEntryId", entry}}));
    queue(book.app.ok("get_invoice_sync_payload", {{"invoiceId", id}}));
    return id;
  }

  // An invoice of `quantity` of the product, or an inventory bill (`kind`
  // "bill") buying it at `price`, on `date` and due then, queued with its entry.
  std::string goods(const std::string& kind, const std::string& contact, const std::string& product, double quantity,
                    double price, const std::string& date) {
    const std::string id = book.goods(kind, contact, product, quantity, price, date, date)["id"].get<std::string>();
    const std::string entry =
        book.app.texts("SELECT journal_entry_id FROM " + kind + "s WHERE id = '" + id + "'").at(0);
    queue(book.app.ok("get_journal_sync_payload", {{"journalEntryId", entry}}));
    queue(book.app.ok("get_" + kind + "_sync_payload", {{kind + "Id", id}}));
    return id;
  }

  // The month closed, as the closing screen closes it (nothing is queued).
  void close_month(const std::string& start, const std::string& end) {
    book.app.ok("finalize_closing",
                {{"organizationId", book.org}, {"periodStart", start}, {"periodEnd", end}, {"periodType", "monthly"}});
  }

  // The notices of one type, "title: message", as the notifications list them.
  std::vector<std::string> notices(const std::string& type) {
    std::vector<std::string> out;
    for (const auto& n : book.app.ok("get_notifications", {{"organizationId", book.org}})) {
      if (n["notification_type"] == type) {
        out.push_back(n["title"].get<std::string>() + ": " + n["message"].get<std::string>());
      }
    }
    return out;
  }

  // The notices of rows put back.
  std::vector<std::string> restored() { return notices("record_restored"); }
};

// Installations of one organisation, every one taken over from the first's
// books, which hold the customer Pak Budi.
struct Peers {
  explicit Peers(size_t count) {
    for (size_t i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<Peer>("2025-03-15T0" + std::to_string(8 + i) + ":00:00"));
      peers.push_back(owned.back().get());
    }
    budi = peers[0]->book.contact("Pak Budi");
    const Json books = peers[0]->book.everything();
    for (size_t i = 1; i < count; ++i) EXPECT_EQ(peers[i]->book.apply(books)["errors"], Json::array());
  }

  std::vector<std::unique_ptr<Peer>> owned;
  std::vector<Peer*> peers;
  Cloud cloud;
  std::string budi;

  // The installations cycle in the order given ("ABA": the first, the
  // second, the first), then each twice more.
  void cycles(const std::string& order) {
    for (char c : order) peers[static_cast<size_t>(c - 'A')]->cycle(cloud);
    for (int round = 0; round < 2; ++round) {
      for (Peer* p : peers) p->cycle(cloud);
    }
  }
};

}  // namespace bukira::testing::queued
