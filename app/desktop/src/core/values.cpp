#include "core/values.h"

#include <charconv>
#include <cmath>

#include "core/money.h"

namespace bukira {

namespace {

constexpr const char* kAmountRefusal = "Jumlah tidak valid: ";
constexpr const char* kQuantityRefusal = "Kuantitas tidak valid: ";

// Within [0, ceiling] and finite (NaN fails every comparison); +0.0 for -0.0.
Result<double> within(double value, double ceiling, const char* refusal) {
  if (!(value >= 0 && value <= ceiling)) return Error{refusal + shortest_number(value)};
  return value + 0.0;
}

Result<int32_t> between(int32_t value, int32_t low, int32_t high, const char* refusal) {
  if (value < low || value > high) return Error{refusal + std::to_string(value)};
  return value;
}

}  // namespace

std::string shortest_number(double value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? end : buf);
}

std::optional<int32_t> read_int32(std::string_view text) {
  // from_chars takes a "-" but not a "+".
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  int32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Result<double> check_amount(double value) { return within(value, kMaxAmount, kAmountRefusal); }

Result<double> check_quantity(double value) { return within(value, kMaxQuantity, kQuantityRefusal); }

Error unreadable_amount(std::string_view written) { return Error{kAmountRefusal + std::string(written)}; }

Error unreadable_quantity(std::string_view written) { return Error{kQuantityRefusal + std::string(written)}; }

Result<double> check_quantity_on_hand(double value) {
  if (!(std::fabs(value) <= kMaxQuantity)) return Error{kQuantityRefusal + shortest_number(value)};
  return value + 0.0;
}

Result<double> check_salvage_value(double value, double acquisition_cost) {
  BUKIRA_TRY_ASSIGN(const double salvage, check_amount(value));
  if (salvage > acquisition_cost) {
    return Error{"Nilai residu tidak valid: " + whole_rupiah(salvage) + " melebihi nilai perolehan " +
                 whole_rupiah(acquisition_cost)};
  }
  return salvage;
}

Result<int32_t> check_month(int32_t value) { return between(value, 1, 12, "Bulan tidak valid: "); }

Result<int32_t> check_day_of_month(int32_t value) { return between(value, 1, 31, "Tanggal bulanan tidak valid: "); }

Result<int32_t> check_year(int32_t value) { return between(value, 1900, 9999, "Tahun tidak valid: "); }

Result<int32_t> check_useful_life(int32_t value) { return between(value, 1, 1200, "Masa manfaat tidak valid: "); }

}  // namespace bukira
