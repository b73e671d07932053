// The totals a statement states against the movements read from it: a
// total of money in, of money out or of the count of movements that the file
// states once must be what the rows give. A subtotal, a total of both
// directions in one figure, or a total stated on several lines (a page's)
// is no statement of the whole, and is not checked.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_text.h"
#include "core/money.h"

namespace bukira::bank_statement {

Result<void> check_totals(const std::vector<StatedTotal>& totals, const std::vector<StatementRow>& rows) {
  std::map<TotalOf, size_t> stated;
  for (const auto& total : totals) ++stated[total.of];
  double in = 0, out = 0;
  for (const auto& row : rows) (row.amount > 0 ? in : out) += std::fabs(row.amount);
  for (const auto& total : totals) {
    if (stated[total.of] != 1) continue;
    const std::string at = "Total di file tidak cocok dengan mutasinya di Baris " + std::to_string(total.line) + " (" +
                           total.label + "): file menulis ";
    switch (total.of) {
      case TotalOf::money_in:
      case TotalOf::money_out: {
        const bool is_in = total.of == TotalOf::money_in;
        const double read = is_in ? in : out;
        if (!differ_to_the_sen(std::fabs(total.figure), read)) break;
        return Error{at + rupiah(std::fabs(total.figure)) + ", mutasi " + (is_in ? "masuk" : "keluar") +
                     " yang terbaca " + rupiah(read) + "; selisih " +
                     rupiah(std::fabs(std::fabs(total.figure) - read)) + "." + std::string(kMendAndRetry)};
      }
      case TotalOf::count:
        if (total.figure == static_cast<double>(rows.size())) break;
        return Error{at + whole_rupiah(total.figure) + " transaksi, mutasi yang terbaca " +
                     std::to_string(rows.size()) + " transaksi." + std::string(kMendAndRetry)};
      case TotalOf::unknown:
      case TotalOf::page:
        break;
    }
  }
  return {};
}

}  // namespace bukira::bank_statement
