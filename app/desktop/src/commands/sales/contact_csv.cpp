#include "commands/sales/contact_csv.h"

#include <cstdint>
#include <utility>

#include "core/text_limits.h"

namespace bukira::commands {

namespace {

std::optional<std::string> optional_field(const std::vector<std::string>& fields, size_t index) {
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
  ContactCsv csv;
  BUKIRA_TRY(read_csv_rows(text, CsvDelimiters::comma, CsvHeader::first_row, 5, [&](CsvRow& read) {
    if (read.fields[0].empty()) {
      ++csv.skipped;
      return;
    }
    ContactCsvRow row;
    row.line_number = read.number;
    row.name = std::move(read.fields[0]);
    row.contact_type = read.fields.size() > 1 ? contact_type_from_word(read.fields[1]) : "both";
    row.email = optional_field(read.fields, 2);
    row.phone = optional_field(read.fields, 3);
    row.address = optional_field(read.fields, 4);
    if (auto refused = overlong_text(row)) {
      row = ContactCsvRow{.line_number = read.number, .refused = std::move(refused->message)};
    }
    csv.rows.push_back(std::move(row));
  }));
  return csv;
}

}  // namespace bukira::commands
