// Each reading of a statement against the figures the file states, and the
// choice among them. A large file's readings are first held against the
// lines of its beginning: most are contradicted there, and only the few
// left are read whole, so that the reading stays linear in the file.

#include "commands/bank/statement_confirm.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>

#include "commands/bank/statement_balances.h"
#include "commands/bank/statement_labels.h"
#include "commands/bank/statement_pass.h"
#include "commands/bank/statement_totals.h"
#include "commands/files/csv_import.h"
#include "core/money.h"

namespace bukira::bank_statement {

namespace {

// The lines under a header a reading is first held against.
constexpr size_t kSampleLines = 400;
// How many readings of a large file are read whole at most: those the
// sample confirms most.
constexpr size_t kReadWhole = 6;
// So many movements of the beginning confirmed decide against a reading
// that confirms none there.
constexpr size_t kDecisive = 20;

// "Tidak ada mutasi yang dapat diimpor dari file ini", with the first lines
// that look like a movement, or else the first lines, and why they gave none.
Error nothing_to_import(const std::vector<SkippedLine>& skipped) {
  constexpr size_t kNamed = 3;
  std::vector<const SkippedLine*> named;
  for (const bool movements_only : {true, false}) {
    for (const auto& line : skipped) {
      if (named.size() == kNamed) break;
      if (!movements_only || line.kind == kMovement) named.push_back(&line);
    }
    if (!named.empty()) break;
  }
  std::string text = "Tidak ada mutasi yang dapat diimpor dari file ini";
  for (size_t i = 0; i < named.size(); ++i) {
    text += i == 0 ? ": " : "; ";
    text += commands::line_failure(named[i]->line, named[i]->reason);
  }
  if (skipped.size() > named.size() && !named.empty()) {
    text += " (dan " + std::to_string(skipped.size() - named.size()) + " baris lain)";
  }
  return Error{std::move(text)};
}

// The skipped lines' place for `line`: they are in file order.
std::vector<SkippedLine>::iterator skipped_at(std::vector<SkippedLine>& skipped, uint64_t line) {
  return std::lower_bound(skipped.begin(), skipped.end(), line,
                          [](const SkippedLine& s, uint64_t l) { return s.line < l; });
}

// The rows at `indexes` (in order) are no movements: skipped for the reason
// `reason` gives each, their balance steps moving nothing.
template <typename Reason>
void skip_rows(Pass& p, const std::vector<size_t>& indexes, Reason reason) {
  if (indexes.empty()) return;
  std::vector<size_t> moved(p.rows.size(), SIZE_MAX);
  std::vector<StatementRow> kept;
  kept.reserve(p.rows.size());
  for (size_t i = 0, next = 0; i < p.rows.size(); ++i) {
    if (next < indexes.size() && indexes[next] == i) {
      ++next;
      const uint64_t line = p.rows[i].line;
      p.skipped.insert(skipped_at(p.skipped, line), SkippedLine{line, reason(p.rows[i]), kNoMovement});
      continue;
    }
    moved[i] = kept.size();
    kept.push_back(std::move(p.rows[i]));
  }
  for (auto& step : p.balances.steps) {
    if (step.row == SIZE_MAX) continue;
    const size_t row = step.row;
    step.row = moved[row];
    if (step.row == SIZE_MAX) step.amount = 0;
  }
  p.rows = std::move(kept);
}

// The rows and unread lines whose figures sum the movements above them:
// totals, no movements; one below every movement is checked as the file's.
void take_totals_by_figure(Pass& p) {
  const auto totals = totals_by_figure(p.rows, p.worded, p.figured);
  const std::string kTotal = "jumlah total, bukan mutasi";
  for (const size_t index : totals.figured) {
    const uint64_t line = p.figured[index].line;
    const auto at = skipped_at(p.skipped, line);
    if (at != p.skipped.end() && at->line == line) *at = SkippedLine{line, kTotal, kNoMovement};
    // Its step moved nothing and was read as it is.
    auto& steps = p.balances.steps;
    for (auto step = std::lower_bound(steps.begin(), steps.end(), line,
                                      [](const BalanceStep& s, uint64_t l) { return s.line < l; });
         step != steps.end() && step->line == line; ++step) {
      step->unread.clear();
    }
  }
  p.totals.insert(p.totals.end(), totals.stated.begin(), totals.stated.end());
  skip_rows(p, totals.rows, [&](const StatementRow&) { return kTotal; });
}

StatementReading finished(Pass& p) {
  StatementReading reading;
  reading.rows = std::move(p.rows);
  reading.skipped = p.skipped.size();
  reading.unread_movements = static_cast<size_t>(std::count_if(
      p.skipped.begin(), p.skipped.end(), [](const SkippedLine& s) { return s.kind == std::string_view(kMovement); }));
  if (p.skipped.size() > kSkippedLinesNamed) p.skipped.resize(kSkippedLinesNamed);
  reading.skipped_lines = std::move(p.skipped);
  return reading;
}

bool same_rows(const StatementReading& a, const StatementReading& b) {
  return a.rows.size() == b.rows.size() &&
         std::equal(a.rows.begin(), a.rows.end(), b.rows.begin(), [](const StatementRow& x, const StatementRow& y) {
           return x.line == y.line && x.date == y.date && x.description == y.description && x.amount == y.amount;
         });
}

// "masuk Rp 500.000", with its date and description where the other
// reading's differ: "keluar Rp 15.000 tanggal 02/01/2024".
std::string row_text(const StatementRow* row, const StatementRow* other) {
  if (!row) return "bukan mutasi";
  std::string text = (row->amount > 0 ? "masuk " : "keluar ") + rupiah_text(std::fabs(row->amount));
  if (!other || other->date != row->date) text += " tanggal " + written_date(row->date);
  if (!other || other->description != row->description) text += " (" + quoted(row->description) + ")";
  return text;
}

// Two readings that store other rows, and nothing in the file tells which
// is meant: the first line they read otherwise, each way.
Error undecided(const StatementReading& a, const StatementReading& b) {
  size_t i = 0, j = 0;
  const StatementRow *first = nullptr, *second = nullptr;
  uint64_t line = 0;
  while (i < a.rows.size() || j < b.rows.size()) {
    const StatementRow* x = i < a.rows.size() ? &a.rows[i] : nullptr;
    const StatementRow* y = j < b.rows.size() ? &b.rows[j] : nullptr;
    if (x && y && x->line == y->line) {
      if (x->date != y->date || x->amount != y->amount || x->description != y->description) {
        first = x, second = y, line = x->line;
        break;
      }
      ++i, ++j;
      continue;
    }
    if (x && (!y || x->line < y->line)) {
      first = x, line = x->line;
    } else {
      second = y, line = y->line;
    }
    break;
  }
  return Error{"Cara membaca file ini tidak dapat dipastikan: Baris " + std::to_string(line) + " dapat dibaca " +
               row_text(first, second) + " atau " + row_text(second, first) +
               ", dan tidak ada saldo atau total di file yang menunjukkan mana yang benar. Tidak ada mutasi yang "
               "diimpor: ekspor ulang mutasi dengan kolom saldo, atau beri tanda - pada jumlah yang keluar, lalu impor "
               "lagi."};
}

int rank(Standing standing) {
  switch (standing) {
    case Standing::named:
      return 2;
    case Standing::placed:
      return 1;
    case Standing::proposed:
      return 0;
  }
  return 0;
}

}  // namespace

Verdict confirm(const Reading& reading, size_t limit) {
  Verdict verdict;
  if (reading.refused) {
    verdict.reading = *reading.refused;
    return verdict;
  }
  Pass p = read_lines(reading, limit);
  if (p.refused) {
    verdict.reading = *std::move(p.refused);
    return verdict;
  }
  take_totals_by_figure(p);
  verdict.unread = static_cast<size_t>(std::count_if(
      p.skipped.begin(), p.skipped.end(), [](const SkippedLine& s) { return s.kind == std::string_view(kMovement); }));
  if (p.rows.empty()) {
    verdict.reading = nothing_to_import(p.skipped);
    return verdict;
  }
  auto& steps = p.balances.steps;
  // A closing balance holds for the whole file only.
  auto balance = check_balances(steps, p.balances.opening, p.complete ? p.balances.closing : std::nullopt);
  if (!balance) {
    verdict.reading = std::move(balance).error();
    return verdict;
  }
  std::vector<size_t> unbooked;
  for (auto& step : steps) {
    // Marked pending, and the balances leave it out: not booked yet.
    if (step.unbooked && step.row < p.rows.size()) {
      unbooked.push_back(step.row);
      p.pending.push_back(step.amount);
      verdict.confirmed += step.confirmed;
      continue;
    }
    // An amount written without a direction that no balance confirms: the
    // words of its own line, read as the line was (worded), may have given
    // it one, else nothing does.
    if (step.undirected && !step.confirmed && step.row < p.rows.size() && step.amount != 0) {
      if (step.worded) continue;
      verdict.reading = Error{"Arah mutasi di Baris " + std::to_string(step.line) +
                              " tidak dapat dipastikan: jumlahnya ditulis tanpa tanda + atau - dan tanpa arah yang "
                              "dikenal, dan tidak ada saldo sebelum dan sesudahnya yang menunjukkan arahnya. Tidak ada "
                              "mutasi yang diimpor: beri tanda + pada jumlah yang masuk dan - pada yang keluar, atau "
                              "ekspor ulang mutasi dengan kolom saldo, lalu impor lagi."};
      return verdict;
    }
    if (step.row < p.rows.size()) {
      p.rows[step.row].amount = step.amount;
      verdict.confirmed += step.confirmed;
    }
    // A line that did not read, where the balance shows it moved nothing.
    if (!step.unread.empty() && step.confirmed) {
      const auto skipped = skipped_at(p.skipped, step.line);
      if (skipped != p.skipped.end() && skipped->line == step.line && skipped->kind == std::string_view(kMovement)) {
        skipped->reason += " (saldo tidak berubah)";
        skipped->kind = kNoMovement;
        --verdict.unread;
      }
    }
  }
  skip_rows(p, unbooked, [](const StatementRow& row) {
    return std::string(kPending) + " (" + quoted(row.description) + ")";
  });
  if (p.rows.empty()) {
    verdict.reading = nothing_to_import(p.skipped);
    return verdict;
  }
  if (p.complete) {
    const auto totals = check_totals(p.totals, p.rows, p.pending);
    if (!totals) {
      verdict.reading = totals.error();
      return verdict;
    }
    verdict.confirmed += *totals;
  }
  StatementReading stored = finished(p);
  stored.balance = *balance;
  verdict.reading = std::move(stored);
  return verdict;
}

Result<StatementReading> choose_reading(const std::vector<Reading>& readings) {
  if (readings.empty()) return Error{"Tidak ada mutasi yang dapat diimpor dari file ini"};
  if (readings.size() == 1) return confirm(readings.front()).reading;
  // The readings the beginning of a large file does not contradict, those
  // it confirms most first.
  std::vector<size_t> alive;
  const bool large = readings.front().rows->size() > kSampleLines * 2;
  std::vector<std::pair<size_t, size_t>> sampled;  // confirmed, reading
  for (size_t i = 0; i < readings.size(); ++i) {
    if (readings[i].refused) continue;
    if (!large) {
      alive.push_back(i);
      continue;
    }
    const Verdict beginning = confirm(readings[i], kSampleLines);
    if (beginning.reading) sampled.emplace_back(beginning.confirmed, i);
  }
  std::stable_sort(sampled.begin(), sampled.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [confirmed, i] : sampled) {
    // Beside a reading the beginning's balances confirm line after line, one
    // they confirm nowhere is no rival.
    if (confirmed == 0 && sampled.front().first >= kDecisive) break;
    if (alive.size() < kReadWhole) alive.push_back(i);
  }
  std::vector<std::pair<size_t, Verdict>> verdicts;
  for (const size_t i : alive) verdicts.emplace_back(i, confirm(readings[i]));
  const auto ok = [](const std::pair<size_t, Verdict>& v) { return v.second.reading.ok(); };
  const auto key = [&](const std::pair<size_t, Verdict>& v) {
    // Confirmed by more of the file's figures, reading every figure (a
    // decimal split off by an unquoted comma joined again); else the file's
    // own reading; else the one that leaves fewer movements unread.
    const bool every_figure = v.second.confirmed > 0 && readings[v.first].joined_decimals;
    return std::tuple{v.second.confirmed, every_figure, rank(readings[v.first].standing),
                      -static_cast<long>(v.second.unread)};
  };
  std::pair<size_t, Verdict>* best = nullptr;
  for (auto& v : verdicts) {
    if (ok(v) && (!best || key(v) > key(*best))) best = &v;
  }
  if (!best) {
    // The figures contradict every reading: the file's own says where.
    for (const auto& v : verdicts) {
      if (v.first == 0) return v.second.reading;
    }
    return confirm(readings.front()).reading;
  }
  for (const auto& v : verdicts) {
    if (&v == best || !ok(v) || key(v) != key(*best)) continue;
    if (!same_rows(*v.second.reading, *best->second.reading)) {
      return undecided(*best->second.reading, *v.second.reading);
    }
  }
  return std::move(best->second.reading);
}

}  // namespace bukira::bank_statement
