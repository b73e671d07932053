// The bank statement reader over arbitrary bytes: whole files, and the first
// line through the line, amount and date readers on their own. Every row it
// gives holds what the commands would store: a business date, a description
// within its key's limit, an amount within the money reader's bound.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/bank/bank_statement_reader.h"
#include "core/date.h"
#include "core/text_limits.h"
#include "core/utf8.h"
#include "core/values.h"

namespace {

void require(bool promise) {
  if (!promise) std::abort();
}

void require_storable(const bukira::bank_statement::StatementRow& row) {
  require(!row.description.empty() && !bukira::overlong("description", row.description));
  require(bukira::check_date(row.date).ok());
  // 0 only where money in and money out were equal.
  require(std::isfinite(row.amount) && std::fabs(row.amount) <= bukira::kMaxAmount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace bs = bukira::bank_statement;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const auto reading = bs::read_statement(bytes);
  for (const auto& row : reading.rows) require_storable(row);
  require(reading.has_lines != bs::split_lines(bytes).empty());

  const auto line = bytes.substr(0, bytes.find('\n'));
  for (const char delimiter : {',', ';', '\t'}) {
    if (const auto row = bs::read_line(bukira::trim_white_space(line), delimiter)) require_storable(*row);
  }
  if (const auto amount = bs::parse_statement_amount(line)) {
    require(std::isfinite(*amount) && std::fabs(*amount) <= bukira::kMaxAmount);
  }
  if (const auto date = bs::parse_statement_date(line)) require(bukira::check_date(*date).ok());
  (void)bs::is_header(line);
  return 0;
}
