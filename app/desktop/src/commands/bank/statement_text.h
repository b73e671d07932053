#pragma once
// The statement reader's own helpers, shared by its parts (lines, columns,
// amounts); not for use outside them.

#include <optional>
#include <string>
#include <string_view>

#include "commands/bank/bank_statement_reader.h"

namespace bukira::bank_statement {

// A field's text as UTF-8, trimmed; nothing for a byte Windows-1252 leaves undefined.
std::optional<std::string> field_text(std::string_view field);

// `text` as a skipped line's reason quotes it: at most 40 characters, then "…".
std::string quoted(std::string_view text);

// The ASCII letters of `text` lower-cased, every other character a space:
// "TGL_TRAN" is "tgl tran", "D/K" is "d k".
std::string letters_only(std::string_view text);

// The direction a debit or credit mark gives, for a word already lower-cased:
// "d", "db", "dr", "debet", "debit" money out; "k", "c", "cr", "kr",
// "kredit", "credit" money in; Column::amount for any other word.
Column mark_direction(std::string_view word);

}  // namespace bukira::bank_statement
