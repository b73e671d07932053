#include "commands/documents/document_numbers.h"

#include <algorithm>

namespace bukira::commands {

std::string increment_number_text(std::string_view digits) {
  // Leading zeros carry no value; the width comes back from the padding.
  const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
  std::string number(digits.substr(first));
  int carry = 1;
  for (auto it = number.rbegin(); it != number.rend() && carry; ++it) {
    if (*it == '9') {
      *it = '0';
    } else {
      ++*it;
      carry = 0;
    }
  }
  if (carry) number.insert(number.begin(), '1');
  if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
  return number;
}

Result<std::string> next_document_number(db::Connection& conn, const DocumentSeries& series,
                                         const std::string& organization_id) {
  // The largest suffix by value: the longest once leading zeros are dropped,
  // then the greatest text; suffixes may exceed any integer type. The ORDER BY
  // repeats the expressions of the series' index (idx_invoices_number_value,
  // idx_bills_number_value, and the claims' idx_number_claims_*_value) so
  // that the newest number is read, not sorted.
  const std::string column(series.column);
  const std::string suffix = "SUBSTR(" + column + ", " + std::to_string(series.prefix.size() + 1) + ")";
  const std::string value = "LTRIM(" + suffix + ", '0')";
  const std::string sql = "SELECT " + suffix + " FROM " + series.table + " WHERE organization_id = ?1 AND SUBSTR(" +
                          column + ", 1, " + std::to_string(series.prefix.size()) + ") = ?2 AND " +
                          (series.scope ? std::string(series.scope) + " AND " : std::string()) + suffix +
                          " GLOB '[0-9]*' AND " + suffix + " NOT GLOB '*[^0-9]*' ORDER BY LENGTH(" + value +
                          ") DESC, " + value + " DESC LIMIT 1";
  BUKIRA_TRY_ASSIGN(auto stmt, conn.query(sql, organization_id, std::string(series.prefix)));
  BUKIRA_TRY_ASSIGN(bool row, stmt.step());
  const std::string largest = row ? stmt.text_or_empty(0) : std::string();
  return std::string(series.prefix) + increment_number_text(largest);
}

}  // namespace bukira::commands
