// Stock between two installations: what a write moved travels as movements
// in the record of the entry that booked it, a product's record carries only
// its own fields (and its opening), and both installations replay the same
// movements to the same quantity and average cost, whichever wrote last.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/encode.h"
#include "reply/json.h"
#include "support/installations.h"

namespace bukira {
namespace {

using command::Json;
using testing::id_of;
using testing::Peers;
using testing::Installation;

// Two installations sharing one product, 10 at 1,000 (selling at 18,000),
// and a customer and a supplier, both taken over already.
struct Shop : Peers {
  std::string customer = here.app.texts("SELECT id FROM contacts").at(0);
  std::string supplier = here.contact("CV Pemasok", "supplier");
  std::string product = here.product("Gula 1 kg", 10, 1000, 18000);

  Shop() { two_cycles(); }

  // What the cloud holds after each pushed its queue, here's first: each
  // applies all of it, its own records included, as a pull brings them.
  void exchange(const Json& from_here, const Json& from_there) {
    Json cloud = from_here;
    for (const auto& r : from_there) cloud.push_back(r);
    EXPECT_EQ(here.apply(cloud)["errors"], Json::array());
    EXPECT_EQ(there.apply(cloud)["errors"], Json::array());
  }

  // A document on `side` of `quantity` of the product, and the records the
  // page queues for it: the document, then its entry.
  Json sell(Installation& side, double quantity) { return queued(side, "invoice", customer, quantity, 18000); }
  Json buy(Installation& side, double quantity, double price) { return queued(side, "bill", supplier, quantity, price); }

  // A count of the product on `side`, and the record of its entry the page queues.
  Json count(Installation& side, double counted) {
    const Json done = side.count(product, counted);
    return Json::array({side.app.ok("get_journal_sync_payload", {{"journalEntryId", done["journal_entry_id"]}})});
  }

  // Each side's cycle, one after the other, twice: `here_first` or the other first.
  void cycles(bool here_first) {
    for (int round = 0; round < 2; ++round) {
      for (Installation* side : here_first ? std::vector{&here, &there} : std::vector{&there, &here}) {
        EXPECT_EQ(cloud.cycle(*side)["errors"], Json::array());
      }
    }
  }

  Json queued(Installation& side, const std::string& kind, const std::string& contact, double quantity, double price) {
    const Json document = side.goods(kind, contact, product, quantity, price);
    Json record = {{"entity_type", kind}, {"entity_id", id_of(document)}, {"action", "create"}, {"data", document},
                   {"timestamp", "2025-03-15T10:00:00.000Z"}};
    return Json::array({record, side.entry_record(kind, id_of(document))});
  }
};

TEST(StockSync, BothSellingOneProductBetweenTwoCyclesLeaveWhatIsLeftOnBoth) {
  Shop s;
  s.here.app.set_now(parse_utc("2025-03-15T10:00:00"));
  s.there.app.set_now(parse_utc("2025-03-15T10:05:00"));
  const Json from_here = s.sell(s.here, 3);
  const Json from_there = s.sell(s.there, 2);
  s.exchange(from_here, from_there);
  for (Installation* side : {&s.here, &s.there}) EXPECT_EQ(side->figures(s.product), "5.0 1000.0 18000.0");
  EXPECT_EQ(s.here.trial_balance(), s.there.trial_balance());
  // The inventory account and the products agree: a count of the 5 there are posts nothing.
  EXPECT_EQ(s.here.count(s.product, 5)["journal_entry_id"], nullptr);
  EXPECT_EQ(s.there.count(s.product, 5)["journal_entry_id"], nullptr);

  // A full push and pull afterwards, twice, moves nothing again.
  s.two_cycles();
  for (Installation* side : {&s.here, &s.there}) EXPECT_EQ(side->figures(s.product), "5.0 1000.0 18000.0");
}

// Whichever learns of the other's write first, both replay the sale before
// the purchase it was made before, to one quantity and one average cost.
TEST(StockSync, ASaleBesideAPurchaseGivesOneQuantityAndOneAverageCostOnBoth) {
  Shop s;
  s.here.app.set_now(parse_utc("2025-03-15T10:00:00"));
  s.there.app.set_now(parse_utc("2025-03-15T10:05:00"));
  const Json from_here = s.sell(s.here, 3);
  const Json from_there = s.buy(s.there, 5, 1300);
  EXPECT_EQ(s.there.figures(s.product), "15.0 1100.0 18000.0");
  s.exchange(from_here, from_there);
  const std::string expected = "12.0 " + command::to_json_text(Json((7 * 1000.0 + 5 * 1300.0) / 12)) + " 18000.0";
  for (Installation* side : {&s.here, &s.there}) EXPECT_EQ(side->figures(s.product), expected);
  EXPECT_EQ(s.here.trial_balance(), s.there.trial_balance());
}

// Both count the shelf between two cycles and both find 8 of the 10: a count
// is what was found at its time, so both end at 8, whichever cycles first.
TEST(StockSync, TwoCountsOfOneShelfEndAtWhatBothFound) {
  for (const bool here_first : {true, false}) {
    SCOPED_TRACE(here_first ? "here cycles first" : "there cycles first");
    Shop s;
    s.here.app.set_now(parse_utc("2025-03-15T10:00:00"));
    s.there.app.set_now(parse_utc("2025-03-15T10:05:00"));
    s.count(s.here, 8);
    s.count(s.there, 8);
    s.cycles(here_first);
    for (Installation* side : {&s.here, &s.there}) {
      EXPECT_EQ(side->figures(s.product), "8.0 1000.0 18000.0");
      EXPECT_EQ(side->app.texts("SELECT moved FROM stock_movements WHERE kind = 'count' ORDER BY created_at"),
                (std::vector<std::string>{"-2.0", "0.0"}));
    }
  }
}

// A price edited here (the page queues only the price) and a sale there: the
// sale's records carry no price, and the edit carries no stock.
TEST(StockSync, APriceEditBesideASaleKeepsTheNewPriceAndTheSale) {
  Shop s;
  s.here.app.ok("update_product",
                {{"input", {{"id", s.product}, {"name", "Gula 1 kg"}, {"unit", "pcs"}, {"selling_price", 20000}}}});
  const Json edit = Json::array({{{"entity_type", "product"},
                                  {"entity_id", s.product},
                                  {"action", "update"},
                                  {"data", {{"selling_price", 20000}}},
                                  {"timestamp", "2025-03-15T10:00:00.000Z"}}});
  const Json from_there = s.sell(s.there, 2);
  s.exchange(edit, from_there);
  for (Installation* side : {&s.here, &s.there}) EXPECT_EQ(side->figures(s.product), "8.0 1000.0 20000.0");
}

TEST(StockSync, AProductsRecordNeverWritesTheStockOfAStoredProduct) {
  Shop s;
  Json record = s.here.app.ok("get_product_sync_payload", {{"productId", s.product}});
  ASSERT_EQ(record["data"]["stock_movements"].size(), 1u);
  EXPECT_EQ(record["data"]["stock_movements"][0]["kind"], "opening");
  s.sell(s.there, 4);
  record["data"]["quantity_on_hand"] = 99;
  record["data"]["average_cost"] = 5;
  record["data"]["name"] = "Gula Pasir 1 kg";
  EXPECT_EQ(s.there.apply(Json::array({record}))["errors"], Json::array());
  EXPECT_EQ(s.there.figures(s.product), "6.0 1000.0 18000.0");
  EXPECT_EQ(s.there.app.texts("SELECT name FROM products"), std::vector<std::string>{"Gula Pasir 1 kg"});
}

// The movements an entry booked travel in its record, in the order they
// replay, each member in byte order; an entry that booked none carries no
// member (its record as it always was).
TEST(StockSync, AnEntrysRecordCarriesTheMovementsItBooked) {
  Shop s;
  s.here.app.set_now(parse_utc("2025-03-15T10:00:00"));
  const Json sale = s.here.goods("invoice", s.customer, s.product, 3, 18000);
  const Json record = s.here.entry_record("invoice", id_of(sale));
  const Json movements = record["data"]["stock_movements"];
  ASSERT_EQ(movements.size(), 1u);
  const std::string id = movements[0]["id"];
  EXPECT_EQ(command::to_json_text(movements[0]),
            R"({"created_at":"2025-03-15T10:00:00+00:00","enters_average":0,"id":")" + id +
                R"(","kind":"sale","product_id":")" + s.product + R"(","quantity":-3.0,"unit_cost":1000.0})");
  // In the export too, and no other entry carries the member.
  size_t carrying = 0;
  for (const auto& r : s.here.everything()) {
    if (!r["data"].contains("stock_movements")) continue;
    ++carrying;
    EXPECT_TRUE(r["entity_id"] == record["entity_id"] || r["entity_id"] == s.product) << r.dump();
  }
  EXPECT_EQ(carrying, 2u);
  // Applied twice, or again in a bulk load, it moves the stock once.
  for (int twice = 0; twice < 2; ++twice) EXPECT_EQ(s.there.apply(Json::array({record}))["errors"], Json::array());
  EXPECT_EQ(s.there.figures(s.product), "7.0 1000.0 18000.0");
}

// A whole book pulled into an empty one, in a pull of a few records and in a
// bulk load: the same stock, each product replayed from its movements.
TEST(StockSync, ATakeOverReplaysEveryProductFromItsMovements) {
  for (const bool bulk : {false, true}) {
    SCOPED_TRACE(bulk ? "a bulk load" : "a pull of a few records");
    Shop s;
    s.here.app.set_now(parse_utc("2025-03-15T10:00:00"));
    s.sell(s.here, 3);
    s.here.app.set_now(parse_utc("2025-03-15T10:01:00"));
    s.buy(s.here, 5, 1300);
    s.here.app.set_now(parse_utc("2025-03-15T10:02:00"));
    s.here.count(s.product, 11);
    if (bulk) {
      for (int i = 0; i < 1000; ++i) s.here.entry("Kas harian", "1-1000", "4-2000", 1000 + i);
    }
    Installation fresh{"2025-03-16T08:00:00"};
    EXPECT_EQ(fresh.apply(s.here.everything())["errors"], Json::array());
    EXPECT_EQ(fresh.figures(s.product), s.here.figures(s.product));
    EXPECT_EQ(fresh.app.count("SELECT COUNT(*) FROM stock_movements"), 4);
  }
}

TEST(StockSync, AMovementThatCannotBeStoredRefusesItsRecordWhole) {
  Shop s;
  s.here.app.set_now(parse_utc("2025-03-15T10:00:00"));
  const Json sale = s.here.goods("invoice", s.customer, s.product, 3, 18000);
  const Json record = s.here.entry_record("invoice", id_of(sale));
  const std::string other = s.there.app.create_org("Usaha Lain");
  s.there.app.ok("create_product", {{"input",
                                     {{"organization_id", other},
                                      {"name", "Teh"},
                                      {"unit", "pcs"},
                                      {"initial_quantity", 1},
                                      {"initial_cost", 1}}}});
  const std::string elsewhere = s.there.app.texts("SELECT id FROM products WHERE organization_id = '" + other + "'").at(0);
  struct Case {
    const char* name;
    const char* key;
    Json value;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {"a quantity given as text", "quantity", "3", "kuantitas tidak valid: \"3\""},
      {"a quantity beyond any stock", "quantity", -2e9, "kuantitas tidak valid: -2e+09"},
      {"a negative cost", "unit_cost", -5, "jumlah tidak valid: -5"},
      {"an average flag of 2", "enters_average", 2, "nilai enters_average tidak valid: 2"},
      {"no product", "product_id", "", "pergerakan stok tanpa produk"},
      {"another organisation's product", "product_id", elsewhere, "datanya milik organisasi lain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Json bad = record;
    bad["data"]["stock_movements"][0][c.key] = c.value;
    EXPECT_EQ(s.there.apply(Json::array({bad}))["errors"],
              Json::array({"journal_entry/" + record["entity_id"].get<std::string>() +
                                 ": Jurnal #1 (Faktur INV-0001): " + c.refusal}));
    EXPECT_EQ(s.there.figures(s.product), "10.0 1000.0 18000.0");
    EXPECT_EQ(s.there.app.count("SELECT COUNT(*) FROM journal_entries WHERE id = '" +
                                record["entity_id"].get<std::string>() + "'"),
              0);
    // The refused record waits; the good one takes its place.
    EXPECT_EQ(s.there.apply(Json::array({record}))["errors"], Json::array());
    EXPECT_EQ(s.there.figures(s.product), "7.0 1000.0 18000.0");
    s.there.app.ok("apply_remote_changes",
                   {{"organizationId", s.there.org},
                    {"input", {{"entities", Json::array({{{"entity_type", "journal_entry"},
                                                          {"entity_id", record["entity_id"]},
                                                          {"action", "delete"},
                                                          {"data", Json::object()},
                                                          {"timestamp", "t"}}})}}}});
    EXPECT_EQ(s.there.figures(s.product), "10.0 1000.0 18000.0") << "the entry's removal takes its movements";
  }
}

// A count of a product at no cost posts its entry with two lines of 0, as
// every count posts one; that entry, its void and its reversal come back to
// the counting installation and reach the other carrying the count's
// movements. No other entry worth nothing is taken: one whose movements are
// not a count's, one without them, a manual one, a correction of nothing.
TEST(StockSync, ACountWorthNothingTravelsAndNoOtherEntryWorthNothingDoes) {
  Peers p;
  const std::string box = p.here.product("Kardus", 0, 0);
  p.two_cycles();
  p.here.app.set_now(parse_utc("2025-03-15T10:00:00"));
  const std::string count = p.here.count(box, 15)["journal_entry_id"];
  const Json counted = p.here.app.ok("get_journal_sync_payload", {{"journalEntryId", count}});
  ASSERT_EQ(counted["data"]["lines"].size(), 2u);
  for (const auto& line : counted["data"]["lines"]) {
    EXPECT_EQ(line["debit_amount"], 0.0);
    EXPECT_EQ(line["credit_amount"], 0.0);
  }

  auto changed = [&](int n, const std::function<void(Json&)>& change) {
    Json r = counted;
    r["entity_id"] = "zero-" + std::to_string(n);
    r["data"]["entry_number"] = 100 + n;
    for (auto& line : r["data"]["lines"]) line["id"] = line["id"].get<std::string>() + std::to_string(n);
    for (auto& m : r["data"]["stock_movements"]) m["id"] = m["id"].get<std::string>() + std::to_string(n);
    change(r["data"]);
    return r;
  };
  const std::vector<Json> refused = {
      changed(1, [](Json& d) { d["stock_movements"][0]["kind"] = "sale"; }),
      changed(2, [](Json& d) { d.erase("stock_movements"); }),
      changed(3, [](Json& d) { d["stock_movements"] = Json::array(); }),
      changed(4, [](Json& d) { d["source_type"] = "manual"; }),
      changed(5, [&](Json& d) { d["source_id"] = d["stock_movements"][0]["id"]; }),
      changed(6, [](Json& d) { d["lines"] = Json::array(); }),
      changed(7, [](Json& d) { d["source_type"] = "reversal"; }),
  };
  Json expected = Json::array();
  for (size_t i = 0; i < refused.size(); ++i) {
    expected.push_back("journal_entry/zero-" + std::to_string(i + 1) + ": Jurnal #" + std::to_string(101 + i) +
                       " (Stock Opname - Penyesuaian Persediaan): jurnal harus memiliki nilai");
  }
  EXPECT_EQ(p.there.apply(Json(refused))["errors"], expected);
  EXPECT_EQ(p.there.figures(box), "0.0 0.0 0.0");

  p.here.app.set_now(parse_utc("2025-03-15T11:00:00"));
  const Json reversal = p.here.app.ok("delete_journal_entry", {{"journalEntryId", count}});
  const Json voided = p.here.app.ok("get_journal_sync_payload", {{"journalEntryId", count}});
  const Json taken_back =
      p.here.app.ok("get_journal_sync_payload", {{"journalEntryId", reversal["reversal_entry_id"]}});
  for (Installation* side : {&p.here, &p.there}) {
    EXPECT_EQ(side->apply(Json::array({counted}))["errors"], Json::array());
    if (side == &p.there) {
      EXPECT_EQ(side->figures(box), "15.0 0.0 0.0");
    }
    EXPECT_EQ(side->apply(Json::array({voided, taken_back}))["errors"], Json::array());
    EXPECT_EQ(side->figures(box), "0.0 0.0 0.0");
    EXPECT_EQ(side->app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type IN ('voided', 'reversal')"), 2);
    EXPECT_EQ(side->waiting()["count"], 7 * (side == &p.there));
  }
}

// A product's record from an installation that kept no movements opens the
// product at the figures it carries; what moves it later counts from there.
TEST(StockSync, ANewProductWithoutMovementsOpensAtItsRecordsFigures) {
  Shop s;
  Json record = s.here.app.ok("get_product_sync_payload", {{"productId", s.product}});
  record["entity_id"] = "p-older";
  record["data"].erase("stock_movements");
  record["data"]["id"] = "p-older";
  record["data"]["quantity_on_hand"] = 4;
  record["data"]["average_cost"] = 2500;
  EXPECT_EQ(s.there.apply(Json::array({record}))["errors"], Json::array());
  EXPECT_EQ(s.there.figures("p-older"), "4.0 2500.0 18000.0");
  s.there.app.set_now(parse_utc("2025-03-15T11:00:00"));
  s.there.app.ok("record_product_sale", {{"productId", "p-older"}, {"quantity", 1}});
  EXPECT_EQ(s.there.figures("p-older"), "3.0 2500.0 18000.0");
}

}  // namespace
}  // namespace bukira
