// The bank statement reader over arbitrary bytes: whole files, and the first
// line through the amount, mark, direction, status, date, time, period,
// column and label readers on their own. Every row it gives holds what the
// commands would store: a business date, a description in UTF-8 within its
// key's limit, an amount other than 0 within the money reader's bound. Every
// skipped line is named, up to the cap, in file order, with a reason in UTF-8.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/bank/bank_statement_reader.h"
#include "commands/bank/statement_amounts.h"
#include "commands/bank/statement_columns.h"
#include "commands/bank/statement_dates.h"
#include "commands/bank/statement_labels.h"
#include "core/date.h"
#include "core/text_limits.h"
#include "core/utf8.h"
#include "core/values.h"

namespace {

void require(bool promise) {
  if (!promise) std::abort();
}

void require_storable(const bukira::bank_statement::StatementRow& row) {
  require(!row.description.empty() && bukira::is_valid_utf8(row.description) &&
          !bukira::overlong("description", row.description));
  require(bukira::check_date(row.date).ok());
  require(std::isfinite(row.amount) && row.amount != 0 && std::fabs(row.amount) <= bukira::kMaxAmount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace bs = bukira::bank_statement;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const auto reading = bs::read_statement(bytes);
  if (reading) {
    require(!reading->rows.empty());
    uint64_t previous = 0;
    for (const auto& row : reading->rows) {
      require_storable(row);
      require(row.line > previous);
      previous = row.line;
    }
    // Every line that gives a row, or is named, is a line of the file.
    const size_t lines = bs::split_lines(bytes).size();
    require(reading->rows.size() + reading->skipped <= lines);
    require(reading->unread_movements <= reading->skipped);
    require(reading->skipped_lines.size() == std::min(reading->skipped, bs::kSkippedLinesNamed));
    previous = 0;
    for (const auto& skipped : reading->skipped_lines) {
      require(skipped.line > previous && skipped.line <= lines);
      require(!skipped.reason.empty() && bukira::is_valid_utf8(skipped.reason));
      require(skipped.kind == bs::kMovement || skipped.kind == bs::kNoMovement);
      previous = skipped.line;
    }
    if (const auto& balance = reading->balance) {
      require(std::isfinite(balance->opening_balance) && std::isfinite(balance->closing_balance));
    }
    for (const auto& row : reading->rows) {
      require(bukira::is_valid_utf8(row.time) && bukira::is_valid_utf8(row.reference));
    }
  } else {
    // Refused whole, in words the user reads.
    require(!reading.error().message.empty() && bukira::is_valid_utf8(reading.error().message));
  }

  const auto line = bytes.substr(0, bytes.find('\n'));
  for (const auto column : {bs::Column::amount, bs::Column::money_out, bs::Column::money_in}) {
    for (const auto notation : {bukira::NumberNotation::indonesian, bukira::NumberNotation::english}) {
      const auto amount = bs::parse_statement_amount(line, column, notation);
      if (amount) {
        require(std::isfinite(*amount) && std::fabs(*amount) <= bukira::kMaxAmount);
      } else {
        require(bukira::is_valid_utf8(amount.error().message));
      }
    }
  }
  for (const auto order : {bs::DateOrder::day_first, bs::DateOrder::month_first}) {
    if (const auto date = bs::read_statement_date(line, order)) {
      require(bukira::check_date(date->date).ok());
      require(date->time.empty() || date->time.size() == 5 || date->time.size() == 8);
    }
  }
  if (const auto time = bs::read_time_of_day(line)) require(time->size() == 5 || time->size() == 8);
  for (const auto order : {bs::DateOrder::day_first, bs::DateOrder::month_first}) {
    if (const auto period = bs::period_stated(line, order)) {
      require(bukira::check_date(period->from).ok() && bukira::check_date(period->to).ok() && period->from <= period->to);
      const auto dated = bs::read_line_date(line, bs::FileDates{order, period});
      if (dated) require(bukira::check_date(dated->date).ok());
    }
  }
  (void)bs::order_named(line);
  (void)bs::pending_date(line);
  if (const auto figure = bs::figure_after_label(line, bukira::NumberNotation::indonesian)) {
    require(std::isfinite(*figure) && std::fabs(*figure) <= bukira::kMaxAmount);
  }
  (void)bs::parse_mark(line);
  (void)bs::direction_of(line);
  (void)bs::line_status(line);
  const auto shown = bs::date_shown(line);
  require(!shown.yearless || shown.dated);
  (void)bs::column_kind(line);
  if (const auto label = bs::summary_label(line)) require(!label->empty());
  return 0;
}
