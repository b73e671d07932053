// The reader of import CSV text on arbitrary bytes, two ways. As they come:
// it must never crash, and must number its rows in order past the header,
// each with one field at least and no more than it keeps. As a table the
// page writes (the input cut into rows at \x01 and cells at \x02, any other
// byte a cell may hold, commas, semicolons, quotes and line breaks
// included): written as the page's conversion writes it, it must read back
// cell for cell.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "commands/files/csv_import.h"
#include "core/utf8.h"

namespace {

using bukira::commands::CsvDelimiters;
using bukira::commands::CsvHeader;
using bukira::commands::CsvRow;
using bukira::commands::read_csv_rows;

constexpr size_t kFieldsKept = 7;

void require(bool promise) {
  if (!promise) std::abort();
}

std::vector<std::string_view> split(std::string_view text, char at) {
  std::vector<std::string_view> parts;
  for (size_t from = 0;;) {
    const size_t end = text.find(at, from);
    parts.push_back(text.substr(from, end == std::string_view::npos ? text.npos : end - from));
    if (end == std::string_view::npos) return parts;
    from = end + 1;
  }
}

// As the page's conversion writes a cell: quoted (quotes doubled) when it
// holds a comma, a line feed or a quote, and every cell but an empty one
// quoted when any cell of the sheet holds a semicolon.
std::string written(std::string_view cell, bool quote_all) {
  if (cell.empty() || (!quote_all && cell.find_first_of(",\n\"") == std::string_view::npos)) return std::string(cell);
  std::string out = "\"";
  for (const char c : cell) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out + "\"";
}

void reads_as_written(std::string_view input) {
  std::vector<std::vector<std::string_view>> table;
  for (const auto row : split(input, '\x01')) table.push_back(split(row, '\x02'));
  const bool quote_all = input.find(';') != std::string_view::npos;
  std::string text;
  std::vector<CsvRow> expected;
  for (size_t r = 0; r < table.size(); ++r) {
    if (r > 0) text.push_back('\n');
    CsvRow row{r + 1, {}};
    bool blank = table[r].size() == 1;
    for (size_t c = 0; c < table[r].size(); ++c) {
      const auto cell = table[r][c];
      const std::string cell_text = written(cell, quote_all);
      if (c > 0) text.push_back(',');
      text += cell_text;
      const bool quoted = !cell_text.empty() && cell_text.front() == '"';
      std::string read(quoted ? cell : bukira::trim_white_space(cell));
      if (quoted || !read.empty()) blank = false;
      if (row.fields.size() < kFieldsKept) row.fields.push_back(std::move(read));
    }
    if (r > 0 && !blank) expected.push_back(std::move(row));
  }
  std::vector<CsvRow> got;
  const auto done = read_csv_rows(text, CsvDelimiters::comma_or_semicolon, CsvHeader::first_row, kFieldsKept,
                                  [&](CsvRow& row) { got.push_back(std::move(row)); });
  if (text.empty()) {
    require(!done.ok());
    return;
  }
  require(done.ok() && got.size() == expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    require(got[i].number == expected[i].number && got[i].fields == expected[i].fields);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t previous = 1;
  const auto done =
      read_csv_rows(text, CsvDelimiters::comma_or_semicolon, CsvHeader::first_row, kFieldsKept, [&](CsvRow& row) {
        require(row.number > previous && !row.fields.empty() && row.fields.size() <= kFieldsKept);
        previous = row.number;
      });
  require(done.ok() || text.empty() || text.find('"') != std::string_view::npos);
  require(previous <= static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  reads_as_written(text);
  return 0;
}
