// Openings of a product that two installations recorded differently under
// one id (each upgraded books whose stock already differed): the cloud's
// order settles them as it settles numbers, and the installation whose
// opening changed is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/inventory/stock_movements.h"
#include "core/clock.h"
#include "db/stock_openings.h"
#include "reply/json.h"
#include "support/installations.h"

namespace bukira {
namespace {

using command::Json;
using testing::Cloud;
using testing::Installation;

constexpr const char* kProduct = "p-gula";

// The product as an upgrade leaves it: its row and an opening of its stored
// figures, under the id every installation gives it.
void upgraded_with(Installation& side, double quantity, double cost) {
  auto db = side.app.db().lock();
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(db->conn()
                  .execute("INSERT INTO products (id, organization_id, name, unit, average_cost, selling_price, "
                           "quantity_on_hand, created_at, updated_at) VALUES (?1, ?2, 'Gula 1 kg', 'pcs', ?3, 18000, "
                           "?4, '2025-01-02T00:00:00+00:00', '2025-01-02T00:00:00+00:00')",
                           std::string(kProduct), side.org, cost, quantity)
                  .ok());
  ASSERT_TRUE(
      inventory::store_movement(db->conn(), {db::opening_movement_id(side.org, kProduct), side.org, kProduct, quantity,
                                             cost, true, inventory::StockKind::opening, std::nullopt, "2025-01-02T00:00:00+00:00"})
          .ok());
  ASSERT_TRUE(inventory::replay_product(*db, kProduct).ok());
}

std::vector<std::string> opening_notices(Installation& side) {
  std::vector<std::string> out;
  for (const auto& n : side.app.ok("get_notifications", {{"organizationId", side.org}})) {
    if (n["title"] == "Stok awal produk berubah")
      out.push_back(n["message"].get<std::string>() + " " + n["severity"].get<std::string>());
  }
  return out;
}

// A 8 and B 5 under one id: the first opening the cloud brings is the
// opening on both, in either order, and a corrective count on one then
// leaves what it counted on both. The side that took the other's opening
// says which product changed and from what to what; the other says nothing.
TEST(StockOpeningsSync, TheFirstOpeningTheCloudBringsIsTheOpeningOnEveryInstallation) {
  for (const bool a_first : {true, false}) {
    SCOPED_TRACE(a_first ? "A cycles first" : "B cycles first");
    Installation a("2025-03-15T08:00:00");
    Installation b("2025-03-15T08:00:00");
    Cloud cloud;
    upgraded_with(a, 8, 15000);
    upgraded_with(b, 5, 12000);
    // B sold 2 before it ever synchronised, at the cost it knew.
    const std::string customer = b.contact("Bu Sari");
    b.app.set_now(parse_utc("2025-03-15T09:00:00"));
    b.goods("invoice", customer, kProduct, 2, 18000);
    for (int round = 0; round < 2; ++round) {
      for (Installation* side : a_first ? std::vector{&a, &b} : std::vector{&b, &a}) {
        EXPECT_EQ(cloud.cycle(*side)["errors"], Json::array());
      }
    }
    Installation& kept = a_first ? a : b;
    Installation& moved = a_first ? b : a;
    const std::string expected = a_first ? "6.0 15000.0 18000.0" : "3.0 12000.0 18000.0";
    EXPECT_EQ(a.figures(kProduct), expected);
    EXPECT_EQ(b.figures(kProduct), expected);
    EXPECT_EQ(kept.app.texts("SELECT quantity || ' ' || unit_cost FROM stock_movements WHERE kind = 'opening'"),
              moved.app.texts("SELECT quantity || ' ' || unit_cost FROM stock_movements WHERE kind = 'opening'"));
    EXPECT_EQ(opening_notices(kept), std::vector<std::string>{});
    EXPECT_EQ(opening_notices(moved),
              std::vector<std::string>{a_first ? "Stok awal Gula 1 kg berubah dari 5 pcs @ Rp 12000 menjadi 8 pcs @ "
                                                 "Rp 15000, mengikuti stok awal yang lebih dulu tercatat di perangkat "
                                                 "lain. warning"
                                               : "Stok awal Gula 1 kg berubah dari 8 pcs @ Rp 15000 menjadi 5 pcs @ "
                                                 "Rp 12000, mengikuti stok awal yang lebih dulu tercatat di perangkat "
                                                 "lain. warning"});
    // The sale's cost follows the opening on both ledgers.
    for (Installation* side : {&a, &b}) {
      const Json trial = side->trial_balance();
      for (const auto& line : trial["lines"]) {
        if (line["account_code"] == "5-2000") {
          EXPECT_DOUBLE_EQ(line["debit_balance"].get<double>(), a_first ? 30000.0 : 24000.0);
        }
      }
    }

    // The true count is 5 on A: both hold 5.
    a.app.set_now(parse_utc("2025-03-15T11:00:00"));
    a.count(kProduct, 5);
    for (int round = 0; round < 2; ++round) {
      for (Installation* side : {&a, &b}) EXPECT_EQ(cloud.cycle(*side)["errors"], Json::array());
    }
    EXPECT_EQ(a.figures(kProduct).substr(0, 4), "5.0 ");
    EXPECT_EQ(b.figures(kProduct), a.figures(kProduct));
    EXPECT_EQ(opening_notices(kept), std::vector<std::string>{});
    EXPECT_EQ(opening_notices(moved).size(), 1u);
  }
}

// A product's own opening, its record pulled back after a later record of
// another installation changed nothing: records after the first never move
// a claimed opening, even one that carries other figures.
TEST(StockOpeningsSync, ALaterRecordNeverMovesAClaimedOpening) {
  Installation a("2025-03-15T08:00:00");
  Cloud cloud;
  upgraded_with(a, 8, 15000);
  EXPECT_EQ(cloud.cycle(a)["errors"], Json::array());
  Json record = a.app.ok("get_product_sync_payload", {{"productId", kProduct}});
  record["data"]["stock_movements"][0]["quantity"] = 3;
  EXPECT_EQ(a.apply(Json::array({record}))["errors"], Json::array());
  EXPECT_EQ(a.figures(kProduct), "8.0 15000.0 18000.0");
  EXPECT_EQ(opening_notices(a), std::vector<std::string>{});
}

}  // namespace
}  // namespace bukira
