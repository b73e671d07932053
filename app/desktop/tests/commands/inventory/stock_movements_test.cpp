// The log of stock movements: what replaying it gives, whatever order the
// movements arrive in, what each write that moves stock records, and what a
// void takes back.
#include "commands/inventory/stock_movements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "db/stock_openings.h"
#include "reply/json.h"
#include "support/trade_books.h"

namespace bukira::inventory {
namespace {

using command::Json;
using testing::TradeBooks;

// A movement of the product "p", `at` the second of 2025-03-15T08:00 it was made.
struct Move {
  double quantity;
  double unit_cost;
  bool enters_average;
  int at;
};

struct Books : TradeBooks {
  std::string product_row(const std::string& id) { return TradeBooks::product_row(id, id, 0, 0); }

  // Moves the clock a minute on: each write is made at a time of its own, as
  // a running clock makes them (movements of one time replay in the order
  // of their ids).
  void tick() {
    ++minutes_;
    app.set_now(parse_utc("2025-03-15T08:00:00") + std::chrono::minutes(minutes_));
  }
  int minutes_ = 0;

  Result<bool> append(const std::string& product_id, const std::string& id, const Move& m) {
    auto db = app.db().lock();
    EXPECT_TRUE(db.ok());
    char at[40];
    std::snprintf(at, sizeof at, "2025-03-15T08:00:%02d+00:00", m.at);
    return append_movement(*db, {id, org, product_id, m.quantity, m.unit_cost, m.enters_average,
                                 m.enters_average ? StockKind::purchase : StockKind::sale, std::nullopt, at});
  }

  Result<bool> add(const StockMovement& m) {
    auto db = app.db().lock();
    EXPECT_TRUE(db.ok());
    return append_movement(*db, m);
  }

  std::pair<double, double> figures(const std::string& product_id) {
    return {stock(product_id), average_cost(product_id)};
  }

  // What the product's movements give, replayed from nothing.
  std::pair<double, double> replayed(const std::string& product_id) {
    {
      auto db = app.db().lock();
      EXPECT_TRUE(db.ok());
      EXPECT_TRUE(replay_product(*db, product_id).ok());
    }
    return figures(product_id);
  }

  // "kind quantity unit_cost enters_average booked-by" of the product's movements in replay order.
  std::vector<std::string> movements(const std::string& product_id) {
    return app.texts("SELECT kind || ' ' || quantity || ' ' || unit_cost || ' ' || enters_average || ' ' || "
                     "COALESCE((SELECT source_type FROM journal_entries WHERE id = journal_entry_id), "
                     "COALESCE(journal_entry_id, '-')) FROM stock_movements WHERE product_id = '" +
                     product_id + "' ORDER BY created_at, id");
  }
};

// The moving-average examples of a purchase, a first purchase, a purchase on
// a shortfall and a sale below zero, each as movements: in order, and
// arriving last first, they give the same figures to the last bit.
TEST(StockMovements, ReplayGivesTheSameFiguresInWhateverOrderTheMovementsArrive) {
  struct Case {
    const char* name;
    std::vector<Move> moves;  // in the order they were made
    double quantity, average_cost;
  };
  const std::vector<Case> cases = {
      {"stock 10 at 1,000 plus 5 at 1,300", {{10, 1000, true, 1}, {5, 1300, true, 2}}, 15, 1100},
      {"a first purchase takes its own cost", {{0, 777, true, 1}, {4, 2500, true, 2}}, 4, 2500},
      {"a purchase on a shortfall takes its own cost", {{0, 1000, true, 1}, {-5, 1000, false, 2}, {10, 1200, true, 3}}, 5,
       1200},
      {"a sale below zero keeps the average", {{10, 1100, true, 1}, {-12, 1100, false, 2}}, -2, 1100},
      {"a sale before a purchase weighs only what is left", {{10, 1000, true, 1}, {-3, 1000, false, 2}, {5, 1300, true, 3}},
       12, (7 * 1000.0 + 5 * 1300.0) / 12},
      {"a purchase before a sale", {{10, 1000, true, 1}, {5, 1300, true, 2}, {-3, 1100, false, 3}}, 12, 1100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    const auto in_order = b.product_row("in-order");
    const auto last_first = b.product_row("last-first");
    for (size_t i = 0; i < c.moves.size(); ++i) ASSERT_TRUE(b.append(in_order, "a" + std::to_string(i), c.moves[i]).ok());
    for (size_t i = c.moves.size(); i-- > 0;) ASSERT_TRUE(b.append(last_first, "b" + std::to_string(i), c.moves[i]).ok());
    EXPECT_EQ(b.stock(in_order), c.quantity);
    EXPECT_NEAR(b.average_cost(in_order), c.average_cost, 1e-9);
    EXPECT_EQ(b.figures(last_first), b.figures(in_order));
    EXPECT_EQ(b.replayed(in_order), b.figures(last_first));
  }
}

// Each movement keeps the figures the log leaves after it, so that a write
// replays from its own movement on: appended out of order, one by one and
// several before one settle, they are what a replay from the first gives.
TEST(StockMovements, EveryMovementKeepsWhatTheLogLeavesAfterItWhateverOrderItCameIn) {
  Books b;
  const auto p = b.product_row("p");
  const std::vector<Move> moves = {{10, 1000, true, 1},   {-3, 1000, false, 2}, {5, 1300, true, 3},
                                   {-20, 1000, false, 4}, {8, 900, true, 5},    {-1, 1000, false, 6}};
  for (const size_t i : {3u, 0u, 5u, 1u}) ASSERT_TRUE(b.append(p, "m" + std::to_string(i), moves[i]).ok());
  {
    // Two at once, settled once.
    auto db = b.app.db().lock();
    ASSERT_TRUE(db.ok());
    for (const size_t i : {4u, 2u}) {
      char at[40];
      std::snprintf(at, sizeof at, "2025-03-15T08:00:%02d+00:00", moves[i].at);
      ASSERT_TRUE(store_movement(db->conn(), {"m" + std::to_string(i), b.org, p, moves[i].quantity, moves[i].unit_cost,
                                              moves[i].enters_average, StockKind::purchase, std::nullopt, at})
                      .ok());
    }
    ASSERT_TRUE(settle_product(*db, p).ok());
  }
  const char* kept =
      "SELECT id || ' ' || moved || ' ' || on_hand || ' ' || average FROM stock_movements ORDER BY "
      "created_at, id";
  const auto settled = b.app.texts(kept);
  const auto figures = b.figures(p);
  EXPECT_EQ(b.replayed(p), figures);
  EXPECT_EQ(b.app.texts(kept), settled);
  EXPECT_EQ(figures.first, -1);
  EXPECT_EQ(settled.size(), 6u);
}

// A book whose movements were stored before each kept its figures replays
// the product whole at its next write, from its opening.
TEST(StockMovements, MovementsStoredWithoutTheirFiguresReplayAtTheNextWrite) {
  Books b;
  const std::string customer = b.contact("Bu Sari");
  b.product("p", "Kopi", 1000, 10);
  b.tick();
  ASSERT_TRUE(b.invoice(customer, Json::array({TradeBooks::line("Kopi", 2, 5000, "p")})).ok);
  b.exec("UPDATE stock_movements SET moved = NULL, on_hand = NULL, average = NULL");
  b.tick();
  ASSERT_TRUE(b.invoice(customer, Json::array({TradeBooks::line("Kopi", 3, 5000, "p")})).ok);
  EXPECT_EQ(b.figures("p"), (std::pair<double, double>{5, 1000}));
  EXPECT_EQ(b.app.texts("SELECT on_hand FROM stock_movements ORDER BY created_at, id"),
            (std::vector<std::string>{"10.0", "8.0", "5.0"}));
  // The second sale booked its cost from the replayed log.
  EXPECT_NEAR(b.real("SELECT SUM(credit_amount) FROM journal_lines WHERE account_id = '" + b.account("1-4000") + "'"),
              5000, 1e-9);
}

// A movement stamped ahead of this book's clock (another device's clock
// runs fast) stays before what this book writes after learning of it: a sale
// made here then goes after it, whatever the clock says.
TEST(StockMovements, AWriteGoesAfterEveryMovementItsBookAlreadyHolds) {
  Books b;
  b.product("p", "Kopi", 1000, 10);
  b.app.set_now(parse_utc("2025-03-15T08:00:00"));
  ASSERT_TRUE(b.append("p", "ahead", {-4, 1000, false, 0}).ok());
  b.exec("UPDATE stock_movements SET created_at = '2025-03-15T09:00:00.5+00:00' WHERE id = 'ahead'");
  ASSERT_TRUE(b.replayed("p") == (std::pair<double, double>{6, 1000}));
  b.app.ok("record_product_sale", {{"productId", "p"}, {"quantity", 1}});
  EXPECT_EQ(b.app.texts("SELECT created_at || ' ' || on_hand FROM stock_movements WHERE kind = 'sale' ORDER BY "
                        "created_at, id"),
            (std::vector<std::string>{"2025-03-15T09:00:00.5+00:00 6.0", "2025-03-15T09:00:00.501+00:00 5.0"}));
}

TEST(StockMovements, AMovementArrivingTwiceMovesTheStockOnce) {
  Books b;
  const auto p = b.product_row("p");
  ASSERT_TRUE(b.append(p, "m-1", {10, 1000, true, 1}).ok());
  ASSERT_TRUE(b.append(p, "m-2", {-3, 1000, false, 2}).ok());
  // The same id again, even carrying other figures: stored once, as first given.
  auto again = b.append(p, "m-2", {-30, 5, false, 0});
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(*again);
  EXPECT_EQ(b.figures(p), (std::pair<double, double>{7, 1000}));
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM stock_movements"), 2);
}

TEST(StockMovements, AMovementOfAProductNotStoredWaitsForIt) {
  Books b;
  ASSERT_TRUE(b.append("later", "m-1", {-2, 0, false, 5}).ok());
  b.product_row("later");
  ASSERT_TRUE(b.append("later", "m-0", {10, 500, true, 1}).ok());
  EXPECT_EQ(b.figures("later"), (std::pair<double, double>{8, 500}));
}

TEST(StockMovements, EveryWriteThatMovesStockRecordsWhatItMovedBookedByItsEntry) {
  Books b;
  const std::string customer = b.contact("Bu Sari");
  const std::string supplier = b.contact("CV Pemasok", "supplier");
  const Json product = b.app.ok("create_product", {{"input",
                                                    {{"organization_id", b.org},
                                                     {"name", "Kopi"},
                                                     {"unit", "pcs"},
                                                     {"initial_quantity", 10},
                                                     {"initial_cost", 1000}}}});
  const std::string p = product["id"];
  EXPECT_EQ(b.app.texts("SELECT id FROM stock_movements"), std::vector<std::string>{db::opening_movement_id(b.org, p)});

  b.tick();
  ASSERT_TRUE(b.invoice(customer, Json::array({TradeBooks::line("Kopi", 2, 5000, p), TradeBooks::line("Kopi", 1, 5000, p),
                                               TradeBooks::line("Ongkir", 1, 10000)}))
                  .ok);
  b.tick();
  ASSERT_TRUE(b.bill(supplier, Json::array({TradeBooks::line("Kopi", 5, 1300, p)}), "inventory").ok);
  b.tick();
  ASSERT_TRUE(b.bill(supplier, Json::array({TradeBooks::line("Kopi", 99, 1, p)}), "expense").ok);
  b.app.set_now(parse_utc("2025-03-16T08:00:00"));
  const Json counted = b.app.ok(
      "stock_opname", {{"input", {{"organization_id", b.org}, {"items", Json::array({{{"product_id", p}, {"physical_count", 11}}})}}}});
  b.app.set_now(parse_utc("2025-03-17T08:00:00"));
  b.app.ok("record_product_purchase", {{"productId", p}, {"quantity", 1}, {"costPerUnit", 2025}});
  b.app.set_now(parse_utc("2025-03-18T08:00:00"));
  EXPECT_EQ(b.app.ok("record_product_sale", {{"productId", p}, {"quantity", 2}}), 2400.0);

  EXPECT_EQ(b.movements(p), (std::vector<std::string>{
                                "opening 10.0 1000.0 1 -",
                                "sale -2.0 1000.0 0 invoice",
                                "sale -1.0 1000.0 0 invoice",
                                "purchase 5.0 1300.0 1 bill",
                                "count -1.0 1125.0 0 adjustment",
                                "purchase 1.0 2025.0 1 -",
                                "sale -2.0 1200.0 0 -",
                            }));
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM stock_movements WHERE journal_entry_id = '" +
                        counted["journal_entry_id"].get<std::string>() + "'"),
            1);
  const auto stored = b.figures(p);
  EXPECT_EQ(stored.first, 10);
  EXPECT_EQ(b.replayed(p), stored);

  // A refused write records nothing.
  const auto before = b.app.count("SELECT COUNT(*) FROM stock_movements");
  b.exec("UPDATE accounts SET code = '1-3999' WHERE code = '1-3000'");
  EXPECT_FALSE(b.invoice(customer, Json::array({TradeBooks::line("Kopi", 1, 5000, p)})).ok);
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM stock_movements"), before);
  EXPECT_EQ(b.figures(p), stored);
}

TEST(StockMovements, AnImportedProductOpensWithItsStockAndCost) {
  Books b;
  b.app.ok("import_products_csv",
           {{"input",
             {{"organization_id", b.org},
              {"csv_content", "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\nGula,G-1,,kg,12.500,15.000,40\n"}}}});
  const std::string p = b.app.texts("SELECT id FROM products").at(0);
  EXPECT_EQ(b.movements(p), std::vector<std::string>{"import 40.0 12500.0 1 -"});
  EXPECT_EQ(b.figures(p), (std::pair<double, double>{40, 12500}));
}

// A count is the quantity found at its time: what arrives stamped before it
// is counted over, what comes after moves from it, and its own movement is
// the difference from the stock just before it. (A count stored before
// counts kept what they found moves by its difference.)
TEST(StockMovements, ACountSetsTheStockToWhatItFoundWhateverArrivesBeforeIt) {
  struct Move {
    const char* id;
    const char* at;  // the second of 2025-03-15T08:00
    double quantity;
    std::optional<double> counted;
  };
  struct Case {
    const char* name;
    std::vector<Move> arriving;  // in the order they arrive
    double quantity;
    std::vector<std::string> moved;  // by each movement, in replay order
  };
  const std::vector<Case> cases = {
      {"a sale learned after the count, stamped before it, is counted over",
       {{"count", "20", -2, 8}, {"sale", "10", -3, std::nullopt}},
       8,
       {"10.0", "-3.0", "1.0"}},
      {"a sale after the count moves from what it found",
       {{"count", "20", -2, 8}, {"sale", "30", -1, std::nullopt}},
       7,
       {"10.0", "-2.0", "-1.0"}},
      {"two counts that both found 8 of 10 leave 8, the second moving nothing",
       {{"count-2", "20", -2, 8}, {"count-1", "10", -2, 8}},
       8,
       {"10.0", "-2.0", "0.0"}},
      {"a count that kept no quantity found moves by its difference",
       {{"count", "20", -2, std::nullopt}, {"sale", "10", -3, std::nullopt}},
       5,
       {"10.0", "-3.0", "-2.0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Books b;
    const auto p = b.product_row("p");
    ASSERT_TRUE(b.add({"opening", b.org, p, 10, 1000, true, StockKind::opening, std::nullopt, "2025-03-15T08:00:00+00:00"}).ok());
    for (const auto& m : c.arriving) {
      const bool count = std::string(m.id).starts_with("count");
      ASSERT_TRUE(b.add({m.id, b.org, p, m.quantity, 1000, false, count ? StockKind::count : StockKind::sale, std::nullopt,
                         std::string("2025-03-15T08:00:") + m.at + "+00:00", m.counted})
                      .ok());
    }
    EXPECT_EQ(b.figures(p), (std::pair<double, double>{c.quantity, 1000}));
    EXPECT_EQ(b.app.texts("SELECT moved FROM stock_movements ORDER BY created_at, id"), c.moved);
    EXPECT_EQ(b.replayed(p), b.figures(p));
  }
}

// A void takes back what the voided movement moved at its place in the log,
// as the log now replays it: a count's difference once a sale before it
// arrived, a sale's goods at the cost they left at once a purchase before it
// arrived. The stock is then what the log gives without the voided write.
TEST(StockMovements, AVoidTakesBackWhatItsMovementMovesAtItsPlaceInTheLogNow) {
  const std::string learned_late = "2025-03-15T08:00:30+00:00";  // between the opening's time and the write's
  auto voided = [](Books& b, const std::string& entry) {
    b.tick();
    ASSERT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", entry}}).ok);
  };
  {
    SCOPED_TRACE("a count");
    Books b;
    b.product("p", "Kopi", 1000, 10);
    b.tick();
    const std::string count = b.app.ok("stock_opname", {{"input",
                                                         {{"organization_id", b.org},
                                                          {"items", Json::array({{{"product_id", "p"},
                                                                                  {"physical_count", 8}}})}}}})
                                  ["journal_entry_id"];
    ASSERT_TRUE(b.add({"late", b.org, "p", -3, 1000, false, StockKind::sale, std::nullopt, learned_late}).ok());
    EXPECT_EQ(b.figures("p"), (std::pair<double, double>{8, 1000}));
    voided(b, count);
    EXPECT_EQ(b.figures("p"), (std::pair<double, double>{7, 1000}));
  }
  {
    SCOPED_TRACE("a sale");
    Books b;
    const std::string customer = b.contact("Bu Sari");
    b.product("p", "Kopi", 1000, 10);
    b.tick();
    ASSERT_TRUE(b.invoice(customer, Json::array({TradeBooks::line("Kopi", 5, 5000, "p")})).ok);
    const std::string sale = b.app.texts("SELECT id FROM journal_entries WHERE source_type = 'invoice'").at(0);
    ASSERT_TRUE(b.add({"late", b.org, "p", 5, 2000, true, StockKind::purchase, std::nullopt, learned_late}).ok());
    EXPECT_EQ(b.figures("p").first, 10);
    voided(b, sale);
    EXPECT_EQ(b.figures("p").first, 15);
    EXPECT_NEAR(b.figures("p").second, (10 * 1000.0 + 5 * 2000.0) / 15, 1e-9);
  }
}

// A void takes back what its entry moved, booked by the reversal: a sale's
// goods come back at the cost they left at, a purchase leaves at its own, a
// count's difference is undone; the stock is what it would be without the
// voided write.
TEST(StockMovements, AVoidTakesBackWhatItsEntryMoved) {
  Books b;
  const std::string customer = b.contact("Bu Sari");
  const std::string supplier = b.contact("CV Pemasok", "supplier");
  const std::string p = b.app.ok("create_product", {{"input",
                                                     {{"organization_id", b.org},
                                                      {"name", "Kopi"},
                                                      {"unit", "pcs"},
                                                      {"initial_quantity", 10},
                                                      {"initial_cost", 1000}}}})["id"];
  auto entry_of = [&](const std::string& source_type) {
    return b.app.texts("SELECT id FROM journal_entries WHERE source_type = '" + source_type +
                       "' ORDER BY entry_number DESC LIMIT 1")
        .at(0);
  };
  auto void_entry = [&](const std::string& id) {
    b.tick();
    ASSERT_TRUE(b.app.call("delete_journal_entry", {{"journalEntryId", id}}).ok);
  };

  b.tick();
  ASSERT_TRUE(b.invoice(customer, Json::array({TradeBooks::line("Kopi", 3, 5000, p)})).ok);
  const std::string sale = entry_of("invoice");
  EXPECT_EQ(b.figures(p), (std::pair<double, double>{7, 1000}));
  b.tick();
  ASSERT_TRUE(b.bill(supplier, Json::array({TradeBooks::line("Kopi", 5, 1600, p)}), "inventory").ok);
  const std::string purchase = entry_of("bill");
  EXPECT_EQ(b.figures(p), (std::pair<double, double>{12, 1250}));
  b.tick();
  b.app.ok("stock_opname",
           {{"input", {{"organization_id", b.org}, {"items", Json::array({{{"product_id", p}, {"physical_count", 11}}})}}}});
  const std::string count = entry_of("adjustment");

  void_entry(count);
  EXPECT_EQ(b.figures(p), (std::pair<double, double>{12, 1250}));
  void_entry(purchase);
  EXPECT_EQ(b.figures(p), (std::pair<double, double>{7, 1000}));
  void_entry(sale);
  EXPECT_EQ(b.figures(p), (std::pair<double, double>{10, 1000}));
  // Each reversal is booked by the reversal entry of what it takes back.
  EXPECT_EQ(b.app.texts("SELECT m.quantity || ' ' || m.enters_average || ' ' || j.source_id FROM stock_movements m "
                        "JOIN journal_entries j ON j.id = m.journal_entry_id WHERE m.kind = 'reversal' ORDER BY "
                        "m.quantity"),
            (std::vector<std::string>{"-5.0 1 " + purchase, "1.0 0 " + count, "3.0 1 " + sale}));
  EXPECT_EQ(b.replayed(p), (std::pair<double, double>{10, 1000}));
  // The inventory account agrees with the stock: the opening never reached it.
  EXPECT_NEAR(b.real("SELECT SUM(debit_amount - credit_amount) FROM journal_lines WHERE account_id = '" +
                     b.account("1-4000") + "'"),
              0, 1e-6);
}

// Every way a product comes into the books gives it its opening, so that the
// first movement after it counts from its stock: the catalogue, the import,
// the demo business, and the start of a book whose products were stored
// before the log existed (the opening under the same id on every
// installation).
TEST(StockMovements, ProductsStoredBeforeTheLogOpenAtTheirFiguresOnTheNextStart) {
  const auto dir = testing::make_temp_dir();
  std::string org;
  {
    testing::TestApp app(testing::TestApp::ExistingFolder{dir}, parse_utc("2025-03-15T08:00:00"));
    org = app.create_org();
    ASSERT_TRUE(app.call("seed_sample_data").ok);
    auto db = app.db().lock();
    ASSERT_TRUE(db->conn().execute_batch(
        "INSERT INTO products (id, organization_id, name, unit, average_cost, quantity_on_hand, created_at, "
        "updated_at) VALUES ('old', '" + org + "', 'Teh', 'pcs', 2500, 12.5, '2024-01-01T00:00:00+00:00', 't')"));
  }
  testing::TestApp app(testing::TestApp::ExistingFolder{dir}, parse_utc("2025-03-16T08:00:00"));
  EXPECT_EQ(app.texts("SELECT id || ' ' || kind || ' ' || quantity || ' ' || unit_cost || ' ' || created_at FROM "
                      "stock_movements WHERE product_id = 'old'"),
            std::vector<std::string>{db::opening_movement_id(org, "old") +
                                     " opening 12.5 2500.0 2024-01-01T00:00:00+00:00"});
  // Every product has its one opening, and its figures are what its movements give.
  EXPECT_EQ(app.count("SELECT COUNT(*) FROM products p WHERE (SELECT COUNT(*) FROM stock_movements m WHERE "
                      "m.product_id = p.id AND m.journal_entry_id IS NULL) <> 1"),
            0);
  const auto figures = app.texts("SELECT id || ' ' || quantity_on_hand || ' ' || average_cost FROM products ORDER BY id");
  const auto ids = app.texts("SELECT id FROM products");
  {
    auto db = app.db().lock();
    for (const auto& id : ids) ASSERT_TRUE(replay_product(*db, id).ok());
  }
  EXPECT_EQ(app.texts("SELECT id || ' ' || quantity_on_hand || ' ' || average_cost FROM products ORDER BY id"), figures);
  EXPECT_GT(figures.size(), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bukira::inventory
