#pragma once
// Decoding of argument values and input records. Each decoder returns the
// value or the reason text of its failure (without the argument frame).

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/result.h"
#include "core/values.h"
#include "reply/describe.h"
#include "reply/json.h"
#include "reply/record.h"

namespace bukira::command {

template <class T>
struct Decoder;

template <class T>
Result<T> decode(const Json& value) {
  return Decoder<T>::decode(value);
}

template <>
struct Decoder<std::string> {
  static constexpr std::string_view expected() { return "a string"; }
  static Result<std::string> decode(const Json& v) {
    if (!v.is_string()) return Error{invalid_type(v, expected())};
    return v.get<std::string>();
  }
};

template <>
struct Decoder<bool> {
  static constexpr std::string_view expected() { return "a boolean"; }
  static Result<bool> decode(const Json& v) {
    if (!v.is_boolean()) return Error{invalid_type(v, expected())};
    return v.get<bool>();
  }
};

template <>
struct Decoder<double> {
  static constexpr std::string_view expected() { return "f64"; }
  static Result<double> decode(const Json& v) {
    if (auto number = number_value(v)) return *number;
    return Error{invalid_type(v, expected())};
  }
};

// Money as it was written: a number, with the text it was kept as, if any
// (reply/json.h), for check_sen_amount to judge.
template <>
struct Decoder<EnteredAmount> {
  static constexpr std::string_view expected() { return "f64"; }
  static Result<EnteredAmount> decode(const Json& v) {
    if (auto number = number_value(v)) return EnteredAmount(*number, std::string(kept_number_text(v)));
    return Error{invalid_type(v, expected())};
  }
};

// Whole numbers: a fraction is a type error, a whole number out of range a value error.
template <class Int, const char* Name>
struct IntegerDecoder {
  static constexpr std::string_view expected() { return Name; }
  static Result<Int> decode(const Json& v) {
    if (v.is_number_unsigned()) {
      const uint64_t n = v.get<uint64_t>();
      if (n > static_cast<uint64_t>(std::numeric_limits<Int>::max())) return Error{invalid_value(v, Name)};
      return static_cast<Int>(n);
    }
    if (v.is_number_integer()) {
      const int64_t n = v.get<int64_t>();
      if (n < std::numeric_limits<Int>::min() || n > std::numeric_limits<Int>::max())
        return Error{invalid_value(v, Name)};
      return static_cast<Int>(n);
    }
    return Error{invalid_type(v, Name)};
  }
};

inline constexpr char kI32[] = "i32";
inline constexpr char kI64[] = "i64";
template <>
struct Decoder<int32_t> : IntegerDecoder<int32_t, kI32> {};
template <>
struct Decoder<int64_t> : IntegerDecoder<int64_t, kI64> {};

// Any JSON value, kept as it is (the data object of a change record).
template <>
struct Decoder<Json> {
  static constexpr std::string_view expected() { return "any valid JSON value"; }
  static Result<Json> decode(const Json& v) { return v; }
};

// The same, read in place (see JsonRef).
template <>
struct Decoder<JsonRef> {
  static constexpr std::string_view expected() { return "any valid JSON value"; }
  static Result<JsonRef> decode(const Json& v) { return JsonRef{&v}; }
};

template <class T>
struct Decoder<std::optional<T>> {
  static constexpr std::string_view expected() { return Decoder<T>::expected(); }
  static Result<std::optional<T>> decode(const Json& v) {
    if (v.is_null()) return std::optional<T>{};
    BUKIRA_TRY_ASSIGN(T value, Decoder<T>::decode(v));
    return std::optional<T>{std::move(value)};
  }
};

template <class T>
struct Decoder<std::vector<T>> {
  static constexpr std::string_view expected() { return "a sequence"; }
  static Result<std::vector<T>> decode(const Json& v) {
    if (!v.is_array()) return Error{invalid_type(v, expected())};
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& element : v) {
      BUKIRA_TRY_ASSIGN(T value, Decoder<T>::decode(element));
      out.push_back(std::move(value));
    }
    return out;
  }
};


// Input records, from an object (members by field name, in the order written)
// or from an array holding every field in declared order. A record that
// declares `objects_only` (one a peer writes, whose format has no array
// form) reads from an object alone.
template <InputRecord R>
struct Decoder<R> {
  static std::string expected() { return "struct " + std::string(R::record_name); }

  static std::string expected_length() {
    constexpr size_t n = field_count<R>();
    return expected() + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
  }

  static Result<R> decode(const Json& v) {
    if (v.is_object()) return from_object(v);
    if constexpr (!requires { R::objects_only; }) {
      if (v.is_array()) return from_array(v);
    }
    return Error{invalid_type(v, expected())};
  }

 private:
  // Members in the order written, or in ascending byte order of their keys
  // for records that declare `keys_in_byte_order` (which member's fault is
  // reported first then does not depend on how the page wrote the object).
  static std::vector<std::pair<std::string_view, const Json*>> members(const Json& v) {
    std::vector<std::pair<std::string_view, const Json*>> out;
    out.reserve(v.size());
    for (const auto& [key, member] : v.items()) out.emplace_back(key, &member);
    if constexpr (requires { R::keys_in_byte_order; }) {
      std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    return out;
  }

  static Result<R> from_object(const Json& v) {
    R record{};
    std::array<bool, field_count<R>()> seen{};
    std::optional<Error> failure;
    // Plain names rather than a structured binding: clang before 16 cannot
    // capture a binding in the lambda below (the fuzz build uses clang).
    for (const auto& entry : members(v)) {
      const auto& key = entry.first;
      const Json& member = *entry.second;
      size_t index = 0;
      auto take = [&](const auto& field) {
        if (!failure && !seen[index] && field.name == key) {
          seen[index] = true;
          assign(record, field, member, failure);
        }
        ++index;
      };
      std::apply([&](const auto&... fields) { (take(fields), ...); }, R::fields());
      if (failure) return std::move(*failure);
    }
    size_t index = 0;
    auto require = [&](const auto& field) {
      if (!failure && !seen[index]) check_absent(field, failure);
      ++index;
    };
    std::apply([&](const auto&... fields) { (require(fields), ...); }, R::fields());
    if (failure) return std::move(*failure);
    return record;
  }

  static Result<R> from_array(const Json& v) {
    R record{};
    std::optional<Error> failure;
    size_t index = 0;
    auto take = [&](const auto& field) {
      if (failure) return;
      if (index >= v.size()) {
        failure = Error{invalid_length(v.size(), expected_length())};
        return;
      }
      assign(record, field, v[index], failure);
      ++index;
    };
    std::apply([&](const auto&... fields) { (take(fields), ...); }, R::fields());
    if (failure) return std::move(*failure);
    if (v.size() > field_count<R>()) return Error{invalid_length(v.size(), "fewer elements in array")};
    return record;
  }

  template <class F>
  static void assign(R& record, const F& field, const Json& value, std::optional<Error>& failure) {
    using M = std::remove_reference_t<decltype(record.*(field.member))>;
    auto decoded = Decoder<M>::decode(value);
    if (!decoded) {
      failure = std::move(decoded).error();
      return;
    }
    record.*(field.member) = std::move(decoded).value();
  }

  template <class F>
  static void check_absent(const F& field, std::optional<Error>& failure) {
    using M = std::remove_reference_t<decltype(std::declval<R&>().*(field.member))>;
    if constexpr (!is_optional_v<M>) failure = Error{missing_field(field.name)};
  }
};

}  // namespace bukira::command
