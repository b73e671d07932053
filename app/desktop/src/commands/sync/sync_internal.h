#pragma once
// What the export and the application of pulled records share: the reading
// of a synchronised row by the fields of its record.

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "reply/record.h"

namespace bukira::commands {

// The selection of a record's columns (its fields but lists) from `table`.
template <class Data>
std::string select_of(const char* table) {
  std::string sql = "SELECT ";
  bool first = true;
  std::apply(
      [&](const auto&... fields) {
        auto one = [&](const auto& f) {
          using M = std::remove_cvref_t<decltype(std::declval<Data&>().*(f.member))>;
          if constexpr (!command::is_vector_v<M>) {
            if (!first) sql += ", ";
            first = false;
            sql += f.name;
          }
        };
        (one(fields), ...);
      },
      Data::fields());
  return sql + " FROM " + table;
}

}  // namespace bukira::commands
