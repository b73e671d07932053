// The monthly depreciation and amortisation run.

#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/assets/assets.h"
#include "commands/assets/assets_internal.h"
#include "commands/assets/voided_months.h"
#include "core/date.h"
#include "core/money.h"
#include "core/uuid.h"
#include "core/values.h"
#include "db/account_codes.h"
#include "db/chart.h"
#include "ledger/period_guard.h"
#include "ledger/posting.h"
#include "ledger/run_entries.h"

namespace bukira::commands {

namespace {

// Acquisition and run dates whose year or month part does not read fall back
// to these values, so that one odd row never stops the run.
constexpr int32_t kFallbackAcquisitionYear = 2026;
constexpr int32_t kFallbackAcquisitionMonth = 1;
constexpr int32_t kFallbackRunYear = 2026;
constexpr int32_t kFallbackRunMonth = 12;

struct RunAsset {
  std::string id;
  std::string name;
  std::string acquisition_date;
  double acquisition_cost = 0;
  int32_t useful_life_months = 0;
  double salvage_value = 0;
  std::string asset_type;
};

struct Accounts {
  std::optional<std::string> rent_expense;   // 5-1001
  std::optional<std::string> right_of_use;   // 1-6000
  std::string depreciation_expense;          // 5-3000
  std::string accumulated_depreciation;      // 1-7001
};

struct YearMonth {
  int64_t year;
  int64_t month;
};

// The year and month parts of a date text split at every "-"; nothing when
// it has fewer than two parts. The day part is never read.
std::optional<YearMonth> year_month(std::string_view date, int32_t fallback_year, int32_t fallback_month) {
  const auto first = date.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const auto second = date.find('-', first + 1);
  const auto year_part = date.substr(0, first);
  const auto month_part =
      date.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  return YearMonth{read_int32(year_part).value_or(fallback_year), read_int32(month_part).value_or(fallback_month)};
}

// The amount of the month `k` (from 0) of a straight line spreading `base`
// over `life` months, in whole sen: what the line has reached by the end of
// the month less what it had reached before it, each rounded to the sen. The
// months differ by a sen at most, every one stays whole sen, and the last
// brings the total to the base rounded to the sen.
double month_amount(double base, int32_t life, int64_t k) {
  const auto reached = [&](int64_t months) { return round_to_sen(base * static_cast<double>(months) / life); };
  return round_to_sen(reached(k + 1) - reached(k));
}

// The 28th exists in every month, so every month's entry falls inside it.
std::string period_date(const YearMonth& acquired, int64_t month_offset) {
  const int64_t index = acquired.month - 1 + month_offset;
  const int64_t year = acquired.year + index / 12;
  const int64_t month = index - 12 * (index / 12) + 1;
  return date_text(year, month, 28);
}

Result<std::vector<RunAsset>> read_active_assets(db::Connection& conn, const std::string& organization_id) {
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query("SELECT id, name, asset_code, acquisition_date, acquisition_cost, "
                                          "useful_life_months, salvage_value, COALESCE(asset_type,'fixed') FROM "
                                          "fixed_assets WHERE organization_id = ?1 AND status = 'active'",
                                          organization_id));
  return db::collect_rows<RunAsset>(stmt, [](const db::Statement& row) -> Result<RunAsset> {
    RunAsset a;
    BUKIRA_TRY_ASSIGN(a.id, row.text(0));
    BUKIRA_TRY_ASSIGN(a.name, row.text(1));
    BUKIRA_TRY(row.text(2));  // the code is not used, but a row without one is unreadable
    BUKIRA_TRY_ASSIGN(a.acquisition_date, row.text(3));
    BUKIRA_TRY_ASSIGN(a.acquisition_cost, row.real(4));
    BUKIRA_TRY_ASSIGN(a.useful_life_months, row.int32(5));
    BUKIRA_TRY_ASSIGN(a.salvage_value, row.real(6));
    BUKIRA_TRY_ASSIGN(a.asset_type, row.text(7));
    return a;
  });
}

class Run {
 public:
  Run(db::Db& db, const std::string& organization_id, const std::string& now)
      : db_(db), conn_(db.conn()), organization_id_(organization_id), now_(now) {}

  int entries_made() const { return entries_made_; }

  Result<void> prepare() {
    BUKIRA_TRY_ASSIGN(handled_, conn_.prepare("SELECT period_date FROM asset_depreciation WHERE asset_id = ?1"));
    BUKIRA_TRY_ASSIGN(total_,
                      conn_.prepare("SELECT COALESCE(SUM(amount), 0) FROM asset_depreciation WHERE asset_id = ?1"));
    BUKIRA_TRY_ASSIGN(schedule_row_, conn_.prepare("INSERT INTO asset_depreciation (id, asset_id, journal_entry_id, "
                                                   "period_date, amount, created_at) VALUES (?1, ?2, ?3, ?4, ?5, "
                                                   "?6)"));
    return {};
  }

  Result<void> handle(const RunAsset& asset, const Accounts& accounts, const YearMonth& up_to) {
    if (asset.useful_life_months <= 0) return {};
    const double base = depreciable_base(asset.acquisition_cost, asset.salvage_value, asset.asset_type);
    // A base worth less than a sen has nothing to spread.
    if (!exceeds_to_the_sen(base, 0)) return {};
    const bool prepaid = asset.asset_type == kPrepaid;
    if (prepaid && (!accounts.rent_expense || !accounts.right_of_use)) return {};

    const auto acquired = year_month(asset.acquisition_date, kFallbackAcquisitionYear, kFallbackAcquisitionMonth);
    if (!acquired) return {};
    int64_t due = (up_to.year - acquired->year) * 12 + (up_to.month - acquired->month);
    if (due > asset.useful_life_months) due = asset.useful_life_months;
    if (due <= 0) return {};
    // A month is handled while its row stands, posted or a placeholder. The
    // months due that have none are handled in order: those after the last
    // handled, and one whose entry a void took out (voided_months.h). A
    // schedule that cannot be read fails the run rather than post its months
    // twice.
    BUKIRA_TRY_ASSIGN(const auto handled, handled_months(asset.id));
    bool handled_now = false;
    for (int64_t k = 0; k < due; ++k) {
      const std::string date = period_date(*acquired, k);
      if (handled.contains(date)) continue;
      handled_now = true;
      auto closed = ledger::is_date_closed(conn_, organization_id_, date);
      const double amount = month_amount(base, asset.useful_life_months, k);
      // A month whose share rounds to nothing posts nothing (a base of a
      // few sen spread over many months). The placeholder only marks the
      // month as handled; losing it means the month is tried again next
      // time, which is harmless.
      if ((closed && *closed) || amount == 0) {
        (void)write_schedule_row(asset.id, std::nullopt, date, 0);
        continue;
      }
      BUKIRA_TRY(post_month(asset, accounts, prepaid, date, amount));
    }
    if (!handled_now) return {};

    const double total = real_value(*total_, asset.id);
    if (!exceeds_to_the_sen(base, total)) {
      (void)conn_.execute("UPDATE fixed_assets SET status = 'fully_depreciated', updated_at = ?1 WHERE id = ?2",
                          now_, asset.id);
    }
    return {};
  }

 private:
  // The entry, its two lines, the schedule row and the record of the entry
  // for the page, all or none: an entry left without its row would be posted
  // again by the next run.
  Result<void> post_month(const RunAsset& asset, const Accounts& accounts, bool prepaid, const std::string& date,
                          double amount) {
    BUKIRA_TRY_ASSIGN(auto month, db::Savepoint::begin(conn_, "depreciation_month"));
    ledger::NewEntry entry;
    entry.organization_id = organization_id_;
    entry.date = date;
    entry.source_id = asset.id;
    if (prepaid) {
      entry.description = "Amortisasi " + asset.name;
      entry.source_type = "amortization";
      entry.lines = {{*accounts.rent_expense, amount, 0, "Beban sewa " + asset.name},
                     {*accounts.right_of_use, 0, amount, "Amortisasi aset hak guna " + asset.name}};
    } else {
      entry.description = "Penyusutan " + asset.name;
      entry.source_type = "depreciation";
      entry.lines = {{accounts.depreciation_expense, amount, 0, "Beban penyusutan " + asset.name},
                     {accounts.accumulated_depreciation, 0, amount, "Akum. penyusutan " + asset.name}};
    }
    BUKIRA_TRY_ASSIGN(auto posted, ledger::post_entry(db_, entry));
    BUKIRA_TRY(write_schedule_row(asset.id, posted.id, date, amount));
    BUKIRA_TRY(ledger::record_run_entry(conn_, organization_id_, ledger::RunKind::depreciation, posted.id));
    BUKIRA_TRY(month.release());
    ++entries_made_;
    return {};
  }

  Result<void> write_schedule_row(const std::string& asset_id, const std::optional<std::string>& entry_id,
                                  const std::string& date, double amount) {
    schedule_row_->reset();
    schedule_row_->bind_all(new_uuid(), asset_id, entry_id, date, amount, now_);
    return schedule_row_->run();
  }

  // The period dates of the asset's schedule rows.
  Result<std::set<std::string>> handled_months(const std::string& asset_id) {
    handled_->reset();
    handled_->bind(1, asset_id);
    std::set<std::string> dates;
    BUKIRA_TRY(db::for_each_row(*handled_, [&](const db::Statement& row) -> Result<void> {
      BUKIRA_TRY_ASSIGN(auto date, row.text(0));
      dates.insert(std::move(date));
      return {};
    }));
    return dates;
  }

  // A sum that cannot be read counts as 0.
  static double real_value(db::Statement& stmt, const std::string& asset_id) {
    stmt.reset();
    stmt.bind(1, asset_id);
    return stmt.first_row() ? stmt.real_or_zero(0) : 0.0;
  }

  db::Db& db_;
  db::Connection& conn_;
  const std::string& organization_id_;
  const std::string& now_;
  std::optional<db::Statement> handled_;
  std::optional<db::Statement> total_;
  std::optional<db::Statement> schedule_row_;
  int entries_made_ = 0;
};

}  // namespace

Result<void> unpost_voided_month(db::Connection& conn, const std::string& entry_id, const std::string& timestamp) {
  BUKIRA_TRY(conn.execute("UPDATE fixed_assets SET status = 'active', updated_at = ?2 WHERE status = "
                          "'fully_depreciated' AND id IN (SELECT asset_id FROM asset_depreciation WHERE "
                          "journal_entry_id = ?1)",
                          entry_id, timestamp));
  BUKIRA_TRY(conn.execute("DELETE FROM asset_depreciation WHERE journal_entry_id = ?1", entry_id));
  return {};
}

Result<std::string> run_depreciation(db::DbState& state, std::string organization_id, std::string up_to_date) {
  BUKIRA_TRY(check_date(up_to_date));
  BUKIRA_TRY_ASSIGN(auto db, state.lock());
  auto& conn = db.conn();
  const std::string now = db.timestamp();

  // One transaction keeps a long catch-up fast; it is committed also when a
  // month fails, so that the months posted before the failure stay. Every
  // asset is read in it before anything is written, so an asset another
  // window changes or deletes meanwhile is seen as it is.
  BUKIRA_TRY_ASSIGN(auto tx, db::Transaction::begin(conn));
  BUKIRA_TRY_ASSIGN(auto assets, read_active_assets(conn, organization_id));
  Run run(db, organization_id, now);
  auto outcome = [&]() -> Result<void> {
    Accounts accounts;
    BUKIRA_TRY_ASSIGN(auto rent_expense, db::find_account(conn, organization_id, chart::kRent));
    BUKIRA_TRY_ASSIGN(auto right_of_use, db::find_account(conn, organization_id, chart::kRightOfUse));
    if (rent_expense) accounts.rent_expense = std::move(rent_expense->id);
    if (right_of_use) accounts.right_of_use = std::move(right_of_use->id);
    BUKIRA_TRY_ASSIGN(
        accounts.depreciation_expense,
        db::ensure_account(conn, organization_id, chart::kDepreciationExpense, "Beban Penyusutan", "expense", now));
    BUKIRA_TRY_ASSIGN(accounts.accumulated_depreciation,
                      db::ensure_account(conn, organization_id, chart::kAccumulatedDepreciation, "Akumulasi Penyusutan",
                                         "asset", now));
    BUKIRA_TRY(run.prepare());

    const auto up_to = year_month(up_to_date, kFallbackRunYear, kFallbackRunMonth);
    if (!up_to) return {};
    for (const auto& asset : assets) BUKIRA_TRY(run.handle(asset, accounts, *up_to));
    return {};
  }();
  auto committed = tx.commit();
  if (!outcome) return std::move(outcome).error();
  BUKIRA_TRY(std::move(committed));
  return std::to_string(run.entries_made()) + " jurnal penyusutan berhasil dibuat.";
}

}  // namespace bukira::commands
