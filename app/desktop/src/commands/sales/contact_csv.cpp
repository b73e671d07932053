#include "commands/sales/contact_csv.h"

#include <cstdint>
#include <utility>

#include "core/text_limits.h"
#include "core/utf8.h"

namespace bukira::commands {

namespace {

char32_t decode_at(std::string_view text, size_t i, size_t length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) | (char32_t(byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
  }
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the white-space character that ends the text, or 0.
size_t trailing_space_length(std::string_view text) {
  const size_t limit = text.size() < 4 ? text.size() : 4;
  for (size_t length = 1; length <= limit; ++length) {
    const size_t start = text.size() - length;
    if (utf8_sequence_length(text, start) == length && is_white_space(decode_at(text, start, length))) {
      return length;
    }
  }
  return 0;
}

std::string_view trim_quotes(std::string_view text) {
  const size_t first = text.find_first_not_of('"');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of('"') - first + 1);
}

std::optional<std::string> optional_field(const std::vector<std::string_view>& fields, size_t index) {
  if (index >= fields.size() || fields[index].empty()) return std::nullopt;
  return std::string(fields[index]);
}

// The first text of the contact longer than its key allows.
std::optional<Error> overlong_text(const ContactCsvRow& row) {
  if (auto refused = overlong("name", row.name)) return refused;
  for (const auto& [key, text] : {std::pair{"email", &row.email}, std::pair{"phone", &row.phone},
                                  std::pair{"address", &row.address}}) {
    if (!*text) continue;
    if (auto refused = overlong(key, **text)) return refused;
  }
  return std::nullopt;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (!text.empty()) {
    const size_t length = utf8_sequence_length(text, 0);
    if (length == 0 || !is_white_space(decode_at(text, 0, length))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    const size_t length = trailing_space_length(text);
    if (length == 0) break;
    text.remove_suffix(length);
  }
  return text;
}

std::string contact_type_from_word(std::string_view word) {
  // Lower-cased as Unicode does it. The only characters outside ASCII whose
  // lower case is a single ASCII letter are the Kelvin sign (to "k") and, in
  // the simple mapping only, the capital I with dot; the full mapping gives
  // that one a combining dot, so it never spells a type word.
  std::string lower;
  lower.reserve(word.size());
  for (size_t i = 0; i < word.size();) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c < 0x80) {
      lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
      ++i;
    } else if (word.substr(i, 3) == "\xE2\x84\xAA") {  // U+212A KELVIN SIGN
      lower.push_back('k');
      i += 3;
    } else {
      return "both";
    }
  }
  if (lower == "pelanggan" || lower == "customer") return "customer";
  if (lower == "pemasok" || lower == "supplier") return "supplier";
  return "both";
}

Result<ContactCsv> read_contact_csv(std::string_view text) {
  if (auto refused = refuse_csv_text(text)) return *std::move(refused);
  ContactCsv csv;
  size_t line_number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = next;
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (++line_number == 1) continue;

    line = trim_unicode_space(line);
    if (line.empty()) continue;

    std::vector<std::string_view> fields;
    for (size_t from = 0;;) {
      const size_t comma = line.find(',', from);
      const std::string_view raw = line.substr(from, comma == std::string_view::npos ? line.npos : comma - from);
      fields.push_back(trim_quotes(trim_unicode_space(raw)));
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    if (fields[0].empty()) {
      ++csv.skipped;
      continue;
    }
    ContactCsvRow row;
    row.line_number = line_number;
    row.name = std::string(fields[0]);
    row.contact_type = fields.size() > 1 ? contact_type_from_word(fields[1]) : "both";
    row.email = optional_field(fields, 2);
    row.phone = optional_field(fields, 3);
    row.address = optional_field(fields, 4);
    if (auto refused = overlong_text(row)) {
      row = ContactCsvRow{.line_number = line_number, .refused = std::move(refused->message)};
    }
    csv.rows.push_back(std::move(row));
  }
  return csv;
}

}  // namespace bukira::commands
