#pragma once
// Records that cross the command bridge list their fields once, in declared
// order, with a static `fields()`; input records also carry `record_name`.
// The same list drives decoding of arguments and encoding of replies:
//
//   struct CreateAccountInput {
//     std::string organization_id;
//     std::optional<std::string> parent_id;
//     static constexpr std::string_view record_name = "CreateAccountInput";
//     static constexpr auto fields() {
//       return std::tuple{field("organization_id", &CreateAccountInput::organization_id),
//                         field("parent_id", &CreateAccountInput::parent_id)};
//     }
//   };

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

namespace bukira::command {

template <class C, class M>
struct Field {
  std::string_view name;
  M C::*member;
};

template <class C, class M>
constexpr Field<C, M> field(std::string_view name, M C::*member) {
  return {name, member};
}

// A string usable as a template argument: command names and keys, and the
// record name of one field list read under several names.
template <size_t N>
struct FixedString {
  char data[N]{};
  constexpr FixedString(const char (&text)[N]) {  // NOLINT: implicit by design
    for (size_t i = 0; i < N; ++i) data[i] = text[i];
  }
  constexpr std::string_view view() const { return std::string_view(data, N - 1); }
};

template <class T>
concept Record = requires { T::fields(); };

template <class T>
concept InputRecord = Record<T> && requires { T::record_name; };

template <class T>
constexpr size_t field_count() {
  return std::tuple_size_v<decltype(T::fields())>;
}

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;

// The reply of a command that returns nothing: written as null.
using Nothing = std::monostate;

// A reply of raw bytes: written as an array of whole numbers 0 to 255.
struct Bytes {
  std::vector<uint8_t> data;
};

}  // namespace bukira::command
