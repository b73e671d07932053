// The business-date reader over arbitrary texts. The ledger stores dates as
// text and compares them as text, so a date it reads must write back as the
// very same text, and two dates must sort as text as they do in time.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/date.h"

namespace {

using bukira::check_date;
using bukira::format_date;
using bukira::parse_date;

// One text: the reader and the check agree, the refusal names the text, and a
// date read formats back to its text.
void check_one(std::string_view text) {
  const auto date = parse_date(text);
  const auto checked = check_date(text);
  if (date.has_value() != checked.ok()) __builtin_trap();
  if (!date) {
    if (checked.error().message != "Tanggal tidak valid: " + std::string(text)) __builtin_trap();
    return;
  }
  if (!date->ok() || format_date(*date) != text) __builtin_trap();
  // The day after is a date too, written later as text, up to the last year the reader takes.
  const std::chrono::year_month_day next{std::chrono::sys_days{*date} + std::chrono::days{1}};
  if (next.year() <= std::chrono::year{9999}) {
    const std::string next_text = format_date(next);
    if (!parse_date(next_text) || !(next_text > text)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_one(input);
  // Two candidates side by side (the first ten bytes and the rest): text order is time order.
  if (size < 10) return 0;
  const std::string_view first = input.substr(0, 10);
  const std::string_view second = input.substr(10);
  check_one(second);
  const auto a = parse_date(first);
  const auto b = parse_date(second);
  if (a && b && ((first < second) != (*a < *b) || (first == second) != (*a == *b))) __builtin_trap();
  return 0;
}
