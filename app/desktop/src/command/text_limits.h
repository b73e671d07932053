#pragma once
// The length limits of text arguments (core/text_limits.h), applied to a
// decoded argument before its command's body runs. The limit follows the
// text's key, wherever the key stands: a command's argument or a field of an
// input record, nested records included.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "command/json.h"
#include "command/record.h"
#include "core/result.h"
#include "core/text_limits.h"

namespace bukira::command {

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
