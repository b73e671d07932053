#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/json.h"
#include "support/org_books.h"
#include "support/two_installations.h"

namespace bukira {
namespace {

using command::Json;
using Texts = std::vector<std::string>;

// A fixed asset and prepaid rent: what the run posts for each, and the
// account that carries what is used up of it.
struct Kind {
  const char* name;
  const char* asset_type;
  const char* source_type;
  const char* used_up_account;
};
const Kind kKinds[] = {{"depreciation", "fixed", "depreciation", "1-7001"},
                       {"amortisation", "prepaid", "amortization", "1-6000"}};

constexpr double kCost = 300000;

std::string create_asset(testing::TestApp& app, const std::string& org, const Kind& kind) {
  const Json out = app.ok("create_fixed_asset", {{"input",
                                                  {{"organization_id", org},
                                                   {"name", "Etalase"},
                                                   {"category", "equipment"},
                                                   {"acquisition_date", "2025-01-10"},
                                                   {"acquisition_cost", kCost},
                                                   {"useful_life_months", 3},
                                                   {"asset_type", kind.asset_type}}}});
  return out.is_object() ? out["id"].get<std::string>() : std::string();
}

std::string run(testing::TestApp& app, const std::string& org) {
  const Json out = app.ok("run_depreciation", {{"organizationId", org}, {"upToDate", "2025-06-01"}});
  return out.is_string() ? out.get<std::string>() : std::string();
}

// The asset's month entries still posted (not voided), by their date.
std::string posted_month(testing::TestApp& app, const Kind& kind, const std::string& date) {
  return app.texts("SELECT id FROM journal_entries WHERE source_type = '" + std::string(kind.source_type) +
                   "' AND date = '" + date + "'")
      .at(0);
}

// The register and the ledger agree: what the asset list shows used up (and
// the book value it leaves) is what the accumulated account holds, and the
// schedule posts the months named, each once.
void expect_register_is_the_ledger(testing::TestApp& app, const std::string& org, const std::string& asset,
                                   const Kind& kind, double used_up, const Texts& months, const char* status) {
  const Json list = app.ok("list_fixed_assets", {{"organizationId", org}});
  ASSERT_EQ(list.size(), 1u);
  EXPECT_DOUBLE_EQ(list[0]["total_depreciation"].get<double>(), used_up);
  EXPECT_DOUBLE_EQ(list[0]["book_value"].get<double>(), kCost - used_up);
  EXPECT_EQ(list[0]["asset"]["status"], status);
  EXPECT_EQ(app.texts("SELECT printf('%.2f', COALESCE(SUM(jl.credit_amount - jl.debit_amount), 0)) FROM "
                      "journal_lines jl JOIN accounts a ON a.id = jl.account_id WHERE a.code = '" +
                      std::string(kind.used_up_account) + "'"),
            Texts{std::to_string(static_cast<long long>(used_up)) + ".00"});
  Texts posted;
  for (const auto& row : app.ok("list_asset_depreciation", {{"assetId", asset}})) {
    if (row["posted"].get<bool>()) posted.push_back(row["period_date"].get<std::string>());
  }
  EXPECT_EQ(posted, months);
}

const Texts kAllMonths{"2025-01-28", "2025-02-28", "2025-03-28"};

// The asset's three months posted here and pulled by the other installation,
// which voids February's entry: the records its void queues, the voided entry
// and its reversal.
Json voided_elsewhere(testing::TwoInstallations& two, const Kind& kind) {
  EXPECT_EQ(run(two.here.app, two.here.org), "3 jurnal penyusutan berhasil dibuat.");
  EXPECT_EQ(two.pull(two.everything())["errors"], Json::array());
  const std::string february = posted_month(two.here.app, kind, "2025-02-28");
  const Json voided = two.there.ok("delete_journal_entry", {{"journalEntryId", february}});
  return Json::array({two.there.ok("get_journal_sync_payload", {{"journalEntryId", february}}),
                      two.there.ok("get_journal_sync_payload", {{"journalEntryId", voided["reversal_entry_id"]}})});
}

// A voided month is posted no longer: the register follows the ledger at
// once, and the next run posts the month again, a middle month as much as the
// last one, and brings the asset back to its base.
TEST(VoidedMonths, AVoidedMonthIsPostedAgainByTheNextRun) {
  for (const auto& kind : kKinds) {
    for (const char* voided : {"2025-02-28", "2025-03-28"}) {
      SCOPED_TRACE(std::string(kind.name) + " voided " + voided);
      testing::OrgBooks b;
      const std::string asset = create_asset(b.app, b.org, kind);
      EXPECT_EQ(run(b.app, b.org), "3 jurnal penyusutan berhasil dibuat.");
      expect_register_is_the_ledger(b.app, b.org, asset, kind, kCost, kAllMonths, "fully_depreciated");

      b.app.ok("delete_journal_entry", {{"journalEntryId", posted_month(b.app, kind, voided)}});
      Texts left = kAllMonths;
      std::erase(left, voided);
      expect_register_is_the_ledger(b.app, b.org, asset, kind, 200000, left, "active");

      EXPECT_EQ(run(b.app, b.org), "1 jurnal penyusutan berhasil dibuat.");
      expect_register_is_the_ledger(b.app, b.org, asset, kind, kCost, kAllMonths, "fully_depreciated");
      EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = '" +
                            std::string(kind.source_type) + "' AND date = '" + voided + "'"),
                1);
      EXPECT_EQ(run(b.app, b.org), "0 jurnal penyusutan berhasil dibuat.");
    }
  }
}

// The void of a month made on another installation, which holds the entries
// but not the asset, reaches the register when the pull applies it.
TEST(VoidedMonths, AVoidPulledFromAnotherInstallationUnpostsTheMonth) {
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    testing::TwoInstallations two;
    testing::TestApp& here = two.here.app;
    const std::string asset = create_asset(here, two.here.org, kind);
    ASSERT_EQ(two.pull(voided_elsewhere(two, kind), true)["errors"], Json::array());
    expect_register_is_the_ledger(here, two.here.org, asset, kind, 200000, {"2025-01-28", "2025-03-28"}, "active");

    EXPECT_EQ(run(here, two.here.org), "1 jurnal penyusutan berhasil dibuat.");
    expect_register_is_the_ledger(here, two.here.org, asset, kind, kCost, kAllMonths, "fully_depreciated");
  }
}

// A month closed here when another installation's void of it arrives cannot
// be posted again: it is left a placeholder, and register and ledger still
// agree.
TEST(VoidedMonths, AVoidedMonthClosedHereStaysUnposted) {
  const Kind& kind = kKinds[0];
  testing::TwoInstallations two;
  testing::TestApp& here = two.here.app;
  const std::string asset = create_asset(here, two.here.org, kind);
  const Json records = voided_elsewhere(two, kind);
  two.here.exec("INSERT INTO closing_periods (id, organization_id, period_type, start_date, end_date, status) "
                "VALUES ('p-2', '" + two.here.org + "', 'monthly', '2025-02-01', '2025-02-28', 'closed')");
  ASSERT_EQ(two.pull(records, true)["errors"], Json::array());

  EXPECT_EQ(run(here, two.here.org), "0 jurnal penyusutan berhasil dibuat.");
  expect_register_is_the_ledger(here, two.here.org, asset, kind, 200000, {"2025-01-28", "2025-03-28"}, "active");
}

}  // namespace
}  // namespace bukira
