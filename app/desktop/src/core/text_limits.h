#pragma once
// How long a text may be. Every text the books keep is measured here before
// it is stored, whatever door it comes through: the dispatcher measures a
// command's text arguments by their keys before the body runs, and a file's
// reader measures the texts it takes from the file by the same keys. A
// 10 MB organisation name would otherwise be laid out page by page into a
// PDF, and a 5 MB contact name shown on every screen that lists contacts.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/result.h"

namespace bukira {

struct TextLimit {
  size_t characters;
  const char* written;  // the limit as the refusal writes it
};

// Names, codes, identifiers, dates and descriptions.
inline constexpr TextLimit kShortText{1000, "1.000"};
// Notes, addresses, questions to the advisor, sign-in tokens.
inline constexpr TextLimit kLongText{10000, "10.000"};

// The limit of the text under `key`; nothing for file contents and paths,
// which their readers bound.
std::optional<TextLimit> text_limit(std::string_view key);

// "Teks {key} terlalu panjang (paling banyak {limit} karakter)" when `text`
// holds more characters than its key allows.
std::optional<Error> overlong(std::string_view key, std::string_view text);

}  // namespace bukira
