// The sample-data reader over arbitrary bytes. Every text is read or refused
// with a positioned message, but for one too large for a file, refused
// unread. A text that reads has each record on a line of the text, and its
// checks either refuse it naming such a line ("Baris {}: ") or leave a file
// the import writes as it stands: every value it keeps within its reader, the
// money it posts in whole sen and worth something, what the file left out
// filled in, and a role for each journal.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/samples/sample_books.h"
#include "commands/samples/sample_reader.h"
#include "core/date.h"
#include "core/text_limits.h"
#include "core/values.h"

namespace {

using namespace bukira;
using namespace bukira::commands::sample;

void require(bool promise) {
  if (!promise) __builtin_trap();
}

bool on_a_line(size_t line, size_t lines) { return line >= 1 && line <= lines; }

bool amount(double value) { return static_cast<bool>(check_amount(value)); }

bool sen(double value) { return static_cast<bool>(check_sen_amount(value)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = read_sample_data(text);
  if (!read) {
    const std::string& message = read.error().message;
    require(message.find(" at line ") != std::string::npos ||
            (size > kFileContentLimit && message == kFileTooLarge));
    return 0;
  }
  auto& file = *read;
  const size_t lines = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  for (const auto& contact : file.contacts) require(on_a_line(contact.line, lines));
  for (const auto& journal : file.journals) {
    require(on_a_line(journal.line, lines));
    for (const auto& line : journal.lines) require(on_a_line(line.line, lines) && line.line >= journal.line);
  }

  // A refusal names a line of the text.
  auto placed = [&](const std::string& message) {
    require(message.rfind("Baris ", 0) == 0);
    const size_t colon = message.find(": ");
    require(colon != std::string::npos);
    const auto line = read_int32(std::string_view(message).substr(6, colon - 6));
    require(line && *line > 0 && on_a_line(static_cast<size_t>(*line), lines));
  };
  auto checked = check_sample_values(file);
  if (!checked) {
    placed(checked.error().message);
    return 0;
  }
  auto books = check_sample_books(file);
  if (!books) {
    placed(books.error().message);
  } else {
    require(books->size() == file.journals.size());
  }
  for (const auto& product : file.products) {
    require(amount(product.price) && product.stock && check_quantity(*product.stock));
  }
  for (const auto& journal : file.journals) {
    require(static_cast<bool>(check_date(journal.date)));
    require(!journal.lines.empty());
    for (const auto& line : journal.lines) {
      require(sen(line.debit) && sen(line.credit) && (line.debit > 0 || line.credit > 0));
    }
  }
  for (const auto* documents : {&file.invoices, &file.bills}) {
    for (const auto& document : *documents) {
      require(check_date(document.date) && check_date(document.due_date) && document.total && sen(*document.total) &&
              *document.total > 0);
      for (const auto& item : document.items) {
        require(item.description && item.price && item.amount && check_quantity(item.qty) && amount(*item.price) &&
                amount(*item.amount));
      }
    }
  }
  for (const auto& line : file.bank_transactions) require(check_date(line.date) && sen(line.amount) && line.amount > 0);
  return 0;
}
