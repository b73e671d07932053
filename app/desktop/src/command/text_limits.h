#pragma once
// How long a text argument may be. Every decoded argument is walked before
// its command's body runs, so an overlong text is refused before any work (a
// 10 MB organisation name would otherwise be laid out page by page into a
// PDF). The limit follows the text's key, wherever the key stands: a
// command's argument or a field of an input record, nested records included.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "command/json.h"
#include "command/record.h"
#include "core/result.h"

namespace bukira::command {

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

template <class T>
inline constexpr bool is_list_v = false;
template <class T>
inline constexpr bool is_list_v<std::vector<T>> = true;

// The first text in `value` longer than its key allows: a string, an optional
// text, a list (its elements under the list's key) or an input record, field
// by field. Numbers, flags and raw JSON values carry no text limit.
template <class T>
std::optional<Error> overlong_text(std::string_view key, const T& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return overlong(key, value);
  } else if constexpr (is_optional_v<T>) {
    if (value) return overlong_text(key, *value);
    return std::nullopt;
  } else if constexpr (is_list_v<T>) {
    for (const auto& element : value) {
      if (auto refused = overlong_text(key, element)) return refused;
    }
    return std::nullopt;
  } else if constexpr (Record<T>) {
    std::optional<Error> refused;
    auto measure = [&](const auto& field) {
      if (!refused) refused = overlong_text(field.name, value.*(field.member));
    };
    std::apply([&](const auto&... fields) { (measure(fields), ...); }, T::fields());
    return refused;
  } else {
    return std::nullopt;
  }
}

}  // namespace bukira::command
