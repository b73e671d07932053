#pragma once
// The large book every benchmark of a whole business shares: one organisation
// with 100,000 entries and 300,000 lines over 2022-2024 on a real database
// file (cash sales, cash expenses, credit sales, purchases on credit; cash on
// half of all entries), its 24 months of 2022-2023 closed. Built once per
// process, on first use; every command goes through the dispatcher, postings
// include their COMMIT. A benchmark that adds documents of its own (invoices,
// products, ...) adds them to this book through `call` or `state()`.

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

#include "command/dispatch.h"
#include "db/database.h"
#include "ledger/posting.h"

namespace bukira::bench {

namespace chr = std::chrono;

constexpr int kEntries = 100000;

inline std::string date_text(chr::sys_days day) {
  const chr::year_month_day ymd{day};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

class LargeBook {
 public:
  static LargeBook& shared() {
    static LargeBook ledger;
    return ledger;
  }

  std::string call(const std::string& name, const command::Json& args) {
    std::string out;
    std::string error;
    command::Reply reply([&](std::string json) { out = std::move(json); },
                         [&](std::string text) { error = std::move(text); });
    command::dispatch_command(state_, command::CommandCall{name, args, false}, reply);
    if (!error.empty()) throw std::runtime_error(name + ": " + error);
    return out;
  }

  const std::string& org() const { return org_; }
  command::AppState& state() { return state_; }
  const std::string& account(const std::string& code) const { return accounts_.at(code); }

 private:
  LargeBook() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("bukira-ledger-bench-" + std::to_string(rd()));
    auto db = db::init_database(dir_);
    if (!db) throw std::runtime_error(db.error().message);
    state_.db = std::move(db).value();
    state_.ai = std::make_unique<ai::AiState>(ai::AiState{std::make_unique<ai::StubProvider>()});
    org_ = command::parse_json(
               call("create_organization", {{"input", {{"name", "Toko Besar"}, {"business_type", "dagang"}}}}))["id"]
               .get<std::string>();
    for (const auto& a : command::parse_json(call("list_accounts", {{"organizationId", org_}}))) {
      accounts_[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
    fill();
    // Two closed years of months, as a business that closes every month would have.
    for (int year = 2022; year <= 2023; ++year) {
      for (unsigned month = 1; month <= 12; ++month) {
        const chr::year_month ym{chr::year{year}, chr::month{month}};
        call("finalize_closing", {{"organizationId", org_},
                                  {"periodStart", date_text(ym / 1)},
                                  {"periodEnd", date_text(ym / chr::last)},
                                  {"periodType", "monthly"}});
      }
    }
  }

  ~LargeBook() {
    state_.db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Cash sales, cash expenses, credit sales and purchases on credit, three
  // lines each, so that cash carries half of all entries.
  void fill() {
    auto db = state_.db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    const chr::sys_days first = chr::year{2022} / 1 / 1;
    const int days = (chr::sys_days(chr::year{2024} / 12 / 31) - first).count() + 1;
    const std::array<const char*, 6> expenses{"5-1000", "5-1001", "5-1002", "5-1003", "5-1004", "5-1005"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> thousands(10, 5000);
    auto& a = accounts_;
    for (int i = 0; i < kEntries; ++i) {
      const std::string date = date_text(first + chr::days(static_cast<int64_t>(i) * days / kEntries));
      const double amount = thousands(rng) * 1000.0;
      ledger::NewEntry entry{org_, date, "Transaksi " + std::to_string(i), std::nullopt, std::nullopt, {}};
      switch (i % 4) {
        case 0:
          entry.source_type = "manual";
          entry.lines = {{a["1-1000"], amount, 0, std::nullopt},
                         {a["4-1000"], 0, amount * 0.9, std::nullopt},
                         {a["4-2000"], 0, amount * 0.1, std::nullopt}};
          break;
        case 1:
          entry.source_type = "expense";
          entry.lines = {{a[expenses[static_cast<size_t>(i / 4) % expenses.size()]], amount * 0.8, 0, std::nullopt},
                         {a["5-1003"], amount * 0.2, 0, std::nullopt},
                         {a["1-1000"], 0, amount, std::nullopt}};
          break;
        case 2:
          entry.source_type = "invoice";
          entry.source_id = "inv-" + std::to_string(i);
          entry.lines = {{a["1-3000"], amount, 0, std::nullopt},
                         {a["4-1000"], 0, amount * 0.95, std::nullopt},
                         {a["4-2000"], 0, amount * 0.05, std::nullopt}};
          break;
        default:
          entry.source_type = "bill";
          entry.source_id = "bill-" + std::to_string(i);
          entry.lines = {{a["1-4000"], amount * 0.7, 0, std::nullopt},
                         {a["5-1004"], amount * 0.3, 0, std::nullopt},
                         {a["2-1000"], 0, amount, std::nullopt}};
      }
      if (auto posted = ledger::post_entry(*db, entry); !posted) throw std::runtime_error(posted.error().message);
    }
    if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().message);
  }

  std::filesystem::path dir_;
  command::AppState state_;
  std::string org_;
  std::map<std::string, std::string> accounts_;
};

}  // namespace bukira::bench
