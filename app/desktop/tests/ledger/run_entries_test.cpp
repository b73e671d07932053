#include "ledger/run_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/org_books.h"

namespace bukira::testing {
namespace {

using command::Json;
using Ids = std::vector<std::string>;

struct Books : OrgBooks {
  // A recurring expense due daily from `start`.
  void daily(const std::string& organization_id, const std::string& start) {
    app.ok("create_scheduled_transaction", {{"input",
                                             {{"organization_id", organization_id},
                                              {"description", "Parkir"},
                                              {"account_code", "5-1002"},
                                              {"amount", 5000},
                                              {"frequency", "daily"},
                                              {"day_of_month", 1},
                                              {"start_date", start}}}});
  }
  void machine(const std::string& acquired) {
    app.ok("create_fixed_asset", {{"input",
                                   {{"organization_id", org},
                                    {"name", "Mesin"},
                                    {"category", "equipment"},
                                    {"acquisition_date", acquired},
                                    {"acquisition_cost", 1200000},
                                    {"useful_life_months", 12}}}});
  }
  void run_scheduled(const std::string& organization_id) {
    app.ok("run_scheduled_transactions", {{"organizationId", organization_id}});
  }
  // The entries of that source, in posting order.
  Ids entries(const std::string& organization_id, const std::string& source_type) {
    return app.texts("SELECT id FROM journal_entries WHERE organization_id = '" + organization_id +
                     "' AND source_type = '" + source_type + "' ORDER BY entry_number");
  }
};

// The page takes a run's entries right after it, but a run whose reply never
// reached it (the window closed, the start-up run while nothing is queued)
// leaves them for the next take of its kind.
TEST(TakeRunEntries, GivesEveryRunOfItsKindSinceTheLastTakeInPostingOrderOnce) {
  Books b;
  const std::string other = b.app.create_org("Toko Lain");
  b.daily(b.org, "2025-03-13");
  b.daily(other, "2025-03-15");
  b.machine("2025-01-10");

  b.run_scheduled(b.org);  // three days due
  b.app.ok("run_depreciation", {{"organizationId", b.org}, {"upToDate", "2025-03-01"}});
  b.run_scheduled(other);
  b.app.set_now(parse_utc("2025-03-16T08:00:00"));
  b.run_scheduled(b.org);  // one more day
  b.run_scheduled(b.org);  // nothing due: records nothing

  const Ids scheduled = b.entries(b.org, "scheduled");
  ASSERT_EQ(scheduled.size(), 4u);
  EXPECT_EQ(b.take_run_entries("scheduled"), scheduled);
  EXPECT_EQ(b.take_run_entries("scheduled"), Ids{});

  const Ids depreciation = b.entries(b.org, "depreciation");
  ASSERT_EQ(depreciation.size(), 2u);
  EXPECT_EQ(b.take_run_entries("depreciation"), depreciation);
  EXPECT_EQ(b.take_run_entries("depreciation"), Ids{});

  // Positions start afresh after a take.
  b.app.set_now(parse_utc("2025-03-17T08:00:00"));
  b.run_scheduled(b.org);
  EXPECT_EQ(b.take_run_entries("scheduled"), Ids{b.entries(b.org, "scheduled").back()});

  const Ids others = b.entries(other, "scheduled");
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(b.app.ok("take_run_entries", {{"organizationId", other}, {"kind", "scheduled"}}), Json(others));
}

TEST(TakeRunEntries, AnUnknownKindIsRefusedAndTakesNothing) {
  Books b;
  b.daily(b.org, "2025-03-15");
  b.run_scheduled(b.org);
  for (const char* kind : {"", "penyusutan", "Scheduled"}) {
    SCOPED_TRACE(kind);
    const std::string before = b.app.fingerprint();
    const auto out = b.app.call("take_run_entries", {{"organizationId", b.org}, {"kind", kind}});
    ASSERT_FALSE(out.ok);
    EXPECT_EQ(out.text, std::string("Jenis proses tidak dikenal: ") + kind);
    EXPECT_EQ(b.app.fingerprint(), before);
  }
  EXPECT_EQ(b.take_run_entries("scheduled"), b.entries(b.org, "scheduled"));
}

TEST(TakeRunEntries, DeletingTheOrganisationForgetsItsRecordedEntries) {
  Books b;
  b.daily(b.org, "2025-03-15");
  b.run_scheduled(b.org);
  ASSERT_EQ(b.app.count("SELECT COUNT(*) FROM run_entries"), 1);
  b.app.ok("delete_organization", {{"organizationId", b.org}});
  EXPECT_EQ(b.app.count("SELECT COUNT(*) FROM run_entries"), 0);
}

}  // namespace
}  // namespace bukira::testing
