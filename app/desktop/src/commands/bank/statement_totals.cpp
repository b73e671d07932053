// A statement's totals: the lines that state one, by label or by figure,
// and their check against the movements read. A total of money in, of
// money out or of the count of movements that the file states once must be
// what the rows give; a subtotal, a total of both directions in one figure,
// or a total stated on several lines (a page's) is no statement of the
// whole, and is not checked.

#include "commands/bank/statement_totals.h"

#include <cmath>
#include <map>
#include <string>

#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_balances.h"
#include "commands/bank/statement_dates.h"
#include "commands/bank/statement_evidence.h"
#include "core/money.h"

namespace bukira::bank_statement {

void gather_totals(std::vector<StatedTotal>& totals, const commands::CsvRow& row, const LineLabel& label,
                   size_t label_index, const Reading& reading, bool in_table, size_t lines) {
  const Columns* c = in_table ? &reading.columns : nullptr;
  const auto in_column = [&](std::optional<size_t> index) -> std::optional<double> {
    if (!index) return std::nullopt;
    return figure_in(field_at(row.fields, index), reading.notation);
  };
  const auto label_text = field_text(field_at(row.fields, label_index)).value_or("");
  const auto push = [&](TotalOf of, std::optional<double> figure) {
    if (figure) totals.push_back({row.line, of, std::fabs(*figure), quoted(label_text)});
  };
  switch (label.total) {
    case TotalOf::money_in:
    case TotalOf::money_out: {
      const bool in = label.total == TotalOf::money_in;
      auto figure = c ? in_column(in ? c->money_in : c->money_out) : std::nullopt;
      push(label.total, figure ? figure : label_figure(row.fields, label_index, reading, in_table));
      break;
    }
    case TotalOf::unknown:
      if (c && c->money_in && c->money_out) {
        push(TotalOf::money_in, in_column(c->money_in));
        push(TotalOf::money_out, in_column(c->money_out));
      }
      break;
    case TotalOf::count: {
      // A count is a whole number no larger than the file: anything else is a sum.
      const auto figure = label_figure(row.fields, label_index, reading, false);
      if (figure && *figure == std::floor(*figure) && *figure >= 0 && *figure <= static_cast<double>(lines)) {
        push(TotalOf::count, figure);
      }
      break;
    }
    case TotalOf::page:
      break;
  }
}

std::optional<FiguredLine> figured_line(const Fields& fields, const Reading& reading, uint64_t line) {
  const auto& c = reading.columns;
  const auto figure = [&](std::optional<size_t> index) -> std::optional<double> {
    const auto read = index ? figure_in(field_at(fields, index), reading.notation) : std::nullopt;
    if (!read || *read == 0) return std::nullopt;
    return std::fabs(*read);
  };
  FiguredLine f{line, figure(c.money_out), figure(c.money_in), std::nullopt, {}};
  if (!c.money_out || !c.money_in) f.figure = figure(single_amount(reading));
  const bool dated = reads_as_date(field_text(field_at(fields, c.date)).value_or(""));
  const bool any = f.out || f.in || f.figure;
  if (!(f.out && f.in) && (dated || !any)) return std::nullopt;
  // A total writes no figure but its sums, and the balance where the reading
  // has one (the pass holds it against the balance before): a line that
  // writes another, a balance the reading does not read, may have moved.
  for (const size_t i : other_fields(c, fields.size())) {
    if (figure_other_than_zero(fields[i])) return std::nullopt;
  }
  f.label = quoted(field_text(field_at(fields, c.description)).value_or(""));
  return f;
}

namespace {

// The sums of the movements above a line.
struct Sums {
  double in = 0, out = 0;
  size_t count = 0;

  // What a figure that sums them is a total of; nothing where it sums none.
  std::optional<TotalOf> summed_by(double figure) const {
    if (in != 0 && !differ_to_the_sen(figure, in)) return TotalOf::money_in;
    if (out != 0 && !differ_to_the_sen(figure, out)) return TotalOf::money_out;
    if (!differ_to_the_sen(figure, in + out)) return TotalOf::unknown;
    if (figure == static_cast<double>(count)) return TotalOf::count;
    return std::nullopt;
  }
};

// The totals a figured line states, where its figures are the sums above it.
std::optional<std::vector<StatedTotal>> totals_of(const FiguredLine& f, const Sums& sums) {
  std::vector<StatedTotal> totals;
  const auto column = [&](const std::optional<double>& figure, double sum, TotalOf of) {
    if (!figure) return true;
    if (sum == 0 || differ_to_the_sen(*figure, sum)) return false;
    totals.push_back({f.line, of, *figure, f.label});
    return true;
  };
  if (!column(f.out, sums.out, TotalOf::money_out) || !column(f.in, sums.in, TotalOf::money_in)) return std::nullopt;
  if (f.figure) {
    const auto of = sums.summed_by(*f.figure);
    if (!of) return std::nullopt;
    totals.push_back({f.line, *of, *f.figure, f.label});
  }
  return totals;
}

}  // namespace

FigureTotals totals_by_figure(const std::vector<StatementRow>& rows, const std::vector<size_t>& worded,
                              const std::vector<FiguredLine>& figured) {
  FigureTotals totals;
  Sums sums;
  size_t next = 0, line = 0;
  const auto figured_above = [&](uint64_t below) {
    for (; line < figured.size() && figured[line].line < below; ++line) {
      if (sums.count < 2) continue;
      auto stated = totals_of(figured[line], sums);
      if (!stated) continue;
      totals.figured.push_back(line);
      // Only a total below every movement is one of the whole file.
      if (below == UINT64_MAX) totals.stated.insert(totals.stated.end(), stated->begin(), stated->end());
    }
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    figured_above(rows[i].line);
    const bool is_worded = next < worded.size() && worded[next] == i;
    if (is_worded) ++next;
    const double amount = rows[i].amount;
    if (is_worded && sums.count >= 2 && sums.summed_by(std::fabs(amount))) {
      totals.rows.push_back(i);
      continue;
    }
    (amount > 0 ? sums.in : sums.out) += std::fabs(amount);
    ++sums.count;
  }
  figured_above(UINT64_MAX);
  return totals;
}

Result<size_t> check_totals(const std::vector<StatedTotal>& totals, const std::vector<StatementRow>& rows,
                            const std::vector<double>& pending) {
  std::map<TotalOf, size_t> stated;
  for (const auto& total : totals) ++stated[total.of];
  double in = 0, out = 0, pending_in = 0, pending_out = 0;
  for (const auto& row : rows) (row.amount > 0 ? in : out) += std::fabs(row.amount);
  for (const double amount : pending) (amount > 0 ? pending_in : pending_out) += std::fabs(amount);
  size_t made = 0;
  for (const auto& total : totals) {
    if (stated[total.of] != 1) continue;
    const std::string at = "Total di file tidak cocok dengan mutasinya di Baris " + std::to_string(total.line) + " (" +
                           total.label + "): file menulis ";
    switch (total.of) {
      case TotalOf::money_in:
      case TotalOf::money_out: {
        const bool is_in = total.of == TotalOf::money_in;
        const double read = is_in ? in : out, with_pending = read + (is_in ? pending_in : pending_out);
        const double figure = std::fabs(total.figure);
        if (!differ_to_the_sen(figure, read) || !differ_to_the_sen(figure, with_pending)) {
          ++made;
          break;
        }
        return Error{at + rupiah_text(figure) + ", mutasi " + (is_in ? "masuk" : "keluar") + " yang terbaca " +
                     rupiah_text(read) + "; selisih " + rupiah_text(std::fabs(figure - read)) + "." +
                     std::string(kMendAndRetry)};
      }
      case TotalOf::count:
        if (total.figure == static_cast<double>(rows.size()) ||
            total.figure == static_cast<double>(rows.size() + pending.size())) {
          ++made;
          break;
        }
        return Error{at + std::to_string(static_cast<uint64_t>(total.figure)) + " transaksi, mutasi yang terbaca " +
                     std::to_string(rows.size()) + " transaksi." + std::string(kMendAndRetry)};
      case TotalOf::unknown:
      case TotalOf::page:
        break;
    }
  }
  return made;
}

}  // namespace bukira::bank_statement
