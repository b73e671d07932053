#include "commands/inventory/product_csv.h"

#include <array>
#include <clocale>
#include <cstdlib>
#include <locale.h>

#include "core/text_limits.h"
#include "core/values.h"

namespace bukira::commands {

namespace {

// Unicode white space (the White_Space property) in UTF-8: spreadsheets
// export no-break and ideographic spaces around values.
constexpr std::array<std::string_view, 24> kWhiteSpace{
    "\t", "\n", "\v", "\f", "\r", " ",
    "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F"};
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

size_t leading_space(std::string_view s) {
  for (auto ws : kWhiteSpace) {
    if (s.starts_with(ws)) return ws.size();
  }
  return s.starts_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

size_t trailing_space(std::string_view s) {
  for (auto ws : kWhiteSpace) {
    if (s.ends_with(ws)) return ws.size();
  }
  return s.ends_with(kIdeographicSpace) ? kIdeographicSpace.size() : 0;
}

std::string_view trim(std::string_view s) {
  while (size_t n = leading_space(s)) s.remove_prefix(n);
  while (size_t n = trailing_space(s)) s.remove_suffix(n);
  return s;
}

// Trims white space, then every straight double quote at either end; quotes
// and spaces inside the value stay.
std::string_view clean_field(std::string_view s) {
  s = trim(s);
  while (s.starts_with('"')) s.remove_prefix(1);
  while (s.ends_with('"')) s.remove_suffix(1);
  return s;
}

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

// The product's values as a command storing it reads them, in field order.
Result<void> check_values(ProductCsvRow& row) {
  BUKIRA_TRY(within_limit("name", row.name));
  if (row.sku) BUKIRA_TRY(within_limit("sku", *row.sku));
  if (row.category) BUKIRA_TRY(within_limit("category", *row.category));
  BUKIRA_TRY(within_limit("unit", row.unit));
  BUKIRA_TRY_ASSIGN(row.purchase_price, check_amount(row.purchase_price));
  BUKIRA_TRY_ASSIGN(row.selling_price, check_amount(row.selling_price));
  BUKIRA_TRY_ASSIGN(row.opening_stock, check_quantity(row.opening_stock));
  return {};
}

}  // namespace

double parse_import_number(std::string_view field) {
  std::string s;
  s.reserve(field.size());
  for (char c : field) {
    if (c == '.') continue;
    s.push_back(c == ',' ? '.' : c);
  }
  if (!is_decimal_number(s)) return 0;
  return c_strtod(s);
}

Result<ProductCsv> parse_product_csv(std::string_view text) {
  if (auto refused = refuse_csv_text(text)) return *std::move(refused);
  ProductCsv out;
  size_t line_number = 0;
  size_t start = 0;
  std::vector<std::string_view> fields;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (line_number == 1) continue;  // the header, whatever it holds
    if (line.ends_with('\r')) line.remove_suffix(1);

    line = trim(line);
    if (line.empty()) continue;
    // Each line chooses its own delimiter; quotes do not protect one.
    const char delimiter = line.find(';') != std::string_view::npos ? ';' : ',';
    fields.clear();
    size_t from = 0;
    while (true) {
      const size_t at = line.find(delimiter, from);
      if (at == std::string_view::npos) {
        fields.push_back(clean_field(line.substr(from)));
        break;
      }
      fields.push_back(clean_field(line.substr(from, at - from)));
      from = at + 1;
    }
    if (fields[0].empty()) {
      ++out.skipped;
      continue;
    }
    ProductCsvRow row;
    row.line = line_number;
    row.name = std::string(fields[0]);
    if (fields.size() > 1) row.sku = optional_text(fields[1]);
    if (fields.size() > 2) row.category = optional_text(fields[2]);
    row.unit = fields.size() > 3 ? std::string(fields[3]) : std::string("pcs");
    if (fields.size() > 4) row.purchase_price = parse_import_number(fields[4]);
    if (fields.size() > 5) row.selling_price = parse_import_number(fields[5]);
    if (fields.size() > 6) row.opening_stock = parse_import_number(fields[6]);
    if (auto checked = check_values(row); !checked) {
      row = ProductCsvRow{.line = line_number, .refused = std::move(checked).error().message};
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace bukira::commands
