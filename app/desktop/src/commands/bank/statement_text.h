#pragma once
// The statement reader's helpers for text: a file's lines, a field's text,
// words and quotes. They decide nothing about a statement; the reader's
// parts (columns, dates, amounts, directions, labels, balances) use them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bukira::bank_statement {

// A line's fields as the CSV reader splits them.
using Fields = std::vector<std::string>;
// The lines of a table, each by its fields.
using Data = std::vector<const Fields*>;

// The most fields a line keeps: a header's columns past these are not read,
// and seven or more fields read alike in a file without one.
inline constexpr size_t kFieldsKept = 64;

// A file's text as the reader reads it: without its byte-order mark, and
// in UTF-8 where the mark says UTF-16 (either byte order), as Windows
// programs save "Unicode" text. Nothing for UTF-16 that does not decode.
std::optional<std::string> statement_text(std::string_view bytes);

// The file's lines: each ends at a line feed, a carriage return before it
// dropped, or in a file without a line feed at a carriage return; the last
// need not end with one.
std::vector<std::string_view> split_lines(std::string_view bytes);

// A field's text as UTF-8, trimmed, without the apostrophe a spreadsheet
// writes before a field it must keep as text ("'02/01", "'0123456789");
// nothing for a byte Windows-1252 leaves undefined.
std::optional<std::string> field_text(std::string_view field);

// The field at `index`, or the empty text past the line's end or for no column.
std::string_view field_at(const Fields& fields, std::optional<size_t> index);

// `text` as a reason quotes it: at most `shown` characters, then "…".
std::string quoted(std::string_view text, size_t shown = 40);

// The ASCII letters of `text` lower-cased, every other character a space:
// "TGL_TRAN" is "tgl tran", "D/K" is "d k".
std::string letters_only(std::string_view text);

// The words of a text letters_only gave.
std::vector<std::string_view> words_of(std::string_view letters);

// ASCII letters lower-cased, every other byte as it is.
std::string lower_ascii(std::string_view text);

template <size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether `text` holds an ASCII digit anywhere.
inline bool holds_digit(std::string_view text) { return std::any_of(text.begin(), text.end(), is_digit); }

}  // namespace bukira::bank_statement
