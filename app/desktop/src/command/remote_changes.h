#pragma once
// How the pulled change records of apply_remote_changes read from a call's
// arguments. Every place that decodes ApplyRemoteInput (the command table,
// the fuzz target) includes this header, so that none falls back to the
// plain decoding of its field list.

#include "commands/sync/sync.h"
#include "reply/decode.h"

namespace bukira::command {

// The apply input reads as an object with `entities` (and, optionally, the
// organisation) or as an array holding only the list of records.
template <>
struct Decoder<commands::ApplyRemoteInput> {
  static constexpr std::string_view expected() { return "struct ApplyRemoteInput"; }
  static Result<commands::ApplyRemoteInput> decode(const Json& v) {
    commands::ApplyRemoteInput input;
    if (v.is_object()) {
      bool seen = false;
      for (const auto& [key, member] : v.items()) {
        if (key == "entities" && !seen) {
          seen = true;
          BUKIRA_TRY_ASSIGN(input.entities, Decoder<std::vector<commands::RemoteRecord>>::decode(member));
        } else if (key == "organization_id") {
          BUKIRA_TRY_ASSIGN(input.organization_id, Decoder<std::optional<std::string>>::decode(member));
        }
      }
      if (!seen) return Error{missing_field("entities")};
      return input;
    }
    if (v.is_array()) {
      if (v.empty()) return Error{invalid_length(0, "struct ApplyRemoteInput with 1 element")};
      BUKIRA_TRY_ASSIGN(input.entities, Decoder<std::vector<commands::RemoteRecord>>::decode(v[0]));
      if (v.size() > 1) return Error{invalid_length(v.size(), "fewer elements in array")};
      return input;
    }
    return Error{invalid_type(v, expected())};
  }
};

}  // namespace bukira::command
