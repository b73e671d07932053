#pragma once
// Encoding of reply values into JSON: records as objects with their fields in
// declared order (optional fields present as null), lists as arrays.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/values.h"
#include "reply/json.h"
#include "reply/record.h"

namespace bukira::command {

template <class T>
Json encode(const T& value);

namespace detail {
template <class T>
inline constexpr bool is_vector_v = false;
template <class T>
inline constexpr bool is_vector_v<std::vector<T>> = true;

// The text before each field's value of a record, written once for the
// program's run: `{"name":` before the first, `,"name":` before the others.
// A long list writes them for every row.
template <Record T>
const std::array<std::string, field_count<T>()>& record_keys() {
  static const auto keys = [] {
    std::array<std::string, field_count<T>()> texts;
    size_t i = 0;
    std::apply(
        [&](const auto&... fields) {
          ((texts[i] = i == 0 ? "{" : ",", append_json_string(texts[i], fields.name), texts[i] += ':', ++i), ...);
        },
        T::fields());
    return texts;
  }();
  return keys;
}

// Whether the field is left out of the record's text: an empty list or an
// absent value marked unless_empty.
template <class T, class F>
bool left_out(const T& value, const F& f) {
  using M = std::remove_cvref_t<decltype(value.*(f.member))>;
  if constexpr (is_vector_v<M>) {
    return f.unless_empty && (value.*(f.member)).empty();
  } else if constexpr (is_optional_v<M>) {
    return f.unless_empty && !(value.*(f.member)).has_value();
  } else {
    return false;
  }
}
}  // namespace detail

template <class T>
Json encode(const T& value) {
  if constexpr (std::is_same_v<T, Nothing>) {
    return nullptr;
  } else if constexpr (std::is_same_v<T, Json>) {
    return value;
  } else if constexpr (std::is_same_v<T, JsonRef>) {
    return value.value ? *value.value : Json(nullptr);
  } else if constexpr (std::is_same_v<T, bool>) {
    return Json(value);
  } else if constexpr (std::is_integral_v<T>) {
    return Json(static_cast<int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return Json(static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, EnteredAmount>) {
    return Json(value.value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return Json(value);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    Json out = Json::array();
    for (uint8_t b : value.data) out.push_back(static_cast<int64_t>(b));
    return out;
  } else if constexpr (is_optional_v<T>) {
    return value ? encode(*value) : Json(nullptr);
  } else if constexpr (detail::is_vector_v<T>) {
    Json out = Json::array();
    for (const auto& element : value) out.push_back(encode(element));
    return out;
  } else if constexpr (Record<T>) {
    Json out = Json::object();
    auto one = [&](const auto& f) {
      if (!detail::left_out(value, f)) out[std::string(f.name)] = encode(value.*(f.member));
    };
    std::apply([&](const auto&... fields) { (one(fields), ...); }, T::fields());
    return out;
  } else {
    static_assert(sizeof(T) == 0, "no JSON encoding for this type");
  }
}

// Appends the JSON text of a reply value straight from the value, without
// building a Json tree first: the same text as to_json_text(encode(value)),
// for a fraction of the time on long lists.
template <class T>
void write_json(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, Nothing>) {
    out += "null";
  } else if constexpr (std::is_same_v<T, Json>) {
    append_json_value(out, value);
  } else if constexpr (std::is_same_v<T, JsonRef>) {
    if (value.value) append_json_value(out, *value.value);
    else out += "null";
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    append_json_integer(out, static_cast<int64_t>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    append_reply_double(out, static_cast<double>(value));
  } else if constexpr (std::is_same_v<T, EnteredAmount>) {
    append_reply_double(out, value.value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    append_json_string(out, value);
  } else if constexpr (std::is_same_v<T, Bytes>) {
    out += '[';
    for (size_t i = 0; i < value.data.size(); ++i) {
      if (i > 0) out += ',';
      append_json_integer(out, value.data[i]);
    }
    out += ']';
  } else if constexpr (is_optional_v<T>) {
    if (value) {
      write_json(out, *value);
    } else {
      out += "null";
    }
  } else if constexpr (detail::is_vector_v<T>) {
    out += '[';
    bool first = true;
    for (const auto& element : value) {
      if (!first) out += ',';
      first = false;
      write_json(out, element);
    }
    out += ']';
  } else if constexpr (Record<T>) {
    if constexpr (field_count<T>() == 0) {
      out += "{}";
    } else {
      const auto& keys = detail::record_keys<T>();
      size_t i = 0;
      auto one = [&](const auto& f) {
        if (!detail::left_out(value, f)) {
          out += keys[i];
          write_json(out, value.*(f.member));
        }
        ++i;
      };
      std::apply([&](const auto&... fields) { (one(fields), ...); }, T::fields());
      out += '}';
    }
  } else {
    static_assert(sizeof(T) == 0, "no JSON encoding for this type");
  }
}

template <class T>
std::string to_reply_text(const T& value) {
  std::string out;
  write_json(out, value);
  return out;
}

}  // namespace bukira::command
