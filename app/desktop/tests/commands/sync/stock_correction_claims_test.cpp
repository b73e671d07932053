// Stock corrections between installations that queue and cycle as the page
// does: each step of a movement's chain of corrections is the first record
// of it the cloud carries, on every installation, with its amount and date;
// an installation that has closed the month of that date books it on its
// first open day and tells the owner. Every month reads alike wherever no
// closing stands in the way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/queued_peers.h"

namespace bukira {
namespace {

using command::Json;
using testing::queued::Peer;
using testing::queued::Peers;

// A shop whose first installation stocked 10 Gula at 15,000 and whose
// others learned of it; every installation's clock stands on 1 December
// 2025, the second's five minutes after the first's, the third's ten.
struct Shop {
  static constexpr const char* kMinutes[] = {"00", "05", "10"};
  Peers p;
  std::string gula;

  explicit Shop(size_t count) : p(count) {
    for (size_t i = 0; i < count; ++i) at(i, "2025-12-01T08:0" + std::to_string(i) + ":00");
    gula = p.peers[0]->product("Gula 1 kg", 10, 15000);
    for (Peer* peer : p.peers) peer->cycle(p.cloud);
    for (size_t i = 0; i < count; ++i) at(i, std::string("2025-12-01T10:") + kMinutes[i] + ":00");
  }

  Peer& operator[](size_t i) { return *p.peers[i]; }
  void at(size_t i, const std::string& now) { p.peers[i]->book.app.set_now(parse_utc(now)); }

  void buy(size_t i, double quantity, double price, const std::string& date) {
    (*this)[i].goods("bill", p.budi, gula, quantity, price, date);
  }
  void sell(size_t i, double quantity, const std::string& date) {
    (*this)[i].goods("invoice", p.budi, gula, quantity, 18000, date);
  }

  // The installations cycle in the order given ("BA": the second, then the first).
  void cycle(const std::string& order) {
    for (char c : order) (*this)[static_cast<size_t>(c - 'A')].cycle(p.cloud);
  }
  void rounds(int count) {
    for (int round = 0; round < count; ++round) cycle(std::string("ABC").substr(0, p.peers.size()));
  }

  // "id amount" of every correction, and their dates, by id.
  std::vector<std::string> chain(size_t i) {
    return (*this)[i].book.app.texts(
        "SELECT e.id || ' ' || printf('%.2f', SUM(l.debit_amount)) FROM journal_entries e JOIN journal_lines l ON "
        "l.journal_entry_id = e.id WHERE e.source_type = 'adjustment' AND e.source_id IS NOT NULL GROUP BY e.id "
        "ORDER BY e.id");
  }
  std::vector<std::string> dates(size_t i) {
    return (*this)[i].book.app.texts(
        "SELECT date FROM journal_entries WHERE source_type = 'adjustment' AND source_id IS NOT NULL ORDER BY id");
  }

  Json report(size_t i, const std::string& command, const Json& args) {
    Json with = args;
    with["organizationId"] = (*this)[i].book.org;
    return (*this)[i].book.app.ok(command, with);
  }
};

// Whether two replies hold the same texts and the same figures to the sen.
bool alike(const Json& a, const Json& b) {
  if (a.is_number() && b.is_number()) return std::abs(a.get<double>() - b.get<double>()) < 0.005;
  if (a.type() != b.type() || a.size() != b.size()) return false;
  if (a.is_object()) {
    for (const auto& [key, value] : a.items()) {
      if (!b.contains(key) || !alike(value, b[key])) return false;
    }
    return true;
  }
  if (a.is_array()) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (!alike(a[i], b[i])) return false;
    }
    return true;
  }
  return a == b;
}

void expect_alike(const Json& here, const Json& first) {
  EXPECT_TRUE(alike(here, first)) << here.dump() << "\n  against the first installation's\n" << first.dump();
}

// Every installation holds the same chain of corrections, its books agree
// for the year, and nothing waits.
void expect_one_chain(Shop& s) {
  const Json year = {{"startDate", "2025-01-01"}, {"endDate", "2025-12-31"}};
  for (size_t i = 0; i < s.p.peers.size(); ++i) {
    SCOPED_TRACE("installation " + std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(s[i].book.waiting()["count"], 0);
    EXPECT_EQ(s.chain(i), s.chain(0));
    expect_alike(s.report(i, "generate_trial_balance", year), s.report(0, "generate_trial_balance", year));
    EXPECT_EQ(s[i].book.figures(s.gula), s[0].book.figures(s.gula));
  }
}

// A buys 5 at 20,000 on 5 November, B sells 5 on 10 November and closes
// November at once; A closes November later ("|" in the order of cycles).
// Whichever correction of the sale (8,333.33 more cost of goods) the cloud
// carries first is kept everywhere: on its date, or on 1 December where
// November was closed when it arrived, and the owner is told.
TEST(StockCorrectionClaims, TheFirstCorrectionTheCloudCarriesKeepsItsDateAcrossTwoClosings) {
  const std::string moved =
      "Koreksi persediaan dipindahkan: Koreksi nilai persediaan Gula 1 kg (Rp 8.333) untuk November 2025 dicatat "
      "pada 1 Desember 2025 karena November 2025 sudah ditutup di perangkat ini.";
  const std::string replaced =
      "Koreksi persediaan dipindahkan: Koreksi nilai persediaan Gula 1 kg pada 10 November 2025 (Rp 8.333), di "
      "periode yang sudah ditutup di perangkat ini, diganti dengan koreksi yang lebih dulu tercatat di perangkat "
      "lain: Rp 8.333 pada 1 Desember 2025.";
  struct Case {
    std::string order;
    std::vector<std::string> dates;  // of the correction, on A, B (and C)
    std::vector<std::string> told;   // the notice each was given, if any
  };
  const std::vector<Case> cases = {
      // B's correction, made in December as November was closed there, goes
      // up first; A, which closed November before it learned of the sale,
      // made the same.
      {"AB|", {"2025-12-01", "2025-12-01"}, {"", ""}},
      // A's, made while November was open there, goes up first: B keeps it
      // on its first open day and is told.
      {"BA|", {"2025-11-10", "2025-12-01"}, {"", moved}},
      // A made its own in November and closed it; B's went up first and
      // takes A's out of its closed November.
      {"ABA|B", {"2025-12-01", "2025-12-01"}, {replaced, ""}},
      // C, with November open, made one on the sale's day, but B's went up
      // before: C takes its date.
      {"ABC|", {"2025-12-01", "2025-12-01", "2025-12-01"}, {"", "", ""}},
      {"CBA|", {"2025-11-10", "2025-12-01", "2025-11-10"}, {"", moved, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("cycles " + c.order);
    Shop s(c.dates.size());
    s.buy(0, 5, 20000, "2025-11-05");
    s.sell(1, 5, "2025-11-10");
    s[1].close_month("2025-11-01", "2025-11-30");
    for (char step : c.order) {
      if (step == '|') {
        s[0].close_month("2025-11-01", "2025-11-30");
      } else {
        s.cycle(std::string(1, step));
      }
    }
    s.rounds(2);
    expect_one_chain(s);
    ASSERT_EQ(s.chain(0).size(), 1u);
    EXPECT_EQ(s.chain(0)[0].substr(37), "8333.33");
    for (size_t i = 0; i < c.dates.size(); ++i) {
      SCOPED_TRACE("installation " + std::string(1, static_cast<char>('A' + i)));
      EXPECT_EQ(s.dates(i), std::vector<std::string>{c.dates[i]});
      EXPECT_EQ(s[i].notices("stock_correction_moved"),
                c.told[i].empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told[i]});
    }
  }
}

// Purchases and sales made on different installations, each before it
// learned of the others': each installation posts corrections from what it
// knows, and the chains they end with are one, so November and December
// read alike everywhere, not only the year.
TEST(StockCorrectionClaims, CorrectionsArisingOnEverySideLeaveEveryMonthAlike) {
  struct Case {
    std::string order;
    size_t count;
  };
  for (const Case& c : std::vector<Case>{{"AB", 2}, {"BA", 2}, {"ABC", 3}, {"CBA", 3}}) {
    SCOPED_TRACE("cycles " + c.order);
    Shop s(c.count);
    // A buys before B's sale; B sells short of what A's purchase brings and
    // buys more in December; C sells in November and in December.
    s.buy(0, 5, 20000, "2025-11-05");
    s.sell(1, 12, "2025-11-10");
    s.at(1, "2025-12-01T10:06:00");
    s.buy(1, 10, 12000, "2025-12-02");
    if (c.count == 3) {
      s.sell(2, 2, "2025-11-20");
      s.at(2, "2025-12-01T10:11:00");
      s.sell(2, 3, "2025-12-03");
    }
    s.cycle(c.order);
    s.rounds(3);
    expect_one_chain(s);
    EXPECT_FALSE(s.chain(0).empty());
    for (size_t i = 1; i < c.count; ++i) {
      SCOPED_TRACE("installation " + std::string(1, static_cast<char>('A' + i)));
      EXPECT_EQ(s.dates(i), s.dates(0));
      for (const auto& [start, end] : std::vector<std::pair<std::string, std::string>>{{"2025-11-01", "2025-11-30"},
                                                                                       {"2025-12-01", "2025-12-31"}}) {
        SCOPED_TRACE(start);
        const Json month = {{"startDate", start}, {"endDate", end}};
        expect_alike(s.report(i, "generate_income_statement", month), s.report(0, "generate_income_statement", month));
        expect_alike(s.report(i, "generate_balance_sheet", {{"asOfDate", end}}),
                     s.report(0, "generate_balance_sheet", {{"asOfDate", end}}));
      }
      EXPECT_EQ(s[i].notices("stock_correction_moved"), std::vector<std::string>{});
      // The owner knows a correction by what it corrects, not by its number.
      for (const auto& renumbered : s[i].notices("document_renumbered")) {
        EXPECT_EQ(renumbered.find("Koreksi"), std::string::npos) << renumbered;
      }
    }
  }
}

}  // namespace
}  // namespace bukira
