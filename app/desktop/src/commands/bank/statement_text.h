#pragma once
// The statement reader's own helpers, shared by its parts (lines, columns,
// labels, amounts, dates, directions, balances); not for use outside them.

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/bank/bank_statement_reader.h"
#include "commands/files/csv_import.h"
#include "core/money.h"

namespace bukira::bank_statement {

// The most fields a line keeps: a header's columns past these are not read,
// and seven or more fields read alike in a file without one.
inline constexpr size_t kFieldsKept = 64;

// A field's text as UTF-8, trimmed; nothing for a byte Windows-1252 leaves undefined.
std::optional<std::string> field_text(std::string_view field);

// The field at `index`, or the empty text past the line's end or for no column.
std::string_view field_at(const std::vector<std::string>& fields, std::optional<size_t> index);

// An amount as a refusal names it, to the sen: "Rp 1500000", "Rp 0,50".
inline std::string rupiah(double amount) { return "Rp " + rupiah_and_sen(amount); }

// `text` as a reason quotes it: at most `shown` characters, then "…".
std::string quoted(std::string_view text, size_t shown = 40);

// The ASCII letters of `text` lower-cased, every other character a space:
// "TGL_TRAN" is "tgl tran", "D/K" is "d k".
std::string letters_only(std::string_view text);

// The words of a text letters_only gave.
std::vector<std::string_view> words_of(std::string_view letters);

template <size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Whether `text` holds an ASCII digit anywhere.
inline bool holds_digit(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The direction a debit or credit mark or word gives, for a word already
// lower-cased: "d", "db", "dr", "debet", "debit", "keluar", "out",
// "pengeluaran", "pembayaran", "expense", … money out; "k", "c", "cr", "kr",
// "kredit", "credit", "masuk", "in", "pemasukan", "penerimaan", "income", …
// money in; Column::amount for any other word.
Column mark_direction(std::string_view word);

// A date in either order of day and month (parse_statement_date).
bool reads_as_date(std::string_view text);

// The field count most dated lines of a file without a header have (the
// larger of two as common).
size_t expected_width(const std::vector<const commands::CsvRow*>& dated);

// A line's fields fit a table of `width` columns: no more, but for empty
// ones delimiters at the line's end open.
bool fits_width(const std::vector<std::string>& fields, size_t width);

// The CSV reader's setting for a delimiter.
commands::CsvDelimiters delimiters_of(char delimiter);

// Every filled value of the column is a direction (direction_of), and one at least is filled.
bool holds_directions(size_t column, const std::vector<const std::vector<std::string>*>& data);

}  // namespace bukira::bank_statement
