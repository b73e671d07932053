/*
 * Runs the product and stock commands through the app's call interface, on a fresh book per test
 * or case, and checks the reply as well as the rows left in the database. The fixtures build on
 * one another: Shop holds an organisation, Stock adds a product with an opening movement and a way
 * to insert invoices and bills, and Count adds the stock count. The app's clock is set by the
 * test, so time stamps and entry dates are exact values. Refusal tests compare rows before and
 * after, because a command that fails halfway must leave nothing behind.
 */
#include "commands/inventory/products.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/text_limits.h"
#include "ledger/posting.h"
#include "reply/json.h"
#include "support/machine_zone.h"
#include "support/test_app.h"
#include "support/texts.h"

namespace bukira::commands {
namespace {

using command::Json;
using testing::TestApp;

// The order of the members matters: app must exist before create_org runs on it. The clock stands
// at 08:00 UTC on 15 March 2025 until a test moves it.
struct Shop {
  TestApp app{parse_utc("2025-03-15T08:00:00")};
  std::string org = app.create_org();

  Json create(const std::string& name, double cost, double quantity, Json extra = Json::object()) {
    Json input = {{"organization_id", org}, {"name", name},          {"unit", "pcs"},
                  {"initial_cost", cost},   {"initial_quantity", quantity}};
    for (auto& [key, value] : extra.items()) input[key] = value;
    return app.ok("create_product", {{"input", input}});
  }
  std::string id_of(const std::string& name, double cost = 1000, double quantity = 10) {
    return create(name, cost, quantity)["id"].get<std::string>();
  }
  Json list() { return app.ok("list_products", {{"organizationId", org}}); }
  Json summary() { return app.ok("get_product_summary", {{"organizationId", org}}); }
  void exec(const std::string& sql) {
    // The lock is held for this one batch and released on return, so the next command can take it.
    // A failed ASSERT in here leaves the helper but not the test that called it.
    auto db = app.db().lock();
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->conn().execute_batch(sql)) << sql;
  }
  std::vector<std::string> row(const std::string& id) {
    // In SQL, joining NULL with || makes the whole result NULL, so the nullable columns are
    // coalesced. The time stamp comes last, which lets other tests cut it off after the final
    // pipe.
    return app.texts("SELECT coalesce(sku, 'NULL') || '|' || coalesce(category, 'NULL') || '|' || unit || '|' || "
                     "average_cost || '|' || selling_price || '|' || quantity_on_hand || '|' || is_active || '|' || "
                     "updated_at FROM products WHERE id = '" +
                     id + "'");
  }
};

TEST(CreateProduct, RepliesTheProductInFieldOrderAndStoresNullsForAbsentOptionals) {
  Shop s;
  // The sku is an explicit null, while category and selling_price are left out. The first two are
  // stored as NULL and the price as 0.
  auto out = s.app.call("create_product", {{"input",
                                            {{"organization_id", s.org},
                                             {"name", "Kaos Polo Ukuran L"},
                                             {"sku", nullptr},
                                             {"unit", "pcs"},
                                             {"initial_cost", 150000},
                                             {"initial_quantity", 12.5}}}});
  ASSERT_TRUE(out.ok) << out.text;
  const std::string id = out.json()["id"];
  // The raw text is compared, since parsed JSON would hide the order of the fields and the form of
  // the numbers, such as 150000.0.
  EXPECT_EQ(out.text, R"({"id":")" + id + R"(","organization_id":")" + s.org +
                          R"(","name":"Kaos Polo Ukuran L","sku":null,"category":null,"unit":"pcs",)"
                          R"("average_cost":150000.0,"selling_price":0.0,"quantity_on_hand":12.5,"is_active":true})");
  EXPECT_EQ(s.row(id), std::vector<std::string>{"NULL|NULL|pcs|150000.0|0.0|12.5|1|2025-03-15T08:00:00+00:00"});
  EXPECT_EQ(s.app.texts("SELECT action || '|' || entity_type || '|' || entity_id || '|' || description FROM "
                        "audit_log WHERE organization_id = '" +
                        s.org + "' AND entity_type = 'product'"),
            std::vector<std::string>{"create|product|" + id + "|Produk: Kaos Polo Ukuran L"});
  // The opening stock stays out of the ledger.
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM journal_entries"), 0);
}

TEST(CreateProduct, KeepsAnEmptySkuAsTextAndAcceptsWhatTheTypesAllow) {
  Shop s;
  // An empty name, zero cost and zero quantity are accepted, and the empty sku is not turned into
  // NULL: the stored row starts with nothing before its first pipe.
  auto p = s.create("", 0, 0, {{"sku", ""}, {"category", "Tas"}, {"selling_price", 650000}});
  EXPECT_EQ(p["sku"], "");
  EXPECT_EQ(p["category"], "Tas");
  EXPECT_EQ(p["selling_price"], 650000.0);
  EXPECT_EQ(s.row(p["id"]), std::vector<std::string>{"|Tas|pcs|0.0|650000.0|0.0|1|2025-03-15T08:00:00+00:00"});
}

TEST(CreateProduct, RefusalsWriteNothing) {
  Shop s;
  struct Case {
    const char* name;
    std::string args;
    std::string error;
  };
  // The arguments are raw JSON text so that malformed shapes can be sent. The unknown organisation
  // is caught by the foreign key when the row is inserted; the other cases fail while the
  // arguments are read. In "no unit" the missing field is reported although organisation "x" does
  // not exist either.
  const std::vector<Case> cases = {
      {"unknown organisation",
       R"({"input":{"organization_id":"no-such-org","name":"A","unit":"pcs","initial_cost":1,"initial_quantity":1}})",
       "FOREIGN KEY constraint failed"},
      {"no unit", R"({"input":{"organization_id":"x","name":"A","initial_cost":1,"initial_quantity":1}})",
       "invalid args `input` for command `create_product`: missing field `unit`"},
      {"input of the wrong kind", R"({"input":"A"})",
       "invalid args `input` for command `create_product`: invalid type: string \"A\", expected struct "
       "CreateProductInput"},
      {"short array", R"({"input":["x","A"]})",
       "invalid args `input` for command `create_product`: invalid length 2, expected struct CreateProductInput "
       "with 8 elements"},
      {"no input", R"({})", "command create_product missing required key input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto out = s.app.call("create_product", c.args);
    ASSERT_FALSE(out.ok);
    // A match anywhere in the message is enough, so the expected text may be a part of it.
    EXPECT_NE(out.text.find(c.error), std::string::npos) << out.text;
    EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM products"), 0);
    // Counting by entity type keeps audit rows of other kinds out of the figure.
    EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM audit_log WHERE entity_type = 'product'"), 0);
  }
}

TEST(ListProducts, ListsActiveProductsInByteOrderOfName) {
  Shop s;
  s.id_of("apel");
  s.id_of("Zaitun");
  s.id_of("Mangga");
  s.id_of("Mangga");
  const auto gone = s.id_of("Anggur");
  // Deleting a product clears its is_active flag and keeps the row, which is why it drops out of
  // the list.
  s.app.ok("delete_product", {{"productId", gone}});
  std::vector<std::string> names;
  for (const auto& p : s.list()) {
    names.push_back(p["name"]);
    EXPECT_EQ(p["is_active"], true);
  }
  // Byte order puts capitals before small letters, so "Zaitun" comes before "apel". Two products
  // may share a name.
  EXPECT_EQ(names, (std::vector<std::string>{"Mangga", "Mangga", "Zaitun", "apel"}));

  Shop other;
  EXPECT_EQ(other.list(), Json::array());
}

TEST(ListProducts, AnUnreadablePriceReadsAsZeroButAnUnreadableCostFailsTheList) {
  Shop s;
  const auto id = s.id_of("Sepatu");
  // SQLite stores text that does not look like a number even in a numeric column, which makes such
  // a row possible. The selling price falls back to 0 when read, whereas the average cost does
  // not, and one such row fails the whole list.
  s.exec("UPDATE products SET selling_price = 'mahal' WHERE id = '" + id + "'");
  EXPECT_EQ(s.list()[0]["selling_price"], 0.0);
  s.exec("UPDATE products SET average_cost = 'murah' WHERE id = '" + id + "'");
  auto out = s.app.call("list_products", {{"organizationId", s.org}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.text, "Invalid column type Text at index: 6, name: average_cost");
}

TEST(UpdateProduct, ReplacesTheDescriptiveFieldsOnlyAndClearsWhatIsLeftOut) {
  Shop s;
  const auto id = s.create("Tas", 450000, 15, {{"sku", "SKU-003"}, {"category", "Tas"}, {"selling_price", 650000}})["id"]
                      .get<std::string>();
  // Deactivated before the update, to show that an update neither needs an active product nor
  // makes it active again: is_active is still 0 below.
  s.app.ok("delete_product", {{"productId", id}});
  s.app.set_now(parse_utc("2025-03-16T09:30:00"));
  EXPECT_TRUE(s.app.ok("update_product", {{"input", {{"id", id}, {"name", "Tas Ransel"}, {"unit", "box"}}}}).is_null());
  // Name, unit and time stamp are new. The sku, category and selling price were left out of the
  // input and are cleared to NULL, NULL and 0. Average cost and quantity keep their values.
  EXPECT_EQ(s.row(id), std::vector<std::string>{"NULL|NULL|box|450000.0|0.0|15.0|0|2025-03-16T09:30:00+00:00"});
  EXPECT_EQ(s.app.texts("SELECT name FROM products WHERE id = '" + id + "'"), std::vector<std::string>{"Tas Ransel"});

  // An unknown id is no error for either command: both answer null and no row is created.
  EXPECT_TRUE(s.app.ok("update_product", {{"input", {{"id", "no-such"}, {"name", "X"}, {"unit", "pcs"}}}}).is_null());
  EXPECT_TRUE(s.app.ok("delete_product", {{"productId", "no-such"}}).is_null());
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM products WHERE name = 'X'"), 0);
}

TEST(ProductSummary, CountsActiveProductsByStockBounds) {
  Shop s;
  EXPECT_EQ(s.summary(), (Json{{"total_products", 0}, {"out_of_stock", 0}, {"low_stock", 0},
                               {"total_inventory_value", 0.0}}));
  // The bounds are checked from both sides. A quantity of 5 is not low, while 4.999 and 0.5 are; 0
  // and below count as out of stock and not as low.
  s.id_of("Lima", 100, 5);
  s.id_of("Hampir lima", 100, 4.999);
  s.id_of("Nol", 100, 0);
  // Sales may take the stock below zero.
  s.app.ok("record_product_sale", {{"productId", s.id_of("Minus", 1000, 0)}, {"quantity", 2}});
  s.id_of("Setengah", 10, 0.5);
  const auto gone = s.id_of("Dihapus", 1000000, 3);
  s.app.ok("delete_product", {{"productId", gone}});
  const auto summary = s.summary();
  // The deactivated product is left out of the count and of the value, to which it would have
  // added 3,000,000.
  EXPECT_EQ(summary["total_products"], 5);
  EXPECT_EQ(summary["out_of_stock"], 2);
  EXPECT_EQ(summary["low_stock"], 2);
  // The stock of -2 at 1,000 counts with its sign, so the total is 500 + 499.9 + 0 - 2000 + 5 =
  // -995.1.
  EXPECT_NEAR(summary["total_inventory_value"].get<double>(), 500 + 499.9 + 0 - 2000 + 5, 1e-9);
}

// Stock movements

struct Stock : Shop {
  std::string product = id_of("Beras", 1000, 10);
  int documents = 0;

  // The product's stock opens at these figures instead: its log replays
  // from them at its next write.
  void open_at(double quantity, double average_cost) {
    // The opening is changed in the movement log and not on the product row, so the row keeps its
    // old figures until a movement is written. Movements already recorded stay and are replayed on
    // top of the new opening.
    exec("UPDATE stock_movements SET quantity = " + std::to_string(quantity) + ", unit_cost = " +
         std::to_string(average_cost) + " WHERE product_id = '" + product + "' AND kind = 'opening'");
    // Clears the running quantity on the product's movements, so that figures worked out from the
    // old opening do not stay in the log.
    exec("UPDATE stock_movements SET on_hand = NULL WHERE product_id = '" + product + "'");
  }

  // Looks the product up in the list of active products, so a deactivated one gives null.
  Json product_row() {
    for (const auto& p : app.ok("list_products", {{"organizationId", org}})) {
      if (p["id"] == product) return p;
    }
    return nullptr;
  }
  std::string account(const std::string& code) {
    return app.texts("SELECT id FROM accounts WHERE organization_id = '" + org + "' AND code = '" + code + "'").at(0);
  }
  // An invoice or bill as the sales and purchase commands leave it: the
  // document, its lines and its posted entry.
  std::string document(const char* kind, const std::string& date, std::vector<std::pair<std::string, double>> lines,
                       const std::string& created_at = "2025-03-01T00:00:00+00:00", double unit_price = 100) {
    const bool invoice = std::string(kind) == "invoice";
    const std::string id = std::string(kind) + "-" + std::to_string(++documents);
    // The counter is shared by both kinds, so numbers have gaps within a kind: an invoice, then
    // two bills, give INV-1, B-2 and B-3.
    const std::string number = (invoice ? "INV-" : "B-") + std::to_string(documents);
    // The documents share one contact. OR IGNORE makes the insert do nothing from the second
    // document on.
    exec("INSERT OR IGNORE INTO contacts (id, organization_id, name, contact_type, created_at, updated_at) VALUES "
         "('c-1', '" + org + "', 'Mitra', 'both', 'x', 'x')");
    if (invoice) {
      exec("INSERT INTO invoices (id, organization_id, invoice_number, contact_id, date, due_date, total_amount, "
           "created_at, updated_at) VALUES ('" + id + "', '" + org + "', '" + number + "', 'c-1', '" + date + "', '" +
           date + "', 0, '" + created_at + "', 'x')");
    } else {
      exec("INSERT INTO bills (id, organization_id, bill_number, contact_id, date, due_date, category, created_at, "
           "updated_at) VALUES ('" + id + "', '" + org + "', '" + number + "', 'c-1', '" + date + "', '" + date +
           "', 'expense', '" + created_at + "', 'x')");
    }
    // Numbers the lines within the document. The same product may appear on several lines, and
    // their ids still differ.
    int n = 0;
    for (const auto& [product_id, quantity] : lines) {
      exec(std::string("INSERT INTO ") + (invoice ? "invoice_lines (id, invoice_id" : "bill_lines (id, bill_id") +
           ", product_id, description, quantity, unit_price, amount) VALUES ('" + id + "-" + std::to_string(++n) +
           "', '" + id + "', '" + product_id + "', 'x', " + std::to_string(quantity) + ", " +
           std::to_string(unit_price) + ", 0)");
    }
    const auto cash = account("1-1000");
    const auto revenue = account("4-1000");
    // Taken after the last exec, which locks the database for itself.
    auto db = app.db().lock();
    EXPECT_TRUE(db.ok());
    // A token entry of 1 against 1, whatever the lines say. What matters to the tests is that it
    // balances and that its source type and id point at the document.
    auto posted = ledger::post_entry(*db, {org, date, (invoice ? "Faktur " : "Pembelian ") + number, kind, id,
                                           {{cash, 1, 0, std::nullopt}, {revenue, 0, 1, std::nullopt}}});
    EXPECT_TRUE(posted.ok());
    return id;
  }
};

TEST(RecordProductPurchase, RecomputesTheMovingAverage) {
  struct Case {
    const char* name;
    double on_hand, average, quantity, cost;
    double new_quantity, new_average;
  };
  // The first case is the weighted average: (10 x 1,000 + 5 x 1,300) / 15 = 1,100. With nothing on
  // hand, or less, the old average has no goods behind it, so the purchase's cost replaces it even
  // when the stock stays negative.
  const std::vector<Case> cases = {
      {"stock 10 at 1,000 plus 5 at 1,300", 10, 1000, 5, 1300, 15, 1100},
      {"first purchase takes its own cost", 0, 777, 4, 2500, 4, 2500},
      {"negative stock takes the purchase's cost", -5, 1000, 10, 1200, 5, 1200},
      {"negative stock brought to zero takes the purchase's cost", -5, 1000, 5, 900, 0, 900},
      {"stock still negative takes the purchase's cost", -5, 1000, 3, 900, -2, 900},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stock s;
    // Opened through the log, because the purchase works the figures out anew from there.
    s.open_at(c.on_hand, c.average);
    s.app.set_now(parse_utc("2025-03-20T10:00:00"));
    auto reply = s.app.ok("record_product_purchase",
                          {{"productId", s.product}, {"quantity", c.quantity}, {"costPerUnit", c.cost}});
    EXPECT_EQ(reply["quantity_on_hand"], c.new_quantity);
    EXPECT_NEAR(reply["average_cost"].get<double>(), c.new_average, 1e-9);
    EXPECT_EQ(reply["name"], "Beras");
    // Takes what follows the last pipe of the row, its updated_at.
    EXPECT_EQ(s.row(s.product)[0].substr(s.row(s.product)[0].rfind('|') + 1), "2025-03-20T10:00:00+00:00");
    EXPECT_EQ(s.product_row()["average_cost"], reply["average_cost"]);
  }
}

// The one rule of the stock's figures, on a stock of quantity, average cost
// and whole-sen value: what each kind of step leaves, and by how much it
// moves the value (what its entry books, to the sen).
TEST(StockStep, OneRuleForEveryMovement) {
  struct Case {
    const char* name;
    inventory::StockFigures before;
    inventory::StockStep step;
    inventory::StockFigures after;
    double moved_value;
  };
  // A step without a cost of its own: its goods move at the average cost.
  const std::optional<double> alone;
  // A sale is rounded to the sen and the rest carries the difference: one of three pieces worth
  // 3,001 takes 1,000.33, leaving 2,000.67 at an average of 1,000.335. Selling the last pieces
  // takes the whole value, so no sen is left on an empty stock. Costing a shortfall anew moves
  // value too: from -300 to 50 is a movement of 350.
  const std::vector<Case> cases = {
      {"stock on hand is weighted with the purchase", {10, 1000, 10000}, {5, 1300}, {15, 1100, 16500}, 6500},
      {"no stock takes the purchase's cost", {0, 777, 0}, {4, 2500}, {4, 2500, 10000}, 10000},
      {"a shortfall is costed anew at the purchase's cost", {-3, 100, -300}, {4, 50}, {1, 50, 50}, 350},
      {"a purchase short of a shortfall leaves it at its cost", {-3, 100, -300}, {2, 50}, {-1, 50, -50}, 250},
      {"a receipt that empties a stock keeps its average", {5, 100, 500}, {-5, 80}, {0, 100, 0}, -500},
      {"a sale takes its goods at the average, to the sen", {3, 1000.25, 3000.75}, {-1, alone},
       {2, 1000.25, 2000.5}, -1000.25},
      {"a sale's cost is rounded to the sen", {3, 3001.0 / 3, 3001}, {-1, alone}, {2, 1000.335, 2000.67},
       -1000.33},
      {"the sale of all that is left takes all the value", {3, 1000.3333333333334, 3001}, {-3, alone}, {0, 1000.3333333333334, 0},
       -3001},
      {"a sale beyond the stock values the shortfall at the average", {2, 1000.5, 2001}, {-3, alone},
       {-1, 1000.5, -1000.5}, -3001.5},
      {"a count's difference at the average", {10, 1500, 15000}, {-2, alone}, {8, 1500, 12000}, -3000},
      // A positive quantity never carries a negative cost.
      {"taking back more value than is left leaves the stock worth 0", {6, 1000, 6000}, {-5, 13000}, {1, 0, 0},
       -6000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    inventory::StockFigures f = c.before;
    // take_step changes f in place and returns the change in value, so the checks on f have to
    // follow it.
    EXPECT_DOUBLE_EQ(inventory::take_step(f, c.step), c.moved_value);
    EXPECT_DOUBLE_EQ(f.quantity, c.after.quantity);
    EXPECT_DOUBLE_EQ(f.average_cost, c.after.average_cost);
    EXPECT_DOUBLE_EQ(f.value, c.after.value);
  }
}

TEST(RecordProductPurchase, ADeactivatedProductIsRecordedAndRepliedAsInactive) {
  Stock s;
  s.app.ok("delete_product", {{"productId", s.product}});
  // The reply is the one view used here, since a deactivated product is missing from the list.
  auto reply = s.app.ok("record_product_purchase", {{"productId", s.product}, {"quantity", 1}, {"costPerUnit", 1}});
  EXPECT_EQ(reply["is_active"], false);
  EXPECT_EQ(reply["quantity_on_hand"], 11.0);
}

TEST(RecordProductSale, TakesStockOffAtAverageCostBelowZeroToo) {
  Stock s;
  s.open_at(10, 1100);
  s.app.set_now(parse_utc("2025-03-16T08:00:00"));
  // The sale costs 12 x 1,100 = 13,200, including the two pieces beyond the stock. The average
  // stays at 1,100.
  EXPECT_EQ(s.app.ok("record_product_sale", {{"productId", s.product}, {"quantity", 12}}), 13200.0);
  EXPECT_EQ(s.product_row()["quantity_on_hand"], -2.0);
  EXPECT_EQ(s.product_row()["average_cost"], 1100.0);
  // Reopens at 10 pieces without a cost. The earlier sale of 12 is still in the log, so the sale
  // of 1 below ends at 10 - 12 - 1 = -3, and its goods cost 0.
  s.open_at(10, 0);
  s.app.set_now(parse_utc("2025-03-17T08:00:00"));
  EXPECT_EQ(s.app.ok("record_product_sale", {{"productId", s.product}, {"quantity", 1}}), 0.0);
  EXPECT_EQ(s.product_row()["quantity_on_hand"], -3.0);
}

TEST(StockCommands, AnUnknownProductIsRefusedAndNothingIsWritten) {
  Stock s;
  const auto before = s.row(s.product);
  for (const auto& [name, args] : std::vector<std::pair<std::string, Json>>{
           {"record_product_purchase", {{"productId", "no-such"}, {"quantity", 1}, {"costPerUnit", 1}}},
           {"record_product_sale", {{"productId", "no-such"}, {"quantity", 1}}}}) {
    auto out = s.app.call(name, args);
    EXPECT_FALSE(out.ok);
    // The text is the same for a purchase and a sale.
    EXPECT_EQ(out.text, "Produk tidak ditemukan");
  }
  EXPECT_EQ(s.row(s.product), before);
}

TEST(GetProductMutations, MergesSalesAndPurchasesNewestFirstFromPostedDocuments) {
  Stock s;
  EXPECT_EQ(s.app.ok("get_product_mutations", {{"productId", s.product}}), Json::array());
  s.document("invoice", "2025-03-05", {{s.product, 2}, {s.product, 1.5}});
  s.document("bill", "2025-03-05", {{s.product, 10}});
  s.document("bill", "2025-03-09", {{s.product, 4}, {"other", 99}});
  const auto voided = s.document("invoice", "2025-03-12", {{s.product, 7}});
  // Marks the entry as voided while the invoice and its lines stay. The sale of 7 must then be
  // missing from the list although it would be the newest.
  s.exec("UPDATE journal_entries SET source_type = 'voided' WHERE source_id = '" + voided + "'");
  s.document("invoice", "2025-03-01", {{s.product, 3}});

  auto out = s.app.call("get_product_mutations", {{"productId", s.product}});
  ASSERT_TRUE(out.ok) << out.text;
  // Two lines of one invoice stay two separate mutations, and on the same day sales come before
  // purchases. The line for "other" on bill B-3 does not appear, and quantities sold are negative.
  EXPECT_EQ(out.text,
            R"([{"date":"2025-03-09","description":"Pembelian B-3","quantity_change":4.0,"source_type":"purchase"},)"
            R"({"date":"2025-03-05","description":"Faktur INV-1","quantity_change":-2.0,"source_type":"sale"},)"
            R"({"date":"2025-03-05","description":"Faktur INV-1","quantity_change":-1.5,"source_type":"sale"},)"
            R"({"date":"2025-03-05","description":"Pembelian B-2","quantity_change":10.0,"source_type":"purchase"},)"
            R"({"date":"2025-03-01","description":"Faktur INV-5","quantity_change":-3.0,"source_type":"sale"}])");
}

TEST(GetProductMutations, TakesTheFiftyNewestOfEachKind) {
  Stock s;
  for (int day = 1; day <= 60; ++day) {
    char date[16];
    // Spreads 60 days over months of 28: days 1 to 28 fall in January, 29 to 56 in February and 57
    // to 60 on 1 to 4 March. No date is repeated, so the cut at fifty is exact.
    std::snprintf(date, sizeof date, "2025-%02d-%02d", 1 + (day - 1) / 28, 1 + (day - 1) % 28);
    s.document("invoice", date, {{s.product, 1}});
  }
  for (int i = 0; i < 10; ++i) s.document("bill", "2024-06-1" + std::to_string(i), {{s.product, 2}});
  const auto rows = s.app.ok("get_product_mutations", {{"productId", s.product}});
  // Fifty of the 60 sales and all ten purchases. A single limit over both kinds would have left no
  // room for the purchases, which are older than the sales.
  ASSERT_EQ(rows.size(), 60u);
  EXPECT_EQ(rows[0]["date"], "2025-03-04");
  // The fiftieth sale from the end is day 11, which is 11 January.
  EXPECT_EQ(rows[49]["date"], "2025-01-11");  // the ten oldest sales are left out
  EXPECT_EQ(rows[50]["source_type"], "purchase");
  EXPECT_EQ(rows[50]["date"], "2024-06-19");
}

// A line whose document row is gone takes no place among the fifty, however
// new its entry: the older lines with a document fill the list.
TEST(GetProductMutations, LinesWithoutTheirDocumentAreLeftOutBeforeTheFifty) {
  Stock s;
  std::vector<std::string> gone;
  for (int day = 1; day <= 10; ++day) s.document("invoice", "2025-01-" + std::string(day < 10 ? "0" : "") +
                                                                   std::to_string(day), {{s.product, 1}});
  // These 120 sales are newer than the ten of January. If the limit were applied before the
  // missing documents are dropped, they would fill it and the January sales would not be reached.
  for (int i = 0; i < 120; ++i) gone.push_back(s.document("invoice", "2025-02-15", {{s.product, 5}}));
  s.document("bill", "2025-02-20", {{s.product, 2}});
  gone.push_back(s.document("bill", "2025-02-21", {{s.product, 3}}));
  // The invoice and bill lines still refer to these documents, so foreign keys are switched off
  // for the deletion and on again before the command runs.
  s.exec("PRAGMA foreign_keys = OFF");
  // Both deletes run for every id, and the one for the other kind matches nothing.
  for (const auto& id : gone) s.exec("DELETE FROM invoices WHERE id = '" + id + "'; DELETE FROM bills WHERE id = '" + id + "'");
  s.exec("PRAGMA foreign_keys = ON");

  const auto rows = s.app.ok("get_product_mutations", {{"productId", s.product}});
  // Ten sales in January and the one bill that still exists.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(rows[0]["date"], "2025-02-20");
  EXPECT_EQ(rows[0]["quantity_change"], 2.0);
  EXPECT_EQ(rows[1]["date"], "2025-01-10");
  EXPECT_EQ(rows[10]["date"], "2025-01-01");
}

// Stock count

struct Count : Stock {
  // Returns the outcome as it is, so that a test can look at a refusal as well as a reply.
  testing::CallOutcome count(const Json& items) {
    return app.call("stock_opname", {{"input", {{"organization_id", org}, {"items", items}}}});
  }
  static Json item(const std::string& id, double counted) { return {{"product_id", id}, {"physical_count", counted}}; }
  double on_hand(const std::string& id) {
    for (const auto& p : app.ok("list_products", {{"organizationId", org}}))
      if (p["id"] == id) return p["quantity_on_hand"];
    // Stands for a product missing from the list; no test here expects this quantity.
    return -999;
  }
  // "code|debit|credit|text" of the entry's lines, in written order.
  std::vector<std::string> lines(const std::string& entry) {
    // rowid follows the order of insertion, so the debit line written first comes first.
    return app.texts("SELECT a.code || '|' || jl.debit_amount || '|' || jl.credit_amount || '|' || jl.description "
                     "FROM journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE jl.journal_entry_id = '" +
                     entry + "' ORDER BY jl.rowid");
  }
  int64_t entries() { return app.count("SELECT COUNT(*) FROM journal_entries"); }
};

TEST(StockOpname, PostsTheNetValueOfTheDifferencesAtAverageCost) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> stock;  // quantity, average cost per product
    std::vector<double> counted;
    std::vector<std::string> lines;
  };
  // A loss debits 5-4000 and credits 1-4000, and a gain does the reverse. In the mixed case +2 x
  // 1,000 and -1 x 3,000 net to a loss of 1,000, posted as one pair of lines. A net of exactly 0
  // takes the form of a gain with zero amounts.
  const std::vector<Case> cases = {
      {"a loss", {{10, 1500}}, {8},
       {"5-4000|3000.0|0.0|Selisih persediaan (stock opname)", "1-4000|0.0|3000.0|Penyesuaian persediaan berkurang"}},
      {"a gain", {{10, 1500}}, {12},
       {"1-4000|3000.0|0.0|Penyesuaian persediaan bertambah", "5-4000|0.0|3000.0|Selisih persediaan (stock opname)"}},
      {"a gain and a larger loss net to a loss", {{5, 1000}, {5, 3000}}, {7, 4},
       {"5-4000|1000.0|0.0|Selisih persediaan (stock opname)", "1-4000|0.0|1000.0|Penyesuaian persediaan berkurang"}},
      {"differences that net to nothing still post", {{5, 1000}, {5, 1000}}, {6, 4},
       {"1-4000|0.0|0.0|Penyesuaian persediaan bertambah", "5-4000|0.0|0.0|Selisih persediaan (stock opname)"}},
      {"a product at no cost still posts", {{0, 0}}, {15},
       {"1-4000|0.0|0.0|Penyesuaian persediaan bertambah", "5-4000|0.0|0.0|Selisih persediaan (stock opname)"}},
      {"a count of nothing", {{1, 200}}, {0},
       {"5-4000|200.0|0.0|Selisih persediaan (stock opname)", "1-4000|0.0|200.0|Penyesuaian persediaan berkurang"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Count s;
    Json items = Json::array();
    std::vector<std::string> ids;
    for (size_t i = 0; i < c.stock.size(); ++i) {
      // The stock pair holds quantity first, while id_of takes the cost first. "Beras" from the
      // fixture is also in the book but is not counted, so it does not show in the reply.
      ids.push_back(s.id_of("P" + std::to_string(i), c.stock[i].second, c.stock[i].first));
      items.push_back(Count::item(ids.back(), c.counted[i]));
    }
    s.app.set_now(parse_utc("2025-04-30T23:30:00"));
    auto out = s.count(items);
    ASSERT_TRUE(out.ok) << out.text;
    const auto reply = out.json();
    // Adjusted counts the products whose quantity changed, even where the net value is 0.
    EXPECT_EQ(reply["adjusted"], c.stock.size());
    EXPECT_EQ(reply["unchanged"], 0);
    const std::string entry = reply["journal_entry_id"];
    EXPECT_EQ(out.text, R"({"adjusted":)" + std::to_string(c.stock.size()) + R"(,"unchanged":0,"journal_entry_id":")" +
                            entry + R"("})");
    EXPECT_EQ(s.lines(entry), c.lines);
    // The entry has no source document, so source_id is NULL and is coalesced to keep the joined
    // text. It is number 1 because creating the products posted nothing.
    EXPECT_EQ(s.app.texts("SELECT date || '|' || description || '|' || source_type || '|' || coalesce(source_id, "
                          "'NULL') || '|' || entry_number || '|' || created_at FROM journal_entries WHERE id = '" +
                          entry + "'"),
              std::vector<std::string>{"2025-04-30|Stock Opname - Penyesuaian Persediaan|adjustment|NULL|1|"
                                       "2025-04-30T23:30:00+00:00"});
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_EQ(s.on_hand(ids[i]), c.counted[i]);
      EXPECT_EQ(s.row(ids[i])[0].substr(s.row(ids[i])[0].rfind('|') + 1), "2025-04-30T23:30:00+00:00");
    }
    // The count is listed among the period's adjustments.
    const auto listed = s.app.ok("list_adjustment_entries",
                                 {{"organizationId", s.org}, {"periodStart", "2025-04-01"}, {"periodEnd", "2025-04-30"}});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["id"], entry);
  }
}

TEST(StockOpname, CountsWithinAThousandthAreUnchangedAndPostNothing) {
  Count s;
  const auto a = s.id_of("A", 1000, 10);
  const auto b = s.id_of("B", 1000, 10);
  // An empty count is a valid call and answers with zeros.
  EXPECT_EQ(s.count(Json::array()).text, R"({"adjusted":0,"unchanged":0,"journal_entry_id":null})");
  const auto before = s.row(a);
  // 10.001 and 9.9995 lie within 0.001 of the 10 on hand. They are left as they are: the quantity
  // is not nudged to the counted figure, and the product's time stamp stays.
  EXPECT_EQ(s.count({Count::item(a, 10), Count::item(b, 10.001), Count::item(s.product, 9.9995)}).text,
            R"({"adjusted":0,"unchanged":3,"journal_entry_id":null})");
  EXPECT_EQ(s.row(a), before);
  EXPECT_EQ(s.entries(), 0);
  // The differences account is made when there is something to post, so it does not exist yet.
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM accounts WHERE code = '5-4000'"), 0);

  // 10.002 is past the tolerance, so the product takes the counted figure itself.
  auto reply = s.count({Count::item(a, 10.002), Count::item(b, 10)}).json();
  EXPECT_EQ(reply["adjusted"], 1);
  EXPECT_EQ(reply["unchanged"], 1);
  EXPECT_DOUBLE_EQ(s.on_hand(a), 10.002);
}

TEST(StockOpname, CreatesTheDifferencesAccountOnceAndReusesIt) {
  Count s;
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM accounts WHERE code = '5-4000'"), 0);
  // Json::array is spelled out because a braced list with one item may be read as the item itself
  // instead of an array around it.
  ASSERT_TRUE(s.count(Json::array({Count::item(s.product, 9)})).ok);
  EXPECT_EQ(s.app.texts("SELECT name || '|' || account_type || '|' || is_active || '|' || coalesce(parent_id, 'NULL') "
                        "FROM accounts WHERE code = '5-4000'"),
            std::vector<std::string>{"Selisih Persediaan|expense|1|NULL"});
  ASSERT_TRUE(s.count(Json::array({Count::item(s.product, 11)})).ok);
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM accounts WHERE code = '5-4000'"), 1);
  // The second count posts an entry of its own, although it uses the same account.
  EXPECT_EQ(s.app.count("SELECT MAX(entry_number) FROM journal_entries"), 2);
}

TEST(StockOpname, TheSameProductTwiceEndsAtTheLastCountAndValuesTheWholeDifference) {
  Count s;  // Beras: 10 at 1,000
  // The items are applied in turn: from 10 to 7, then from 7 to 4. Adjusted counts the two items,
  // and the two steps of 3 x 1,000 add up to the 6,000 posted.
  auto reply = s.count({Count::item(s.product, 7), Count::item(s.product, 4)}).json();
  EXPECT_EQ(reply["adjusted"], 2);
  EXPECT_EQ(s.on_hand(s.product), 4);
  EXPECT_EQ(s.lines(reply["journal_entry_id"])[0], "5-4000|6000.0|0.0|Selisih persediaan (stock opname)");
}

TEST(StockOpname, AClosedPeriodDoesNotStopTheCount) {
  Count s;
  // The clock has to pass the end of March first, because the closing covers that whole month.
  s.app.set_now(parse_utc("2025-04-01T08:00:00"));  // March has ended
  s.app.ok("finalize_closing",
           {{"organizationId", s.org}, {"periodStart", "2025-03-01"}, {"periodEnd", "2025-03-31"}, {"periodType", "monthly"}});
  // A clock set back puts today inside the closed month again.
  s.app.set_now(parse_utc("2025-03-15T08:00:00"));
  auto out = s.count(Json::array({Count::item(s.product, 8)}));
  ASSERT_TRUE(out.ok) << out.text;
  // The entry takes today's date even though that day lies in the closed month.
  EXPECT_EQ(s.app.texts("SELECT date FROM journal_entries WHERE id = '" + out.json()["journal_entry_id"].get<std::string>() + "'"),
            std::vector<std::string>{"2025-03-15"});
}

TEST(StockOpname, IsDatedTheDayWhereTheBookIsKept) {
  // 18:44 UTC on 17 December is 01:44 on the 18th in Jakarta: the entry
  // takes Jakarta's day, its time stamp stays UTC.
  const testing::MachineZone jakarta("Asia/Jakarta");
  TestApp app(parse_utc("2026-12-17T18:44:00"), TimeZone::machine());
  const std::string org = app.create_org();
  const std::string product = app.ok("create_product", {{"input",
                                                          {{"organization_id", org},
                                                           {"name", "Kopi"},
                                                           {"unit", "pcs"},
                                                           {"initial_cost", 12500},
                                                           {"initial_quantity", 5}}}})["id"];
  // The item sits in an extra pair of braces, so that the array holds one object and not two key
  // and value pairs.
  const auto counted = app.ok(
      "stock_opname",
      {{"input", {{"organization_id", org}, {"items", Json::array({{{"product_id", product}, {"physical_count", 4}}})}}}});
  EXPECT_EQ(app.texts("SELECT date || '|' || created_at FROM journal_entries WHERE id = '" +
                      counted["journal_entry_id"].get<std::string>() + "'"),
            std::vector<std::string>{"2026-12-18|2026-12-17T18:44:00+00:00"});
}

TEST(StockOpname, AnyRefusalLeavesEveryQuantityAndTheLedgerUnchanged) {
  struct Case {
    const char* name;
    std::string setup;
    // Adds a product that does not exist after the two valid items, so the count fails with work
    // already done on those.
    bool unknown_second_item;
    std::string error;
  };
  // Renaming the code to 1-4999 hides the account from a lookup by code. A cost that is not a
  // number is answered as a product not found, and "{}" stands for the id of "Beras", known only
  // at run time.
  const std::vector<Case> cases = {
      {"an unknown product after a counted one", "", true, "Produk no-such-product tidak ditemukan"},
      {"no inventory account",
       "UPDATE accounts SET code = '1-4999' WHERE code = '1-4000'", false, "Akun Persediaan (1-4000) tidak ditemukan"},
      {"a cost that is not a number", "UPDATE products SET average_cost = 'x' WHERE name = 'Beras'", false,
       "Produk {} tidak ditemukan"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Count s;
    const auto other = s.id_of("Gula", 500, 3);
    if (!c.setup.empty()) s.exec(c.setup);
    Json items = {Count::item(other, 1), Count::item(s.product, 2)};
    if (c.unknown_second_item) items.push_back(Count::item("no-such-product", 1));
    // Taken after the setup, so the changes made there do not count as differences.
    const auto before = s.app.texts("SELECT id || '|' || quantity_on_hand || '|' || updated_at FROM products ORDER BY id");
    // Moves the clock on, so that a product touched by the failed count would show a new
    // updated_at.
    s.app.set_now(parse_utc("2025-03-16T08:00:00"));
    auto out = s.count(items);
    ASSERT_FALSE(out.ok);
    std::string expected = c.error;
    if (auto at = expected.find("{}"); at != std::string::npos) expected.replace(at, 2, s.product);
    EXPECT_EQ(out.text, expected);
    EXPECT_EQ(s.app.texts("SELECT id || '|' || quantity_on_hand || '|' || updated_at FROM products ORDER BY id"), before);
    EXPECT_EQ(s.entries(), 0);
    EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM journal_lines"), 0);
    // The differences account must be missing as well: creating it is part of the same
    // all-or-nothing count.
    EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM accounts WHERE code = '5-4000'"), 0);
  }
}

TEST(StockOpname, WithoutAnInventoryAccountACountWithoutDifferencesStillAnswers) {
  Count s;
  // The inventory account is needed for posting, so its absence does not matter while there are no
  // differences.
  s.exec("DELETE FROM accounts WHERE code = '1-4000'");
  EXPECT_EQ(s.count(Json::array({Count::item(s.product, 10)})).text, R"({"adjusted":0,"unchanged":1,"journal_entry_id":null})");
}

// Product import

TEST(ImportProductsCsv, InsertsUsableLinesWithOneTimeStampAndReportsTheRest) {
  Shop s;
  s.id_of("Lama");
  auto out = s.app.call(
      "import_products_csv",
      {{"input",
        {{"organization_id", s.org},
         {"csv_content", "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\n"
                         "Sepatu Pantofel Hitam Ukuran 42,SKU-001,Sepatu,pasang,850.000,1.200.000,25\n"
                         ",tanpa nama\n"
                         "\n"
                         "Rusak,R,,pcs,nan\n"
                         "Kaos Polo Ukuran L;SKU-002;Pakaian;pcs;150.000;350.000;12,5\n"
                         "Sepatu Pantofel Hitam Ukuran 42,SKU-001\n"}}}});
  ASSERT_TRUE(out.ok) << out.text;
  EXPECT_EQ(out.text, R"({"imported":3,"skipped":1,"errors":["Baris 5: Jumlah tidak valid: nan"]})");
  EXPECT_EQ(s.app.texts("SELECT name || '|' || coalesce(sku, 'NULL') || '|' || coalesce(category, 'NULL') || '|' || "
                        "unit || '|' || average_cost || '|' || selling_price || '|' || quantity_on_hand || '|' || "
                        "is_active || '|' || created_at || '|' || updated_at FROM products WHERE name <> 'Lama' "
                        "ORDER BY rowid"),
            (std::vector<std::string>{
                "Sepatu Pantofel Hitam Ukuran 42|SKU-001|Sepatu|pasang|850000.0|1200000.0|25.0|1|"
                "2025-03-15T08:00:00+00:00|2025-03-15T08:00:00+00:00",
                "Kaos Polo Ukuran L|SKU-002|Pakaian|pcs|150000.0|350000.0|12.5|1|"
                "2025-03-15T08:00:00+00:00|2025-03-15T08:00:00+00:00",
                "Sepatu Pantofel Hitam Ukuran 42|SKU-001|NULL|pcs|0.0|0.0|0.0|1|"
                "2025-03-15T08:00:00+00:00|2025-03-15T08:00:00+00:00"}));
  // No ledger, no audit for imported products.
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM journal_entries"), 0);
  // The one audit row belongs to "Lama", which was made with create_product.
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM audit_log WHERE entity_type = 'product'"), 1);
}

// The page quotes every cell of a sheet that holds a comma; split at that
// comma, the row was stored one field off and reported as imported.
TEST(ImportProductsCsv, AQuotedCommaWasSplitAndStoredShiftedAsASuccess) {
  Shop s;
  const auto out = s.app.call(
      "import_products_csv",
      {{"input",
        {{"organization_id", s.org},
         {"csv_content", "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\n"
                         "\"Kaos, Merah\",SKU-K,Pakaian,pcs,150000,350000,100\n"
                         "\"Sepatu \"\"Pantofel\"\", Hitam\",SKU-001,\"Sepatu, Kulit\",pasang,850000,1200000,25\n"
                         "\"Gula Pasir\n1 kg\",GL-1,Bahan,kg,\"14000,5\",16500,\"2,5\"\n"
                         "Kaos Polos,SKU-P,Pakaian,pcs,Rp 150.000,350000,10\n"
                         "Kaos Hitam,SKU-H,Pakaian,pcs,0x10,350000,10"}}}});
  // The call succeeds even when lines are refused; they are listed in the reply's errors.
  ASSERT_TRUE(out.ok) << out.text;
  // Rows are numbered as the sheet numbers them, a cell's line break not counted.
  EXPECT_EQ(out.text,
            R"({"imported":4,"skipped":0,"errors":["Baris 6: Jumlah tidak valid: 0x10"]})");
  // In rowid order the products come back in the order of the sheet's rows. "Gula Pasir" keeps its
  // line break, and its quoted "14000,5" is stored as 14000.5.
  EXPECT_EQ(s.app.texts("SELECT name || '|' || sku || '|' || category || '|' || unit || '|' || average_cost || '|' || "
                        "selling_price || '|' || quantity_on_hand FROM products ORDER BY rowid"),
            (std::vector<std::string>{"Kaos, Merah|SKU-K|Pakaian|pcs|150000.0|350000.0|100.0",
                                      "Sepatu \"Pantofel\", Hitam|SKU-001|Sepatu, Kulit|pasang|850000.0|1200000.0|25.0",
                                      "Gula Pasir\n1 kg|GL-1|Bahan|kg|14000.5|16500.0|2.5",
                                      "Kaos Polos|SKU-P|Pakaian|pcs|150000.0|350000.0|10.0"}));
}

// "2.5" read with its point as grouping was stored as 25 and reported as
// imported. Every row with such a cell is now named, and the rest go in.
TEST(ImportProductsCsv, ADecimalPointWasReadAsGroupingAndStoredTenTimesOver) {
  Shop s;
  const auto out = s.app.ok("import_products_csv",
                            {{"input",
                              {{"organization_id", s.org},
                               {"csv_content", "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\n"
                                               "Beras,B-1,Bahan,kg,12.500,14.000,2.5\n"
                                               "Gula,G-1,Bahan,kg,1.500,\"1.750,5\",1.500\n"
                                               "Minyak,M-1,Bahan,ltr,0.5,1.000.000,3\n"
                                               "Kopi,K-1,Minuman,pcs,1500000,\"2,5\",\"2,5\"\n"}}}});
  // "Beras" fails on its stock and "Minyak" on its purchase price. "1.500" as a stock is accepted
  // and means 1,500, since three digits follow the point.
  EXPECT_EQ(out["imported"], 2);
  EXPECT_EQ(out["errors"], (Json{"Baris 2: Kuantitas tidak valid: 2.5 (gunakan koma untuk desimal: 2,5)",
                                 "Baris 4: Jumlah tidak valid: 0.5 (gunakan koma untuk desimal: 0,5)"}));
  EXPECT_EQ(s.app.texts("SELECT name || '|' || average_cost || '|' || selling_price || '|' || quantity_on_hand "
                        "FROM products ORDER BY rowid"),
            (std::vector<std::string>{"Gula|1500.0|1750.5|1500.0", "Kopi|1500000.0|2.5|2.5"}));
}

TEST(ImportProductsCsv, ALineWithAPriceOrStockOutOfBoundsIsReportedAndTheOthersGoIn) {
  Shop s;
  auto out = s.app.ok("import_products_csv",
                      {{"input",
                        {{"organization_id", s.org},
                         {"csv_content", "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\n"
                                         "Retur,R-1,,pcs,-5.000,10.000,1\n"
                                         "Gudang,G-1,,pcs,1.000,1.500,2.000.000.000\n"
                                         "Mahal,M-1,,pcs,1.000,2.000.000.000.000.000,1\n"
                                         "Sabun,S-1,,pcs,3.000,4.500,12\n"}}}});
  // One line of the four is within bounds. The refused ones are reported under their own line
  // numbers, each for its first bad value.
  EXPECT_EQ(out["imported"], 1);
  EXPECT_EQ(out["errors"], (Json{"Baris 2: Jumlah tidak valid: -5000", "Baris 3: Kuantitas tidak valid: 2e+09",
                                 "Baris 4: Jumlah tidak valid: 2000000000000000 (harus di bawah 10.000.000.000.000)"}));
  EXPECT_EQ(s.app.texts("SELECT name FROM products"), std::vector<std::string>{"Sabun"});
}

TEST(ImportProductsCsv, ALineWithAnOverlongTextIsReportedAndTheOthersGoIn) {
  Shop s;
  // The text of five million letters stays under the 20 MB limit for the whole file, so it is the
  // limit on a single field that refuses the line and lets the next one in.
  auto out = s.app.ok("import_products_csv",
                      {{"input",
                        {{"organization_id", s.org},
                         {"csv_content", "nama,sku,kategori,satuan,harga_beli,harga_jual,stok_awal\n"
                                         "Kopi Bubuk," + testing::repeated("K", 5000000) + ",Minuman,pcs,1,2,3\n"
                                         "Gula Pasir,G-1,Bahan,kg,12.500,15.000,40\n"}}}});
  EXPECT_EQ(out["imported"], 1);
  EXPECT_EQ(out["errors"], (Json{"Baris 2: Teks sku terlalu panjang (paling banyak 1.000 karakter)"}));
  EXPECT_EQ(s.app.texts("SELECT name FROM products"), std::vector<std::string>{"Gula Pasir"});

  std::string large = "nama\nGula\n";
  // Over the size limit the call itself fails instead of listing lines, and the valid "Gula" line
  // is not stored: the product count stays at 1.
  large.resize(kFileContentLimit + 1, ' ');
  auto refused = s.app.call("import_products_csv", {{"input", {{"organization_id", s.org}, {"csv_content", large}}}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "File CSV terlalu besar: ukuran file melebihi batas 20 MB");
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM products"), 1);
}

TEST(ImportProductsCsv, RefusesAnEmptyTextAndReportsEveryLineOfAnUnknownOrganisation) {
  Shop s;
  auto empty = s.app.call("import_products_csv", {{"input", {{"organization_id", s.org}, {"csv_content", ""}}}});
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.text, "File CSV kosong");
  // A header without products is not an empty text: it succeeds with zeros and an empty list.
  EXPECT_EQ(s.app.ok("import_products_csv", {{"input", {{"organization_id", s.org}, {"csv_content", "nama\n"}}}}),
            (Json{{"imported", 0}, {"skipped", 0}, {"errors", Json::array()}}));

  auto out = s.app.ok("import_products_csv",
                      {{"input", {{"organization_id", "no-such-org"}, {"csv_content", "nama\nA\n\nB"}}}});
  EXPECT_EQ(out["imported"], 0);
  EXPECT_EQ(out["errors"], (Json{"Baris 2: FOREIGN KEY constraint failed", "Baris 4: FOREIGN KEY constraint failed"}));
  EXPECT_EQ(s.app.count("SELECT COUNT(*) FROM products"), 0);
}

}  // namespace
}  // namespace bukira::commands
