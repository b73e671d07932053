// The reader of the cloud service's organisation list over arbitrary answers.
// It lists organisations exactly when the library's own reading of the text
// is an array of objects whose `id`, `name` and `business_type` are all texts
// (and nests no deeper than the argument limit), with those texts in the
// array's order; every other answer is refused with "Parse error: " and a
// description.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "commands/sync/cloud_orgs.h"
#include "reply/json.h"

namespace {

using Plain = nlohmann::json;

int depth_of(const Plain& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const auto& element : value) deepest = std::max(deepest, depth_of(element));
  return deepest + 1;
}

bool is_organisation(const Plain& element) {
  if (!element.is_object()) return false;
  for (const char* key : {"id", "name", "business_type"}) {
    auto it = element.find(key);
    if (it == element.end() || !it->is_string()) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  const auto read = bukira::commands::read_cloud_orgs(body);

  std::optional<Plain> plain;
  try {
    plain = Plain::parse(body);
  } catch (const Plain::exception&) {
  }
  bool a_list = plain && plain->is_array() && depth_of(*plain) <= bukira::command::kMaxArgumentDepth;
  if (a_list) {
    for (const auto& element : *plain) a_list = a_list && is_organisation(element);
  }

  if (!read) {
    const std::string& message = read.error().message;
    if (a_list || !message.starts_with("Parse error: ") || message.size() == 13) __builtin_trap();
    return 0;
  }
  if (!a_list || read->size() != plain->size()) __builtin_trap();
  for (size_t i = 0; i < read->size(); ++i) {
    const auto& org = (*read)[i];
    const auto& element = (*plain)[i];
    if (org.id != element["id"].get<std::string>() || org.name != element["name"].get<std::string>() ||
        org.business_type != element["business_type"].get<std::string>())
      __builtin_trap();
  }
  return 0;
}
