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

std::vector<size_t> totals_by_figure(const std::vector<StatementRow>& rows, const std::vector<size_t>& worded) {
  std::vector<size_t> totals;
  double in = 0, out = 0;
  size_t count = 0, next = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool is_worded = next < worded.size() && worded[next] == i;
    if (is_worded) ++next;
    const double amount = rows[i].amount;
    // A sum of two movements at least: one alone is as likely a movement of the same figure.
    if (is_worded && count >= 2) {
      const double figure = std::fabs(amount);
      const bool sums = (in != 0 && !differ_to_the_sen(figure, in)) || (out != 0 && !differ_to_the_sen(figure, out)) ||
                        !differ_to_the_sen(figure, in + out) || figure == static_cast<double>(count);
      if (sums) {
        totals.push_back(i);
        continue;
      }
    }
    (amount > 0 ? in : out) += std::fabs(amount);
    ++count;
  }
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
