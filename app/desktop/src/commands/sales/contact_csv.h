#pragma once
// The reader of contact CSV text: a header row, then one contact a row with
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
  size_t line_number = 0;  // the row's number (CsvRow::number)
  // Why the row's contact is refused ("Teks name terlalu panjang (paling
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
  size_t skipped = 0;  // data rows whose name field is empty
};

// Reads the text as read_csv_rows does, every row separated by commas: the
// first row is passed over unread; blank rows count nowhere. Each text a
// contact keeps is measured by the limit of its field's key, as when a
// contact is created: a row with a longer one comes back refused, in its
// place. Fails as a whole as read_csv_rows does.
Result<ContactCsv> read_contact_csv(std::string_view text);

// The contact type a type field names: "pelanggan"/"customer" and
// "pemasok"/"supplier" in any letter case; anything else is "both".
std::string contact_type_from_word(std::string_view word);

}  // namespace bukira::commands
