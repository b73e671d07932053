// Several processes writing one data folder at once, as two windows on one
// book would: every write waits for the others, and every check sees what the
// others committed.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/clock.h"
#include "db/database.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;

const TimePoint kNow = parse_utc("2025-07-15T10:00:00");

// Runs `body` in `count` forked processes at once. Each child writes what went
// wrong to its own file and ends with 0 when nothing did; the parent waits for
// all and returns every child's complaints.
std::string run_processes(const std::filesystem::path& dir, int count,
                          const std::function<std::string(int child)>& body) {
  std::vector<pid_t> children;
  for (int child = 0; child < count; ++child) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::string complaints;
      try {
        complaints = body(child);
      } catch (const std::exception& e) {
        complaints = std::string("exception: ") + e.what();
      }
      std::ofstream(dir / ("child-" + std::to_string(child) + ".log")) << complaints;
      _exit(complaints.empty() ? 0 : 1);
    }
    children.push_back(pid);
  }
  std::string all;
  for (size_t child = 0; child < children.size(); ++child) {
    int status = 0;
    waitpid(children[child], &status, 0);
    std::ifstream in(dir / ("child-" + std::to_string(child) + ".log"));
    std::stringstream text;
    text << in.rdbuf();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !text.str().empty()) {
      all += "child " + std::to_string(child) + ": " + text.str() + "\n";
    }
  }
  return all;
}

// Returns once all `count` children have opened the book. Without it, the
// first child to open starts writing at once, and on a slow machine (under
// the sanitizers) the others may wait for the write lock longer than the
// engine's busy time-out merely to open the file.
//
// From then on `app` waits for its turn to write as long as the others need.
// The engine's busy time-out bounds how long a user waits behind another
// program's write; four processes writing without a break take turns
// unfairly, and under the sanitizers on a loaded machine one can queue past
// it. What these tests ask is that every write waits and writes once, not how
// fast the machine is.
void wait_for_the_others(TestApp& app, const std::filesystem::path& dir, int child, int count) {
  app.count("PRAGMA busy_timeout = 600000");
  auto mark = [&](int c) { return dir / ("opened-" + std::to_string(c)); };
  std::ofstream(mark(child)) << "";
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < until) {
    int opened = 0;
    for (int c = 0; c < count; ++c) opened += std::filesystem::exists(mark(c)) ? 1 : 0;
    if (opened == count) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// A call whose failure must be one of `allowed`; anything else is a complaint.
std::string expect(TestApp& app, const std::string& name, const Json& args, std::set<std::string> allowed = {}) {
  auto outcome = app.call(name, args);
  if (outcome.ok || allowed.contains(outcome.text)) return {};
  return name + ": " + outcome.text + "\n";
}

TEST(Processes, OpeningANewFolderAtOnceSucceedsEverywhere) {
  auto dir = testing::make_temp_dir();
  auto complaints = run_processes(dir, 6, [&](int) -> std::string {
    auto state = db::init_database(dir);
    return state ? std::string() : state.error().message;
  });
  EXPECT_EQ(complaints, "");
  TestApp app(TestApp::ExistingFolder{dir});
  EXPECT_GT(app.count("SELECT COUNT(*) FROM sqlite_master WHERE name = 'journal_entries'"), 0);
  std::filesystem::remove_all(dir);
}

// Four processes post, void the same entries, close the same year and period
// and run the same recurring row. None fails; each void, closing, period and
// occurrence happens once; numbers run without gaps.
TEST(Processes, WritersWaitForEachOtherAndSeeTheirResults) {
  TestApp books(kNow);
  const std::string org = books.create_org();
  std::map<std::string, std::string> account;
  for (const auto& a : books.ok("list_accounts", {{"organizationId", org}})) {
    account[a["code"].get<std::string>()] = a["id"].get<std::string>();
  }
  auto entry = [&](const std::string& date, const std::string& debit, const std::string& credit, double amount) {
    return Json{{"input",
                 {{"organization_id", org},
                  {"date", date},
                  {"description", "Penjualan"},
                  {"lines",
                   {{{"account_id", account.at(debit)}, {"debit_amount", amount}, {"credit_amount", 0}},
                    {{"account_id", account.at(credit)}, {"debit_amount", 0}, {"credit_amount", amount}}}}}}};
  };
  constexpr int kVoidable = 40;
  std::vector<std::string> voidable;
  for (int i = 0; i < kVoidable; ++i) {
    voidable.push_back(books.ok("create_journal_entry", entry("2025-05-10", "1-1000", "4-1000", 150))["id"]);
  }
  books.ok("create_journal_entry", entry("2024-03-01", "1-1000", "4-1000", 1000));
  books.ok("create_scheduled_transaction", {{"input",
                                             {{"organization_id", org},
                                              {"description", "Sewa"},
                                              {"account_code", "5-1001"},
                                              {"amount", 300},
                                              {"frequency", "monthly"},
                                              {"day_of_month", 1},
                                              {"start_date", "2025-05-01"}}}});

  constexpr int kProcesses = 4;
  constexpr int kPostsEach = 15;
  const auto complaints = run_processes(books.dir(), kProcesses, [&](int child) {
    TestApp app(TestApp::ExistingFolder{books.dir()}, kNow);
    wait_for_the_others(app, books.dir(), child, kProcesses);
    std::string out;
    for (int i = 0; i < kVoidable; ++i) {
      // Each process walks the entries from another starting point.
      const auto& id = voidable[(i + child * 7) % kVoidable];
      out += expect(app, "delete_journal_entry", {{"journalEntryId", id}}, {"Jurnal ini sudah dibatalkan sebelumnya."});
      if (i < kPostsEach) out += expect(app, "create_journal_entry", entry("2025-06-10", "1-1000", "4-1000", 10));
      if (i == 5) {
        out += expect(app, "generate_annual_closing_entry", {{"organizationId", org}, {"fiscalYear", 2024}},
                      {"Tahun fiskal ini sudah ditutup"});
      }
      if (i == 9) {
        out += expect(app, "finalize_closing",
                      {{"organizationId", org},
                       {"periodStart", "2023-01-01"},
                       {"periodEnd", "2023-01-31"},
                       {"periodType", "monthly"}},
                      {"Periode ini sudah ditutup"});
      }
      if (i == 12) out += expect(app, "run_scheduled_transactions", {{"organizationId", org}});
    }
    return out;
  });
  EXPECT_EQ(complaints, "");

  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'voided'"), kVoidable);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'reversal'"), kVoidable);
  EXPECT_EQ(books.count("SELECT COUNT(DISTINCT source_id) FROM journal_entries WHERE source_type = 'reversal'"),
            kVoidable);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'closing'"), 1);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM closing_periods WHERE period_type = 'annual'"), 1);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM closing_periods WHERE period_type = 'monthly'"), 1);
  // May, June and July of the recurring row, once each.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'scheduled'"), 3);

  const int64_t entries = books.count("SELECT COUNT(*) FROM journal_entries");
  EXPECT_EQ(entries, kVoidable + 1 + kVoidable + kProcesses * kPostsEach + 1 + 3);
  EXPECT_EQ(books.count("SELECT MAX(entry_number) FROM journal_entries"), entries);
  EXPECT_EQ(books.count("SELECT COUNT(DISTINCT entry_number) FROM journal_entries"), entries);
  // The voids cancel out; what stays is the 2024 sale, the new sales and the rent.
  EXPECT_EQ(books.count("SELECT CAST(SUM(debit_amount - credit_amount) AS INTEGER) FROM journal_lines WHERE "
                        "account_id = '" + account.at("1-1000") + "'"),
            1000 + kProcesses * kPostsEach * 10 - 3 * 300);
  // The year's revenue is closed exactly once: nothing of 2024 is left.
  EXPECT_EQ(books.count("SELECT CAST(SUM(jl.credit_amount - jl.debit_amount) AS INTEGER) FROM journal_lines jl "
                        "JOIN journal_entries je ON je.id = jl.journal_entry_id WHERE je.date LIKE '2024-%' AND "
                        "jl.account_id = '" + account.at("4-1000") + "'"),
            0);
}

// Four processes settle the same invoice and the same bill in full at once:
// each document is paid exactly once, and the others are told it is paid.
TEST(Processes, PayingOneDocumentAtOnceSettlesItOnce) {
  TestApp books(kNow);
  const std::string org = books.create_org();
  auto contact = books.ok("create_contact",
                          {{"input", {{"organization_id", org}, {"name", "Toko Sebelah"}, {"contact_type", "both"}}}});
  const Json lines = Json::array({{{"description", "Jasa"}, {"quantity", 1}, {"unit_price", 1000000}}});
  const Json document = {{"organization_id", org},
                         {"contact_id", contact["id"]},
                         {"date", "2025-07-01"},
                         {"due_date", "2025-07-31"},
                         {"lines", lines}};
  const std::string invoice = books.ok("create_invoice", {{"input", document}})["id"];
  const std::string bill = books.ok("create_bill", {{"input", document}})["id"];

  const auto complaints = run_processes(books.dir(), 4, [&](int child) {
    TestApp app(TestApp::ExistingFolder{books.dir()}, kNow);
    wait_for_the_others(app, books.dir(), child, 4);
    const Json payment = {{"amount", 1000000}, {"date", "2025-07-10"}, {"organization_id", org}};
    Json to_invoice = payment;
    to_invoice["invoice_id"] = invoice;
    Json to_bill = payment;
    to_bill["bill_id"] = bill;
    return expect(app, "record_invoice_payment", {{"input", to_invoice}},
                  {"Faktur sudah lunas, tidak bisa dibayar ulang."}) +
           expect(app, "record_bill_payment", {{"input", to_bill}}, {"Tagihan sudah lunas, tidak bisa dibayar ulang."});
  });
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM invoice_payments"), 1);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM bill_payments"), 1);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries WHERE source_type = 'payment'"), 2);
  EXPECT_EQ(books.texts("SELECT status FROM invoices UNION ALL SELECT status FROM bills"),
            (std::vector<std::string>{"paid", "paid"}));
}

// Four processes sell and buy one product at once, through the stock commands
// and through invoices and bills: no change is lost, so the stock is exact.
TEST(Processes, SellingAndBuyingOneProductAtOnceLosesNoStockChange) {
  TestApp books(kNow);
  const std::string org = books.create_org();
  constexpr double kCost = 2500;
  const std::string product = books.ok("create_product", {{"input",
                                                           {{"organization_id", org},
                                                            {"name", "Kopi Bubuk 250g"},
                                                            {"unit", "pcs"},
                                                            {"initial_cost", kCost},
                                                            {"initial_quantity", 1000}}}})["id"];
  const std::string contact = books.ok(
      "create_contact", {{"input", {{"organization_id", org}, {"name", "Toko Sebelah"}, {"contact_type", "both"}}}})["id"];
  auto document = [&](const char* category) {
    Json input = {{"organization_id", org},
                  {"contact_id", contact},
                  {"date", "2025-07-01"},
                  {"due_date", "2025-07-31"},
                  {"lines", {{{"description", "Kopi"}, {"quantity", 1}, {"unit_price", kCost}, {"product_id", product}}}}};
    if (category) input["category"] = category;
    return Json{{"input", input}};
  };

  constexpr int kProcesses = 4;
  constexpr int kRounds = 25;
  const auto complaints = run_processes(books.dir(), kProcesses, [&](int child) {
    TestApp app(TestApp::ExistingFolder{books.dir()}, kNow);
    wait_for_the_others(app, books.dir(), child, kProcesses);
    std::string out;
    for (int i = 0; i < kRounds; ++i) {
      auto sale = app.call("record_product_sale", {{"productId", product}, {"quantity", 3}});
      if (!sale.ok || sale.json() != 3 * kCost) out += "record_product_sale: " + sale.text + "\n";
      out += expect(app, "record_product_purchase", {{"productId", product}, {"quantity", 2}, {"costPerUnit", kCost}});
      if (i % 5 == 0) {
        out += expect(app, "create_invoice", document(nullptr));
        out += expect(app, "create_bill", document("inventory"));
      }
    }
    return out;
  });
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(books.texts("SELECT quantity_on_hand || '@' || average_cost FROM products"),
            std::vector<std::string>{"900.0@2500.0"});
}

// A pause after every call of a process that writes over and over, as
// between a user's clicks: the engine's lock is not fair, and three processes
// writing without a break can keep a fourth waiting past its busy time-out
// when every write is slow.
void pause_as_between_clicks() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Four processes load and remove the demo business over and over: a load
// finds the one in place or writes it whole, and never trips over another's.
TEST(Processes, LoadingTheDemoBusinessAtOnceWritesItOnce) {
  TestApp books(kNow);
  books.create_org();
  const auto complaints = run_processes(books.dir(), 4, [&](int child) {
    TestApp app(TestApp::ExistingFolder{books.dir()}, kNow);
    wait_for_the_others(app, books.dir(), child, 4);
    std::string out;
    for (int i = 0; i < 20; ++i) {
      out += expect(app, "seed_sample_data", Json::object());
      pause_as_between_clicks();
      out += expect(app, "remove_sample_data", Json::object());
      pause_as_between_clicks();
    }
    return out;
  });
  EXPECT_EQ(complaints, "");
  // The last call of all was a removal.
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM contacts"), 0);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 0);
}

// One process deletes assets while three run the depreciation: a run sees
// each asset as it is when it writes, so none posts for an asset already
// gone and no entry or schedule row of a deleted asset is left behind.
TEST(Processes, DepreciationRunsBesideAssetDeletionsSeeEachAssetAsItIs) {
  TestApp books(kNow);
  const std::string org = books.create_org();
  constexpr int kAssets = 40;
  std::vector<std::string> assets;
  for (int i = 0; i < kAssets; ++i) {
    assets.push_back(books.ok("create_fixed_asset", {{"input",
                                                      {{"organization_id", org},
                                                       {"name", "Mesin " + std::to_string(i)},
                                                       {"category", "equipment"},
                                                       {"acquisition_date", "2024-01-15"},
                                                       {"acquisition_cost", 6000000},
                                                       {"useful_life_months", 60}}}})["id"]);
  }
  const auto complaints = run_processes(books.dir(), 4, [&](int child) {
    TestApp app(TestApp::ExistingFolder{books.dir()}, kNow);
    wait_for_the_others(app, books.dir(), child, 4);
    std::string out;
    for (int i = 0; i < kAssets; ++i) {
      if (i > 0) pause_as_between_clicks();
      if (child == 0) {
        out += expect(app, "delete_fixed_asset", {{"assetId", assets[i]}});
      } else {
        // Each run reaches a month further, so each has months to post.
        const int months = 1 + i;
        const int year = 2024 + months / 12;
        const int month = 1 + months % 12;
        out += expect(app, "run_depreciation",
                      {{"organizationId", org},
                       {"upToDate", std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-15"}});
      }
    }
    return out;
  });
  EXPECT_EQ(complaints, "");
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM fixed_assets"), 0);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM asset_depreciation"), 0);
  EXPECT_EQ(books.count("SELECT COUNT(*) FROM journal_entries"), 0);
}

}  // namespace
}  // namespace bukira
