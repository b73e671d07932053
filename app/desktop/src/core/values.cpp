#include "core/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/money.h"
#include "core/utf8.h"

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

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The shortest text that reads back as `value`, in plain digits with a "."
// before any decimals, as a user writes an amount: "10000000000000",
// "0.004", "0.000000001". From 1e16, where a double holds no digit below the
// units and plain digits would show ones nobody wrote, as shortest_number
// writes it ("1e+16").
std::string plain_number(double value) {
  if (!(std::fabs(value) < 1e16)) return shortest_number(value);
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return ec == std::errc() ? std::string(buf, end) : shortest_number(value);
}

// The decimals `value` has when written to 15 significant digits, the
// precision a double keeps through the sums and products of amounts: the
// digits beyond are what binary arithmetic leaves (0.1 + 0.2 is
// 0.30000000000000004), not what anyone wrote. 0.004 has 3, 1250.50 has 1,
// 100 has 0. For a finite value.
int significant_decimals(double value) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  if (ec != std::errc()) return 0;
  // "d.dddddddddddddde±xx"
  const std::string_view text(buf, static_cast<size_t>(end - buf));
  const size_t e = text.find('e');
  const auto exponent = read_int32(text.substr(e + 1));
  std::string digits;
  for (const char c : text.substr(0, e)) {
    if (is_digit(c)) digits.push_back(c);
  }
  const size_t last = digits.find_last_not_of('0');
  if (last == std::string::npos || !exponent) return 0;
  return std::max(0, static_cast<int>(last) - *exponent);
}

// The length of the mark that groups thousands at text[i] in `notation`: its
// point or comma, a space, a no-break space or a narrow no-break space; 0 for
// anything else.
size_t group_mark_length(std::string_view text, size_t i, NumberNotation notation) {
  const char group = notation == NumberNotation::indonesian ? '.' : ',';
  if (text[i] == group || text[i] == ' ') return 1;
  for (const std::string_view mark : {std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\xAF")}) {
    if (text.substr(i, mark.size()) == mark) return mark.size();
  }
  return 0;
}

// "1.250.000,50" (or, in English notation, "1,250,000.50") as "1250000.50",
// for from_chars: digits, grouped in threes by one kind of mark after a first
// group of one to three, then the decimal mark and at least one decimal.
// Nothing for any other text.
std::optional<std::string> plain_digits(std::string_view text, NumberNotation notation) {
  const char decimal = notation == NumberNotation::indonesian ? ',' : '.';
  std::string digits;
  size_t i = 0;
  const auto read_digits = [&] {
    const size_t start = i;
    while (i < text.size() && is_digit(text[i])) digits.push_back(text[i++]);
    return i - start;
  };
  const size_t first_group = read_digits();
  if (first_group == 0) return std::nullopt;
  std::string_view grouping;
  while (i < text.size() && text[i] != decimal) {
    const size_t mark = group_mark_length(text, i, notation);
    if (mark == 0) return std::nullopt;
    if (grouping.empty()) {
      if (first_group > 3) return std::nullopt;
      grouping = text.substr(i, mark);
    } else if (text.substr(i, mark) != grouping) {
      return std::nullopt;
    }
    i += mark;
    if (read_digits() != 3) return std::nullopt;
  }
  if (i < text.size()) {
    ++i;
    digits.push_back('.');
    if (read_digits() == 0 || i != text.size()) return std::nullopt;
  }
  return digits;
}

// A number in JSON's notation as its decimal value: its significant digits,
// without leading or trailing zeros, and the place of the last of them (0
// the units, -2 the sen), with its sign. Zero has no digits.
struct JsonDecimal {
  bool negative = false;
  std::string digits;
  int64_t last_place = 0;

  // The place of the finest digit; 0 for a whole number or zero.
  int64_t lowest_place() const { return digits.empty() ? 0 : last_place; }
  bool operator==(const JsonDecimal& other) const {
    if (digits.empty() || other.digits.empty()) return digits.empty() && other.digits.empty();
    return negative == other.negative && digits == other.digits && last_place == other.last_place;
  }
};

// "-"? digits ("." digits)? (("e" | "E") ("+" | "-")? digits)?, and nothing
// else; a leading "+" is taken too, as shortest_number never writes one.
std::optional<JsonDecimal> read_json_number(std::string_view text) {
  JsonDecimal out;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) out.negative = text[i++] == '-';
  std::string digits;
  int64_t decimals = 0;
  const size_t whole_start = i;
  while (i < text.size() && is_digit(text[i])) digits.push_back(text[i++]);
  if (i == whole_start) return std::nullopt;
  if (i < text.size() && text[i] == '.') {
    ++i;
    const size_t start = i;
    while (i < text.size() && is_digit(text[i])) digits.push_back(text[i++]);
    if (i == start) return std::nullopt;
    decimals = static_cast<int64_t>(i - start);
  }
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) exponent_negative = text[i++] == '-';
    const size_t start = i;
    // An exponent beyond any double's is kept from overflowing; its digits
    // still count as written.
    while (i < text.size() && is_digit(text[i])) {
      if (exponent < 1000000000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (i == start) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  if (i != text.size()) return std::nullopt;
  const size_t last = digits.find_last_not_of('0');
  if (last == std::string::npos) return out;
  const size_t first = digits.find_first_not_of('0');
  out.last_place = exponent - decimals + static_cast<int64_t>(digits.size() - 1 - last);
  out.digits = digits.substr(first, last - first + 1);
  return out;
}

bool starts_with_letters(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace

Result<WrittenNumber> read_number_text(std::string_view written, NumberKind kind, NumberNotation notation) {
  written = trim_white_space(written);
  WrittenNumber number;
  if (written.empty()) return number;
  std::string_view text = written;
  bool negative = false;
  const auto take_parentheses = [&] {
    if (number.sign_written || text.size() < 2 || text.front() != '(' || text.back() != ')') return;
    negative = number.sign_written = true;
    text = trim_white_space(text.substr(1, text.size() - 2));
  };
  take_parentheses();
  const auto take_sign = [&] {
    if (number.sign_written || text.empty() || (text.front() != '-' && text.front() != '+')) return;
    negative = text.front() == '-';
    number.sign_written = true;
    text = trim_white_space(text.substr(1));
  };
  take_sign();
  if (kind == NumberKind::amount) {
    for (const std::string_view currency : {"rp", "idr"}) {
      if (!starts_with_letters(text, currency)) continue;
      text.remove_prefix(currency.size());
      if (!text.empty() && text.front() == '.') text.remove_prefix(1);
      text = trim_white_space(text);
      take_sign();
      take_parentheses();
      break;
    }
  }
  const char* refusal = kind == NumberKind::amount ? kAmountRefusal : kQuantityRefusal;
  const auto digits = plain_digits(text, notation);
  if (!digits) {
    const size_t point = text.rfind('.');
    if (notation == NumberNotation::indonesian && point != std::string_view::npos &&
        text.find(',') == std::string_view::npos) {
      std::string body(text);
      body[point] = ',';
      if (plain_digits(body, notation)) {
        std::string with_comma(written);
        with_comma[static_cast<size_t>(text.data() - written.data()) + point] = ',';
        return Error{refusal + std::string(written) + " (gunakan koma untuk desimal: " + with_comma + ")"};
      }
    }
    return Error{refusal + std::string(written)};
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(digits->data(), digits->data() + digits->size(), value);
  if (ec != std::errc() || end != digits->data() + digits->size()) return Error{refusal + std::string(written)};
  number.value = (negative ? -value : value) + 0.0;
  number.digits = std::move(*digits);
  return number;
}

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

Result<double> check_amount(double value) {
  if (std::isfinite(value) && value >= kMaxAmount) {
    return Error{kAmountRefusal + plain_number(value) + " (harus di bawah 10.000.000.000.000)"};
  }
  return within(value, kMaxAmount, kAmountRefusal);
}

bool is_whole_sen(double value) { return std::isfinite(value) && significant_decimals(value) <= 2; }

Result<double> check_whole_sen(double value) {
  if (!is_whole_sen(value)) {
    return Error{kAmountRefusal + plain_number(value) + " (paling banyak dua angka di belakang koma)"};
  }
  return value;
}

Result<double> check_sen_amount(const EnteredAmount& amount) {
  BUKIRA_TRY_ASSIGN(const double value, check_amount(amount.value));
  if (amount.written.empty() ? written_finer_than_sen(shortest_number(value))
                             : written_finer_than_sen(amount.written)) {
    const std::string shown = amount.written.empty() ? plain_number(value) : amount.written;
    return Error{kAmountRefusal + shown + " (paling banyak dua angka di belakang koma)"};
  }
  return value;
}

Result<double> check_stored_sen_amount(const EnteredAmount& amount) {
  auto checked = check_sen_amount(amount);
  if (checked || !std::isfinite(amount.value)) return checked;
  const auto written = read_json_number(amount.written.empty() ? shortest_number(amount.value) : amount.written);
  const double sen = round_to_sen(amount.value);
  const double unit = std::nextafter(std::fabs(sen), INFINITY) - std::fabs(sen);
  if (written && written->lowest_place() <= -4 && std::fabs(amount.value - sen) <= 4 * unit) {
    return check_sen_amount(EnteredAmount(sen));
  }
  return checked;
}

bool written_finer_than_sen(std::string_view number) {
  // Every float of a pull passes here: the text is read where it lies, and
  // only one that carries a digit beyond the sen is read whole.
  const size_t point = number.find('.');
  const size_t exponent_at = number.find_first_of("eE");
  if (point == std::string_view::npos && exponent_at == std::string_view::npos) return false;
  if (exponent_at == std::string_view::npos) {
    const std::string_view decimals = number.substr(point + 1);
    const size_t last = decimals.find_last_not_of('0');
    if (last == std::string_view::npos || last < 2) return false;
  }
  const auto decimal = read_json_number(number);
  return decimal && decimal->lowest_place() < -2;
}

bool finer_than_its_double(std::string_view text, double value) {
  return written_finer_than_sen(text) && !same_written_value(text, shortest_number(value));
}

bool same_written_value(std::string_view a, std::string_view b) {
  const auto first = read_json_number(a);
  const auto second = read_json_number(b);
  return first && second && *first == *second;
}

Result<double> check_has_value(double total, const char* no_value) {
  if (!(round_to_sen(total) > 0)) return Error{no_value};
  return total;
}

Result<double> check_quantity(double value) { return within(value, kMaxQuantity, kQuantityRefusal); }

Result<double> check_quantity_on_hand(double value) {
  if (!(std::fabs(value) <= kMaxQuantity)) return Error{kQuantityRefusal + shortest_number(value)};
  return value + 0.0;
}

Result<double> check_salvage_value(const EnteredAmount& value, double acquisition_cost) {
  BUKIRA_TRY_ASSIGN(const double salvage, check_sen_amount(value));
  if (exceeds_to_the_sen(salvage, acquisition_cost)) {
    return Error{"Nilai residu tidak valid: " + rupiah_text(salvage) + " melebihi nilai perolehan " +
                 rupiah_text(acquisition_cost)};
  }
  return salvage;
}

Result<int32_t> check_month(int32_t value) { return between(value, 1, 12, "Bulan tidak valid: "); }

Result<int32_t> check_day_of_month(int32_t value) { return between(value, 1, 31, "Tanggal bulanan tidak valid: "); }

Result<int32_t> check_year(int32_t value) { return between(value, 1900, 9999, "Tahun tidak valid: "); }

Result<int32_t> check_useful_life(int32_t value) { return between(value, 1, 1200, "Masa manfaat tidak valid: "); }

}  // namespace bukira
