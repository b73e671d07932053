// The bank statement reader over arbitrary bytes: whole files, and the first
// line through the line, amount and date readers on their own.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/bank/bank_statement_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace bs = bukira::bank_statement;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const auto reading = bs::read_statement(bytes);
  for (const auto& row : reading.rows) {
    // Every row has a normalised date, a description and a finite amount
    // (0 only where money in and money out were equal).
    if (row.description.empty() || !std::isfinite(row.amount)) std::abort();
    if (row.date.size() < 10 || row.date[row.date.size() - 3] != '-') std::abort();
  }
  if (reading.has_lines == bs::split_lines(bytes).empty()) std::abort();

  const auto line = bytes.substr(0, bytes.find('\n'));
  for (const char delimiter : {',', ';', '\t'}) (void)bs::read_line(bs::trim_space(line), delimiter);
  if (!std::isfinite(bs::parse_statement_amount(line))) std::abort();
  if (const auto date = bs::parse_statement_date(line); date && date->size() < 10) std::abort();
  (void)bs::is_header(line);
  return 0;
}
