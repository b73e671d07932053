// The book survives its process being killed (kill -9) at any moment, during
// back-to-back saves and during a large pull: it opens again, passes the
// engine's integrity check, holds every save whose reply came back, holds
// all of a pull or none of it, and its derived tables agree with its journal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "command/json.h"
#include "core/clock.h"
#include "support/derived_tables.h"
#include "support/test_app.h"

namespace bukira {
namespace {

using command::Json;
using testing::TestApp;
using Steady = std::chrono::steady_clock;

const TimePoint kNow = parse_utc("2025-07-15T10:00:00");

// Tells the parent, in one line, that a reply came back.
void acknowledge(int pipe, const std::string& line) {
  const std::string text = line + "\n";
  (void)!write(pipe, text.data(), text.size());
}

// A forked process working on the book. It writes a line to a pipe for every
// save whose reply it has received; a failure it meets it writes as a line
// beginning "error", and ends.
class Worker {
 public:
  explicit Worker(const std::function<void(int pipe)>& work) {
    int ends[2];
    if (pipe(ends) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      close(ends[0]);
      try {
        work(ends[1]);
      } catch (const std::exception& e) {
        acknowledge(ends[1], std::string("error ") + e.what());
      }
      _exit(0);
    }
    close(ends[1]);
    out_ = ends[0];
    started_ = Steady::now();
  }
  ~Worker() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Kills the process `after` its start, or as soon as it has written
  // `lines` lines, and returns every whole line it wrote: what it was told
  // before it died.
  std::vector<std::string> kill_after(Steady::duration after, size_t lines = SIZE_MAX) {
    const auto deadline = started_ + after;
    std::string text;
    bool ended = false;
    while (!ended && Steady::now() < deadline) {
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
      pollfd ready{out_, POLLIN, 0};
      if (poll(&ready, 1, static_cast<int>(std::max<int64_t>(left, 0))) > 0) ended = !read_some(text);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    while (read_some(text)) {
    }
    std::vector<std::string> whole;
    for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
      whole.push_back(text.substr(from, end - from));
    }
    return whole;
  }

  Steady::duration running() const { return Steady::now() - started_; }

 private:
  bool read_some(std::string& into) {
    char buffer[4096];
    const ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    into.append(buffer, static_cast<size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  Steady::time_point started_;
};

// When the workers of a test die: the first runs until it has written
// `first_lines` lines, which times a round of its work on this machine (the
// sanitizers' build included), and each later one is killed at a random
// moment within 1.5 times that.
class Kills {
 public:
  explicit Kills(size_t first_lines) : first_lines_(first_lines) {}

  // The lines the worker wrote before it died.
  std::vector<std::string> kill(Worker& worker) {
    if (round_ == Steady::duration::zero()) {
      auto lines = worker.kill_after(std::chrono::minutes(5), first_lines_);
      round_ = worker.running();
      return lines;
    }
    last_ = std::chrono::duration_cast<Steady::duration>(round_ * std::uniform_real_distribution<double>(0, 1.5)(rng_));
    return worker.kill_after(*last_);
  }

  // The moment of the last kill, for a failure's trace ("to its end" for the first).
  std::string last() const {
    if (!last_) return "to its end";
    return "after " + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(*last_).count()) + " ms";
  }

 private:
  size_t first_lines_;
  std::mt19937 rng_{36};
  Steady::duration round_{};
  std::optional<Steady::duration> last_;
};

// The accounts of the organisation, by code.
std::map<std::string, std::string> accounts_of(TestApp& app, const std::string& org) {
  std::map<std::string, std::string> account;
  for (const auto& a : app.ok("list_accounts", {{"organizationId", org}})) {
    account[a["code"].get<std::string>()] = a["id"].get<std::string>();
  }
  return account;
}

Json entry_input(const std::string& org, const std::map<std::string, std::string>& account, int n) {
  const double amount = 1000 + n * 12.5;
  return {{"input",
           {{"organization_id", org},
            {"date", "2025-07-0" + std::to_string(1 + n % 9)},
            {"description", "Penjualan tunai " + std::to_string(n)},
            {"lines",
             {{{"account_id", account.at("1-1000")}, {"debit_amount", amount}, {"credit_amount", 0}},
              {{"account_id", account.at("4-1000")}, {"debit_amount", 0}, {"credit_amount", amount}}}}}}};
}

// Runs the call in the worker; a failure ends the worker with its text.
Json call_or_end(TestApp& app, int pipe, const std::string& name, const Json& args) {
  auto outcome = app.call(name, args);
  if (!outcome.ok) {
    acknowledge(pipe, "error " + name + ": " + outcome.text);
    _exit(0);
  }
  return outcome.json();
}

// The saves of a worker, in turn: a contact, a journal entry, an invoice to
// that contact; every twelfth call resets all transaction data instead.
constexpr int kResetEvery = 12;
bool is_reset(size_t call) { return call % kResetEvery == kResetEvery - 1; }

void save_back_to_back(const std::filesystem::path& dir, const std::string& org, int pipe) {
  TestApp app(TestApp::ExistingFolder{dir}, kNow);
  const auto account = accounts_of(app, org);
  std::string contact;
  for (int call = 0;; ++call) {
    if (is_reset(static_cast<size_t>(call))) {
      call_or_end(app, pipe, "reset_all_data", Json::object());
      acknowledge(pipe, "reset");
    } else if (call % 3 == 0) {
      contact = call_or_end(app, pipe, "create_contact",
                            {{"input", {{"organization_id", org}, {"name", "Pelanggan " + std::to_string(call)},
                                        {"contact_type", "customer"}}}})["id"];
      acknowledge(pipe, "contacts " + contact);
    } else if (call % 3 == 1) {
      const std::string id = call_or_end(app, pipe, "create_journal_entry", entry_input(org, account, call))["id"];
      acknowledge(pipe, "journal_entries " + id);
    } else {
      const Json invoice = {{"organization_id", org},
                            {"contact_id", contact},
                            {"date", "2025-07-10"},
                            {"due_date", "2025-08-10"},
                            {"lines", {{{"description", "Jasa"}, {"quantity", 2}, {"unit_price", 125000.5}}}}};
      const std::string id = call_or_end(app, pipe, "create_invoice", {{"input", invoice}})["id"];
      acknowledge(pipe, "invoices " + id);
    }
  }
}

// What the book must hold after a kill: the saves acknowledged since the last
// reset that took effect, and none of those acknowledged before it.
struct Expected {
  std::set<std::pair<std::string, std::string>> kept;  // table, id
  std::set<std::pair<std::string, std::string>> gone;

  void reset() {
    gone.insert(kept.begin(), kept.end());
    kept.clear();
  }
};

bool stored(TestApp& app, const std::pair<std::string, std::string>& row) {
  return app.count("SELECT COUNT(*) FROM " + row.first + " WHERE id = '" + row.second + "'") == 1;
}

void expect_sound(TestApp& app) {
  EXPECT_EQ(app.texts("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(app.texts("SELECT \"table\" FROM pragma_foreign_key_check"), std::vector<std::string>{});
  testing::expect_derived_tables_match(app);
}

TEST(Durability, SavesKilledAtRandomMomentsKeepEveryAcknowledgedSaveAndNothingHalfDone) {
  auto dir = testing::make_temp_dir();
  std::string org;
  {
    TestApp app(TestApp::ExistingFolder{dir}, kNow);
    org = app.create_org();
  }
  Expected expected;
  size_t acknowledged = 0;
  // The first worker saves one round of calls, a reset included.
  Kills kills(kResetEvery);
  for (int round = 0; round < 24; ++round) {
    std::vector<std::string> lines;
    {
      Worker worker([&](int pipe) { save_back_to_back(dir, org, pipe); });
      lines = kills.kill(worker);
    }
    SCOPED_TRACE("worker " + std::to_string(round) + " killed " + kills.last());
    for (const auto& line : lines) {
      ASSERT_FALSE(line.starts_with("error")) << line;
      if (line == "reset") {
        expected.reset();
      } else {
        const auto space = line.find(' ');
        expected.kept.emplace(line.substr(0, space), line.substr(space + 1));
      }
    }
    acknowledged += lines.size();

    TestApp app(TestApp::ExistingFolder{dir}, kNow);
    expect_sound(app);
    // A reset under way when the process died is there whole or not at all.
    if (is_reset(lines.size()) && !expected.kept.empty()) {
      size_t present = 0;
      for (const auto& row : expected.kept) present += stored(app, row) ? 1 : 0;
      if (present == 0) expected.reset();
    }
    for (const auto& row : expected.kept) EXPECT_TRUE(stored(app, row)) << row.first << " " << row.second;
    for (const auto& row : expected.gone) EXPECT_FALSE(stored(app, row)) << row.first << " " << row.second;
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(acknowledged, 24u + kResetEvery) << "the kills came after some saves";
  std::filesystem::remove_all(dir);
}

// A pull of entries that makes the journal's companions a bulk load,
// each entry described by the pull it came with.
Json pull_of(const std::string& org, const std::map<std::string, std::string>& account, int pull) {
  constexpr int kEntries = 1200;
  Json records = Json::array();
  for (int i = 0; i < kEntries; ++i) {
    const std::string id = "pulled-" + std::to_string(i);
    const double amount = 500 + i + pull * 0.25;
    Json lines = Json::array({{{"id", id + "-d"}, {"account_id", account.at(i % 2 ? "1-1000" : "5-1001")},
                               {"debit_amount", amount}, {"credit_amount", 0}, {"description", nullptr}},
                              {{"id", id + "-c"}, {"account_id", account.at(i % 2 ? "4-1000" : "1-1000")},
                               {"debit_amount", 0}, {"credit_amount", amount}, {"description", nullptr}}});
    records.push_back({{"entity_type", "journal_entry"},
                       {"entity_id", id},
                       {"action", "create"},
                       {"data",
                        {{"id", id}, {"organization_id", org}, {"entry_number", 100000 + i},
                         {"date", "2025-0" + std::to_string(1 + i % 6) + "-15"},
                         {"description", "Tarikan " + std::to_string(pull)}, {"is_posted", 1}, {"lines", lines}}},
                       {"timestamp", "2025-07-15T10:00:00.000Z"}});
  }
  return {{"input", {{"entities", records}, {"organization_id", org}}}};
}

// The pull, then journal entries back to back.
void pull_then_save(const std::filesystem::path& dir, const std::string& org, const Json& pull, int pipe) {
  TestApp app(TestApp::ExistingFolder{dir}, kNow);
  const auto account = accounts_of(app, org);
  const Json result = call_or_end(app, pipe, "apply_remote_changes", pull);
  if (!result["errors"].empty()) {
    acknowledge(pipe, "error " + result["errors"][0].get<std::string>());
    return;
  }
  acknowledge(pipe, "pulled");
  for (int call = 0;; ++call) {
    const std::string id = call_or_end(app, pipe, "create_journal_entry", entry_input(org, account, call))["id"];
    acknowledge(pipe, "journal_entries " + id);
  }
}

TEST(Durability, APullKilledAtARandomMomentIsThereWholeOrNotAtAll) {
  auto dir = testing::make_temp_dir();
  std::string org;
  std::map<std::string, std::string> account;
  std::vector<std::string> schema;  // every index and trigger of the book
  const std::string schema_sql = "SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('index', 'trigger') "
                                 "ORDER BY 1";
  {
    TestApp app(TestApp::ExistingFolder{dir}, kNow);
    org = app.create_org();
    account = accounts_of(app, org);
    schema = app.texts(schema_sql);
  }
  // The first worker runs until its pull has answered.
  Kills kills(1);
  std::string last_pulled;  // the description of the last pull known to be there
  std::set<std::string> saved;
  for (int pull = 0; pull < 12; ++pull) {
    const Json records = pull_of(org, account, pull);
    const std::string description = "Tarikan " + std::to_string(pull);
    std::vector<std::string> lines;
    {
      Worker worker([&](int pipe) { pull_then_save(dir, org, records, pipe); });
      lines = kills.kill(worker);
    }
    SCOPED_TRACE("pull " + std::to_string(pull) + " killed " + kills.last());
    bool pulled = false;
    for (const auto& line : lines) {
      ASSERT_FALSE(line.starts_with("error")) << line;
      if (line == "pulled") pulled = true;
      if (line.starts_with("journal_entries ")) saved.insert(line.substr(16));
    }
    if (pull == 0) {
      ASSERT_TRUE(pulled) << "the first pull runs to its end";
    }

    TestApp app(TestApp::ExistingFolder{dir}, kNow);
    expect_sound(app);
    EXPECT_EQ(app.texts(schema_sql), schema) << "the indexes and triggers a pull sets aside are back";
    const auto descriptions =
        app.texts("SELECT DISTINCT description || ' ' || COUNT(*) OVER () FROM journal_entries WHERE id LIKE "
                  "'pulled-%'");
    if (pulled) {
      EXPECT_EQ(descriptions, std::vector<std::string>{description + " 1200"});
    } else {
      // The last pull known, or this one if it committed before its reply went out.
      ASSERT_EQ(descriptions.size(), 1u);
      EXPECT_TRUE(descriptions[0] == last_pulled + " 1200" || descriptions[0] == description + " 1200")
          << descriptions[0];
    }
    last_pulled = descriptions.empty() ? last_pulled : descriptions[0].substr(0, descriptions[0].rfind(' '));
    EXPECT_EQ(app.count("SELECT COUNT(*) FROM journal_lines WHERE journal_entry_id LIKE 'pulled-%'"), 2400);
    for (const auto& id : saved) EXPECT_TRUE(stored(app, {"journal_entries", id})) << id;
    if (::testing::Test::HasFailure()) break;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace bukira
