// Randomized histories of two and three installations, synchronised as the
// page synchronises them, must end with the same books on every one of them
// and on a fresh take-over (support/convergence.h). A fixed set of seeds
// runs by default; BUKIRA_CONVERGENCE_HISTORIES, BUKIRA_CONVERGENCE_WRITES and
// BUKIRA_CONVERGENCE_FIRST_SEED run others, BUKIRA_CONVERGENCE_SEED one, and
// BUKIRA_CONVERGENCE_WITHOUT leaves writes out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "support/book_facts.h"
#include "support/convergence.h"
#include "support/installations.h"

namespace bukira {
namespace {

using namespace testing::convergence;
using command::Json;
using testing::Installation;

// Histories by default: sixty, and twenty under the address sanitizer,
// whose build looks for faults of memory, not for more histories.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BUKIRA_FEWER_HISTORIES 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(BUKIRA_FEWER_HISTORIES)
constexpr uint64_t kHistories = 20;
#else
constexpr uint64_t kHistories = 60;
#endif

uint64_t from_environment(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::stoull(text) : fallback;
}

// Runs the histories of the mix (less the writes BUKIRA_CONVERGENCE_WITHOUT
// names), the installations in the zones given (hours east of UTC); each kind
// of failure is reported once, shrunk, with the seeds of every history that
// failed alike.
void expect_histories_converge(Mix mix, const std::vector<int>& zones = {}) {
  const BooksInMemory in_memory;
  if (const char* names = std::getenv("BUKIRA_CONVERGENCE_WITHOUT")) mix = without(std::move(mix), names);
  const uint64_t one = from_environment("BUKIRA_CONVERGENCE_SEED", 0);
  const uint64_t first = one != 0 ? one : from_environment("BUKIRA_CONVERGENCE_FIRST_SEED", 1);
  const uint64_t count = one != 0 ? 1 : from_environment("BUKIRA_CONVERGENCE_HISTORIES", kHistories);
  const int writes = static_cast<int>(from_environment("BUKIRA_CONVERGENCE_WRITES", 30));
  std::map<std::string, std::vector<uint64_t>> failed;
  for (uint64_t seed = first; seed < first + count; ++seed) {
    History history = make_history(seed, writes, mix);
    history.zones = zones;
    const Outcome outcome = run(history);
    if (!outcome.failed()) continue;
    auto& seeds = failed[failure_kind(outcome)];
    seeds.push_back(seed);
    if (seeds.size() > 1) continue;
    const History smallest = shrink(history, outcome);
    ADD_FAILURE() << describe(smallest, run(smallest));
  }
  if (failed.empty()) return;
  std::string summary;
  for (const auto& [kind, seeds] : failed) {
    summary += "  " + kind + ": " + std::to_string(seeds.size()) + " histories, seeds";
    for (const auto seed : seeds) summary += " " + std::to_string(seed);
    summary += "\n";
  }
  ADD_FAILURE() << "Histories whose books part, by what differs first:\n" << summary;
}

// Every write the page makes, every entry and every stock correction
// compared one by one.
TEST(Convergence, EveryHistoryEndsWithTheSameBooks) { expect_histories_converge(every_write()); }

// Installations in Jakarta, 14 hours east and 12 west of UTC: from the first
// step on, the second's day is after UTC's and the third's before it, and each
// dates what it writes by its own day.
TEST(Convergence, InstallationsDatingByTheDaysOfTheirOwnZonesEndWithTheSameBooks) {
  expect_histories_converge(every_write(), {7, 14, -12});
}

// Without entries voided on two installations and closed months, compared
// as before those were kept alike: other histories from the same seeds.
TEST(Convergence, HistoriesOfTheWritesThatConvergeTodayEndWithTheSameBooks) {
  expect_histories_converge(converging_today());
}

// The driver's own faults would hide the engine's: a comparison that misses
// a difference, or a shrink that loses the step that makes it.

TEST(ConvergenceDriver, AnEntryOnlyOneInstallationHoldsPartsTheBooks) {
  Installation here("2025-03-15T08:00:00");
  Installation there("2025-03-15T08:00:00");
  const auto facts = [&](Installation& side) {
    std::string first, last;
    read_months(here, first, last);
    read_months(there, first, last);
    return testing::read_facts(side, first, last);
  };
  here.entry("Modal awal", "1-1000", "3-1000", 500000);
  EXPECT_EQ(testing::differences(facts(here), facts(here)), std::vector<std::string>{});
  EXPECT_EQ(there.apply(here.everything())["errors"], Json::array());
  EXPECT_EQ(testing::differences(facts(here), facts(there)), std::vector<std::string>{});

  const std::string id = there.entry("Penjualan tunai", "1-1000", "4-2000", 75000)["id"];
  const std::string entry = "jurnal #" + id.substr(0, 8);
  const std::string named = entry + " \"Penjualan tunai\"";
  EXPECT_EQ(testing::differences(facts(here), facts(there)),
            (std::vector<std::string>{
                named + " | ada: (tidak ada) | ya",
                named + " | nomor: (tidak ada) | 2",
                named + " | sumber: (tidak ada) | manual",
                named + " | tanggal: (tidak ada) | 2025-03-12",
                entry + " | 1-1000 debit: 0.00 | 75000.00",
                entry + " | 4-2000 kredit: 0.00 | 75000.00",
                "laba rugi 2025-03 | 4-2000: 0.00 | 75000.00",
                "neraca 2025-03-31 | 1-1000: 500000.00 | 575000.00",
                "neraca 2025-03-31 | Laba Berjalan: 0.00 | 75000.00",
            }));
}

// An installation that booked a correction outside the month it belongs to,
// that month being closed there, and told its owner so, agrees with one that
// booked it in its month: its date by the month the notice names, the
// reports as if it were booked there. Untold, or told of another month, the
// books part.
TEST(ConvergenceDriver, ACorrectionMovedAndToldComparesByTheMonthItsNoticeNames) {
  const std::string told = "Koreksi nilai persediaan Kopi (Rp 30.000) untuk ";
  const std::string booked = " dicatat pada 1 April 2025 karena bulan itu sudah ditutup di perangkat ini.";
  struct Case {
    const char* name;
    std::optional<std::string> notice;
    std::vector<std::string> differ;  // after the entry's key, or a report's
  };
  const std::vector<Case> cases = {
      {"untold",
       std::nullopt,
       {" | tanggal: 2025-03-12 | 2025-04-01", "laba rugi 2025-03 | 5-2000: -30000.00 | 0.00",
        "laba rugi 2025-04 | 5-2000: 0.00 | -30000.00", "neraca 2025-03-31 | 1-4000: 30000.00 | 0.00",
        "neraca 2025-03-31 | Laba Berjalan: 30000.00 | 0.00"}},
      {"told of its month", told + "Maret 2025" + booked, {}},
      {"told of another month",
       told + "Februari 2025" + booked,
       {" | tanggal: 2025-03-12 | 2025-04-01", "laba rugi 2025-02 | 5-2000: 0.00 | -30000.00",
        "laba rugi 2025-03 | 5-2000: -30000.00 | 0.00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation here("2025-04-15T08:00:00");
    Installation there("2025-04-15T08:00:00");
    here.entry("Modal awal", "1-1000", "3-1000", 500000);
    const std::string id = here.entry("Koreksi nilai persediaan Kopi", "1-4000", "5-2000", 30000)["id"];
    ASSERT_EQ(there.apply(here.everything())["errors"], Json::array());
    {
      auto db = there.app.db().lock();
      ASSERT_TRUE(db.ok());
      ASSERT_TRUE(db->conn().execute("UPDATE journal_entries SET date = '2025-04-01' WHERE id = ?1", id).ok());
      if (c.notice) {
        ASSERT_TRUE(db->conn()
                        .execute("INSERT INTO notifications (id, organization_id, notification_type, title, message, "
                                 "reference_type, reference_id, is_read, created_at) VALUES ('n-1', ?1, "
                                 "'stock_correction_moved', 'Koreksi persediaan dipindahkan', ?2, 'journal_entry', "
                                 "?3, 0, 'now')",
                                 there.org, *c.notice, id)
                        .ok());
      }
    }
    std::string first, last;
    read_months(here, first, last);
    read_months(there, first, last);
    std::vector<std::string> expected;
    for (const auto& line : c.differ) {
      expected.push_back(line[0] == ' ' ? "jurnal #" + id.substr(0, 8) + " \"Koreksi nilai persediaan Kopi\"" + line
                                        : line);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testing::differences(testing::read_facts(here, first, last), testing::read_facts(there, first, last)),
              expected);
  }
}

TEST(ConvergenceDriver, AHistoryWithAnUnqueuedEntryFailsAndShrinksToThatEntry) {
  const BooksInMemory in_memory;
  History history = make_history(7, 12, converging_today());
  ASSERT_FALSE(run(history).failed()) << describe(history, run(history));
  Step unqueued{Write::unqueued_entry, 1};
  unqueued.price = 42000;
  history.steps.insert(history.steps.begin() + 5, unqueued);
  const Outcome outcome = run(history);
  ASSERT_TRUE(outcome.failed());
  EXPECT_EQ(failure_kind(outcome), "laba rugi");
  const History smallest = shrink(history, outcome);
  ASSERT_EQ(smallest.steps.size(), 1u) << describe(smallest, run(smallest));
  EXPECT_EQ(smallest.steps[0].write, Write::unqueued_entry);
}

}  // namespace
}  // namespace bukira
