#include "commands/bank/statement_text.h"

#include <algorithm>

#include "core/utf8.h"

namespace bukira::bank_statement {

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  lines.reserve(bytes.size() / 48 + 1);
  // A file without a line feed may end its lines with a carriage return
  // alone, as old Mac programs write.
  const char end_of_line = bytes.find('\n') == std::string_view::npos ? '\r' : '\n';
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find(end_of_line, start);
    std::string_view line;
    if (end == std::string_view::npos) {
      line = bytes.substr(start);
      start = bytes.size();
    } else {
      line = bytes.substr(start, end - start);
      start = end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

std::optional<std::string> statement_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
  for (const bool big_endian : {false, true}) {
    if (!bytes.starts_with(big_endian ? "\xFE\xFF" : "\xFF\xFE")) continue;
    auto text = utf16_to_utf8(bytes.substr(2), big_endian);
    // A statement is mostly digits, marks and Latin letters: bytes that
    // decode to anything else only began as a mark does.
    const auto ascii = text ? std::count_if(text->begin(), text->end(), [](char c) { return (c & 0x80) == 0; }) : 0;
    if (text && static_cast<size_t>(ascii) * 2 >= text->size()) return text;
  }
  return std::string(bytes);
}

namespace {

// Text trimmed, and the apostrophe before it dropped. Most fields begin and
// end with a printable ASCII character, which is never white space.
std::string_view trimmed(std::string_view text) {
  const auto printable = [](char c) { return c > ' ' && c < 0x7f; };
  if (text.empty() || !printable(text.front()) || !printable(text.back())) text = trim_white_space(text);
  if (text.starts_with('\'')) text = trim_white_space(text.substr(1));
  return text;
}

}  // namespace

std::optional<std::string> field_text(std::string_view field) {
  std::optional<std::string> text;
  if (is_valid_utf8(field)) return std::string(trimmed(field));
  text = windows_1252_to_utf8(field);
  if (!text) return std::nullopt;
  return std::string(trimmed(*text));
}

std::string_view field_at(const Fields& fields, std::optional<size_t> index) {
  return index && *index < fields.size() ? std::string_view(fields[*index]) : std::string_view();
}

std::string quoted(std::string_view text, size_t shown) {
  size_t end = 0;
  for (size_t characters = 0; end < text.size() && characters < shown; ++characters) {
    end += std::max<size_t>(utf8_sequence_length(text, end), 1);
  }
  if (end >= text.size()) return std::string(text);
  return std::string(text.substr(0, end)) + "\xE2\x80\xA6";
}

std::string letters_only(std::string_view text) {
  std::string letters = utf8_to_lower(text);
  for (char& c : letters) {
    if (c < 'a' || c > 'z') c = ' ';
  }
  return letters;
}

std::vector<std::string_view> words_of(std::string_view letters) {
  std::vector<std::string_view> words;
  size_t start = 0;
  while (start < letters.size()) {
    const size_t end = std::min(letters.find(' ', start), letters.size());
    if (end > start) words.push_back(letters.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace bukira::bank_statement
