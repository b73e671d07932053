#pragma once
// The reader of contact CSV text: a header line, then one contact a line with
// name, type, e-mail, phone and address separated by commas. No database.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/files/csv_import.h"
#include "core/result.h"

namespace bukira::commands {

struct ContactCsvRow {
  size_t line_number = 0;  // 1-based, counting the header and blank lines
  // Why the line's contact is refused ("Teks name terlalu panjang (paling
  // banyak 1.000 karakter)"); a refused row holds nothing else.
  std::optional<std::string> refused;
  std::string name;
  std::string contact_type;  // "customer", "supplier" or "both"
  std::optional<std::string> email;
  std::optional<std::string> phone;
  std::optional<std::string> address;
};

struct ContactCsv {
  std::vector<ContactCsvRow> rows;
  size_t skipped = 0;  // data lines whose name field is empty
};

// Reads the text: lines end at a line feed (a carriage return before it is
// dropped); the first line is passed over unread; blank lines count nowhere.
// Fields are split at every comma (quotes do not protect a comma), trimmed of
// white space and then of surrounding double quotes. Each text a contact
// keeps is measured by the limit of its field's key, as when a contact is
// created: a line with a longer one comes back refused, in its place.
// Fails as a whole with refuse_csv_text's refusal (no line, too large).
Result<ContactCsv> read_contact_csv(std::string_view text);

// The contact type a type field names: "pelanggan"/"customer" and
// "pemasok"/"supplier" in any letter case; anything else is "both".
std::string contact_type_from_word(std::string_view word);

// The text without leading and trailing Unicode white space. Bytes that are
// not valid UTF-8 are never white space.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace bukira::commands
