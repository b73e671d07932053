#pragma once
// This folder holds what crosses the bridge: the records, the JSON they are
// written as and read from, and the decoder of arguments and input records.
// It sits below both the command layer (command/) and the business modules
// (commands/), so that a business module writes its reply, and decodes JSON
// of its own (a cloud service's answer), without reaching up into the
// dispatcher. The names stay in
// bukira::command, as the bodies, the dispatcher and the shell all name them
// (command::Json, command::Nothing, command::field): the folder places the
// pieces among the layers; they are still the bridge's vocabulary.
//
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
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/result.h"

namespace bukira::command {

template <class C, class M>
struct Field {
  std::string_view name;
  M C::*member;
  // A list, or an optional value, written only when it holds something: a
  // member added to a record that travels in great numbers (a journal entry's
  // stock movements, which most entries have none of) costs the others
  // nothing. Never the first field.
  bool unless_empty = false;
};

template <class C, class M>
constexpr Field<C, M> field(std::string_view name, M C::*member) {
  return {name, member};
}

template <class C, class M>
constexpr Field<C, M> field_unless_empty(std::string_view name, M C::*member) {
  return {name, member, true};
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

template <class T>
inline constexpr bool is_vector_v = false;
template <class T>
inline constexpr bool is_vector_v<std::vector<T>> = true;

// Reads the current row of a statement (db::Statement) into `record`: its
// columns in the order of the record's fields, with the fields that hold a
// list (a document's lines) left out, since no column holds them. A NULL
// reads only into an optional field; anything else that does not read is
// the statement's own failure. Texts are read into the strings the record
// holds, so a record reused row after row keeps their memory.
template <Record R, class Row>
Result<void> read_row(const Row& row, R& record) {
  Result<void> read;
  int column = 0;
  std::apply(
      [&](const auto&... fields) {
        auto one = [&](const auto& f) {
          using M = std::remove_cvref_t<decltype(record.*(f.member))>;
          if constexpr (!is_vector_v<M>) {
            if (!read) return;
            auto& member = record.*(f.member);
            const int at = column++;
            auto assign = [&](auto value) {
              if (value) {
                member = static_cast<M>(std::move(value).value());
              } else {
                read = Error{value.error()};
              }
            };
            if constexpr (std::is_same_v<M, std::string>) {
              read = row.text_into(at, member);
            } else if constexpr (std::is_same_v<M, std::optional<std::string>>) {
              read = row.optional_text_into(at, member);
            } else if constexpr (std::is_same_v<M, double>) {
              assign(row.real(at));
            } else if constexpr (std::is_same_v<M, std::optional<double>>) {
              assign(row.optional_real(at));
            } else if constexpr (std::is_same_v<M, bool>) {
              auto value = row.integer(at);
              if (value) {
                member = *value != 0;
              } else {
                read = Error{value.error()};
              }
            } else if constexpr (std::is_same_v<M, int32_t>) {
              assign(row.int32(at));
            } else {
              static_assert(std::is_same_v<M, int64_t>, "read_row reads text, numbers and flags");
              assign(row.integer(at));
            }
          }
        };
        (one(fields), ...);
      },
      R::fields());
  return read;
}

// The record of the current row, read by read_row; a function object, so
// that row loops take it as their reader (db::collect_rows(stmt, read_record<Bill>)).
template <Record R>
inline constexpr auto read_record = [](const auto& row) -> Result<R> {
  R record;
  BUKIRA_TRY(read_row(row, record));
  return record;
};

// The reply of a command that returns nothing: written as null.
using Nothing = std::monostate;

// A reply of raw bytes: written as an array of whole numbers 0 to 255.
struct Bytes {
  std::vector<uint8_t> data;
};

// A reply already written as compact JSON text, in the form every reply is
// written in (reply/json.h). A very large reply is written straight from
// its rows this way instead of being built as records first.
struct JsonText {
  std::string text;
  // For an array written item by item (RecordsText, reply/list_reply.h),
  // where each item ends: the index just past its last byte, in order. An
  // item begins just past the '[' or the ',' before it. Empty otherwise.
  std::vector<std::size_t> item_ends;
};

}  // namespace bukira::command
