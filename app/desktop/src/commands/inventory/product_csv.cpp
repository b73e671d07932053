#include "commands/inventory/product_csv.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "core/text_limits.h"
#include "core/values.h"

namespace bukira::commands {

namespace {

bool equals_ignoring_case(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A decimal number in the usual syntax: optional sign, digits with an optional
// fraction (at least one digit), optional exponent; or infinity or
// not-a-number in any letter case. Nothing else (no hex, no spaces).
bool is_decimal_number(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  const std::string_view rest = s.substr(i);
  if (equals_ignoring_case(rest, "inf") || equals_ignoring_case(rest, "infinity") ||
      equals_ignoring_case(rest, "nan")) {
    return true;
  }
  size_t digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

// strtod in the "C" locale whatever the process locale is (GTK sets the user's).
double c_strtod(const std::string& s) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return strtod_l(s.c_str(), nullptr, c_locale);
}

std::optional<std::string> optional_text(std::string_view field) {
  if (field.empty()) return std::nullopt;
  return std::string(field);
}

Result<void> within_limit(std::string_view key, std::string_view value) {
  if (auto refused = overlong(key, value)) return *std::move(refused);
  return {};
}

// A number field read through the reader of its kind; a field that is no
// number at all is refused in that reader's words.
Result<double> read_number(std::string_view field, Result<double> (*check)(double),
                           Error (*unreadable)(std::string_view)) {
  const auto value = parse_import_number(field);
  if (!value) return unreadable(field);
  return check(*value);
}

// The row's product as a command storing it reads its values, in field order.
Result<ProductCsvRow> read_product(const CsvRow& csv) {
  const auto& fields = csv.fields;
  ProductCsvRow row;
  row.line = csv.number;
  row.name = fields[0];
  BUKIRA_TRY(within_limit("name", row.name));
  if (fields.size() > 1) row.sku = optional_text(fields[1]);
  if (row.sku) BUKIRA_TRY(within_limit("sku", *row.sku));
  if (fields.size() > 2) row.category = optional_text(fields[2]);
  if (row.category) BUKIRA_TRY(within_limit("category", *row.category));
  row.unit = fields.size() > 3 ? fields[3] : std::string("pcs");
  BUKIRA_TRY(within_limit("unit", row.unit));
  if (fields.size() > 4) {
    BUKIRA_TRY_ASSIGN(row.purchase_price, read_number(fields[4], check_amount, unreadable_amount));
  }
  if (fields.size() > 5) {
    BUKIRA_TRY_ASSIGN(row.selling_price, read_number(fields[5], check_amount, unreadable_amount));
  }
  if (fields.size() > 6) {
    BUKIRA_TRY_ASSIGN(row.opening_stock, read_number(fields[6], check_quantity, unreadable_quantity));
  }
  return row;
}

}  // namespace

std::optional<double> parse_import_number(std::string_view field) {
  if (field.empty()) return 0.0;
  std::string s;
  s.reserve(field.size());
  for (char c : field) {
    if (c == '.') continue;
    s.push_back(c == ',' ? '.' : c);
  }
  if (!is_decimal_number(s)) return std::nullopt;
  return c_strtod(s);
}

Result<ProductCsv> parse_product_csv(std::string_view text) {
  ProductCsv out;
  BUKIRA_TRY(read_csv_rows(text, CsvDelimiters::comma_or_semicolon, 7, [&](CsvRow& csv) {
    if (csv.fields[0].empty()) {
      ++out.skipped;
      return;
    }
    auto row = read_product(csv);
    out.rows.push_back(row ? std::move(*row) : ProductCsvRow{.line = csv.number, .refused = row.error().message});
  }));
  return out;
}

}  // namespace bukira::commands
