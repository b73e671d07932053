#pragma once
// The large books the benchmarks of a whole business share: one organisation
// with entries of three lines over 2022-2024 on a real database file (cash
// sales, cash expenses, credit sales, purchases on credit; cash on half of
// all entries), its 24 months of 2022-2023 closed. The shared book has
// 100,000 entries and 300,000 lines; the benchmarks of costs that must stay
// flat as a book grows also run on books of 10,000 and, when
// BUKIRA_BENCH_MILLION is set (its generation takes minutes), 1,000,000
// entries. Each book is built once per process, on first use; every command
// goes through the dispatcher, postings include their COMMIT. A benchmark
// that adds documents of its own (invoices, products, ...) adds them to the
// shared book through `call` or `state()`.
//
// With BUKIRA_BENCH_QUICK set (as `make test` runs them) every benchmark runs
// once on books and fixtures fifty times smaller: it shows that each still
// runs to its end, not how fast.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "command/dispatch.h"
#include "db/database.h"
#include "db/derived_tables.h"
#include "ledger/posting.h"
#include "lib/setup.h"

namespace bukira::bench {

namespace chr = std::chrono;

// The allocator as the application sets it at start-up.
inline const bool kAllocatorAsAtStartUp = (app::keep_freed_memory(), true);

inline bool quick() {
  static const bool on = std::getenv("BUKIRA_BENCH_QUICK") != nullptr;
  return on;
}

// A count of the full benchmarks, a fiftieth of it (at least one) in the quick run.
inline int scaled(int full) { return quick() ? std::max(1, full / 50) : full; }

// Fixed iteration counts of the full run; one in the quick run.
inline int iterations(int full) { return quick() ? 1 : full; }

// The entries of the shared book.
inline int shared_entries() { return scaled(100000); }

// The book sizes a flat cost is measured on, as the benchmark's argument.
inline void book_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(scaled(10000))->Arg(shared_entries());
  if (!quick() && std::getenv("BUKIRA_BENCH_MILLION") != nullptr) b->Arg(1000000);
  b->ArgName("entries");
}

inline std::string date_text(chr::sys_days day) {
  const chr::year_month_day ymd{day};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

// What the book's entries are: the shop's four kinds; the same with a small
// fee on every expense, so that each expense's cash is labelled by its own
// description; or with every purchase on credit replaced by a transfer of
// cash to the bank under a description of its own.
enum class BookKind { shop, expense_fees, own_transfers };

class LargeBook {
 public:
  // The book every benchmark of a business area shares.
  static LargeBook& shared() { return of(shared_entries()); }

  // A book of `entries` entries that no other benchmark writes to: for the
  // figures of a whole book, which the shared one's additions would inflate.
  // With BUKIRA_BENCH_BOOK_OUT naming a folder, the one of the shared size is
  // also written there once, as an application's data folder holds it
  // (com.bukira.app/project_kestro.db, replacing what was there): the window's
  // benchmark starts the real window on it.
  static LargeBook& untouched(int entries) {
    static Books books;
    auto& book = made(books, entries);
    if (const char* out = std::getenv("BUKIRA_BENCH_BOOK_OUT"); out && entries == shared_entries())
      book.write_once_into(std::filesystem::path(out) / app::kAppIdentifier);
    return book;
  }

  // The book of `entries` entries (the shared one for its size).
  static LargeBook& of(int entries) {
    static Books books;
    return made(books, entries);
  }

  // A book of `entries` entries of another kind, which no other benchmark writes to.
  static LargeBook& of_kind(BookKind kind, int entries) {
    static std::map<BookKind, Books> books;
    return made(books[kind], entries, kind);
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
  int entries() const { return entries_; }

  // One contact, customer and supplier, for the documents benchmarks write
  // straight into their tables; added on first use.
  const std::string& contact() {
    if (contact_.empty()) {
      contact_ = command::parse_json(call("create_contact", {{"input",
                                                              {{"organization_id", org_},
                                                               {"name", "Mitra Tetap"},
                                                               {"contact_type", "both"}}}}))["id"]
                     .get<std::string>();
    }
    return contact_;
  }

  LargeBook(const LargeBook&) = delete;
  LargeBook& operator=(const LargeBook&) = delete;

  ~LargeBook() {
    state_.db.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  using Books = std::map<int, std::unique_ptr<LargeBook>>;

  // The book of `entries` entries in `books`, made on first use.
  static LargeBook& made(Books& books, int entries, BookKind kind = BookKind::shop) {
    auto& book = books[entries];
    if (!book) book.reset(new LargeBook(entries, kind));
    return *book;
  }

  LargeBook(int entries, BookKind kind) : entries_(entries), kind_(kind) {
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

  // Cash sales, cash expenses, credit sales and purchases on credit, three
  // lines each, so that cash carries half of all entries. Posted in one
  // transaction, with the derived tables computed once at its end as a large
  // synchronisation pull does.
  void fill() {
    auto db = state_.db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    auto tx = db::Transaction::begin(db->conn());
    if (!tx) throw std::runtime_error(tx.error().message);
    if (auto paused = db::pause_derived_tables(db->conn()); !paused) throw std::runtime_error(paused.error().message);
    const chr::sys_days first = chr::year{2022} / 1 / 1;
    const int days = (chr::sys_days(chr::year{2024} / 12 / 31) - first).count() + 1;
    const std::array<const char*, 6> expenses{"5-1000", "5-1001", "5-1002", "5-1003", "5-1004", "5-1005"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> thousands(10, 5000);
    auto& a = accounts_;
    for (int i = 0; i < entries_; ++i) {
      const std::string date = date_text(first + chr::days(static_cast<int64_t>(i) * days / entries_));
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
          if (kind_ == BookKind::expense_fees) {
            entry.lines[0].debit_amount -= 2500;
            entry.lines.push_back({a["1-5000"], 2500, 0, std::nullopt});
          }
          break;
        case 2:
          entry.source_type = "invoice";
          entry.source_id = "inv-" + std::to_string(i);
          entry.lines = {{a["1-3000"], amount, 0, std::nullopt},
                         {a["4-1000"], 0, amount * 0.95, std::nullopt},
                         {a["4-2000"], 0, amount * 0.05, std::nullopt}};
          break;
        default:
          if (kind_ == BookKind::own_transfers) {
            entry.source_type = "manual";
            entry.description = "Setor ke bank " + std::to_string(i);
            entry.lines = {{a["1-2000"], amount, 0, std::nullopt}, {a["1-1000"], 0, amount, std::nullopt}};
            break;
          }
          entry.source_type = "bill";
          entry.source_id = "bill-" + std::to_string(i);
          entry.lines = {{a["1-4000"], amount * 0.7, 0, std::nullopt},
                         {a["5-1004"], amount * 0.3, 0, std::nullopt},
                         {a["2-1000"], 0, amount, std::nullopt}};
      }
      if (auto posted = ledger::post_entry(*db, entry); !posted) throw std::runtime_error(posted.error().message);
    }
    if (auto rebuilt = db::rebuild_derived_tables(db->conn()); !rebuilt) throw std::runtime_error(rebuilt.error().message);
    if (auto done = tx->commit(); !done) throw std::runtime_error(done.error().message);
  }

  void write_once_into(const std::filesystem::path& folder) {
    if (written_out_) return;
    written_out_ = true;
    std::filesystem::create_directories(folder);
    const auto file = folder / db::kDatabaseFileName;
    for (const char* companion : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + companion);
    auto db = state_.db->lock();
    if (!db) throw std::runtime_error(db.error().message);
    if (auto done = db->conn().execute("VACUUM INTO ?1", file.string()); !done)
      throw std::runtime_error(done.error().message);
  }

  int entries_;
  bool written_out_ = false;
  BookKind kind_;
  std::filesystem::path dir_;
  command::AppState state_;
  std::string org_;
  std::string contact_;
  std::map<std::string, std::string> accounts_;
};

}  // namespace bukira::bench
