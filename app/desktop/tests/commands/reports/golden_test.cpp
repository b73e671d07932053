// Reports pinned by golden files. Each folder under golden/ is one case: a
// small book told in book.json, and beside it the expected reply of each of
// its reports (<report>.json, pretty-printed), so a reviewer reads figures.
//
// book.json holds "story" (what the case shows), "today" (the fixed UTC clock,
// "YYYY-MM-DDTHH:MM:SS"), "organization" (the create_organization input),
// "steps" (commands called in order through the command layer, each
// {"call", "args"}, with "as" naming the id of its reply) and "reports"
// ({file name: {"call", "args"}}). In the arguments "$org" stands for the
// organisation's id, "$account:1-1000" for that account's id and "$<name>"
// for the id a step named. The expected replies read ids back the same way,
// and journal entries as "$entry:<number>". An export given "$file" as its
// path is read back: its expected file holds the lines the export wrote.
//
// After a deliberate change of a report, rewrite the expected files with
//   BUKIRA_GOLDEN_UPDATE=1 build/desktop/bin/bukira_tests --gtest_filter='*GoldenReports*'
// and read their diff before committing it. A normal run compares and lists
// every differing value by its path.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/clock.h"
#include "reply/json.h"
#include "support/test_app.h"

namespace bukira {
namespace {

namespace fs = std::filesystem;
using command::Json;

const fs::path kGoldenDir = BUKIRA_GOLDEN_DIR;
constexpr const char* kBookFile = "book.json";

bool update_mode() {
  const char* v = std::getenv("BUKIRA_GOLDEN_UPDATE");
  return v && std::string(v) == "1";
}

std::vector<std::string> case_names() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kGoldenDir, ec)) {
    if (entry.is_directory() && fs::exists(entry.path() / kBookFile)) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string pretty(const Json& value) {
  return value.dump(2) + "\n";
}

// Every place where `got` differs from `want`, by its path: values, missing
// and unexpected members or items, and members in another order.
void list_differences(const Json& want, const Json& got, const std::string& path, std::vector<std::string>& out) {
  if (want.is_object() && got.is_object()) {
    std::vector<std::string> want_keys;
    std::vector<std::string> got_keys;
    for (const auto& [k, v] : want.items()) want_keys.push_back(k);
    for (const auto& [k, v] : got.items()) got_keys.push_back(k);
    for (const auto& k : want_keys) {
      if (got.contains(k)) {
        list_differences(want[k], got[k], path + "." + k, out);
      } else {
        out.push_back(path + "." + k + ": missing, expected " + want[k].dump());
      }
    }
    for (const auto& k : got_keys) {
      if (!want.contains(k)) out.push_back(path + "." + k + ": unexpected " + got[k].dump());
    }
    if (want_keys.size() == got_keys.size() && want_keys != got_keys &&
        std::is_permutation(want_keys.begin(), want_keys.end(), got_keys.begin())) {
      out.push_back(path + ": keys in another order, expected " + Json(want_keys).dump() + ", got " +
                    Json(got_keys).dump());
    }
    return;
  }
  if (want.is_array() && got.is_array()) {
    const size_t common = std::min(want.size(), got.size());
    for (size_t i = 0; i < common; ++i) list_differences(want[i], got[i], path + "[" + std::to_string(i) + "]", out);
    for (size_t i = common; i < want.size(); ++i) {
      out.push_back(path + "[" + std::to_string(i) + "]: missing, expected " + want[i].dump());
    }
    for (size_t i = common; i < got.size(); ++i) {
      out.push_back(path + "[" + std::to_string(i) + "]: unexpected " + got[i].dump());
    }
    return;
  }
  if (pretty(want) != pretty(got)) out.push_back(path + ": expected " + want.dump() + ", got " + got.dump());
}

// One case's book built through the command layer on its fixed clock.
class Book {
 public:
  explicit Book(const Json& book) : start_(parse_utc(book.at("today").get<std::string>())), app_(start_) {
    auto org = app_.call("create_organization", {{"input", book.at("organization")}});
    if (!org.ok) throw std::runtime_error("create_organization: " + org.text);
    names_["org"] = org.json()["id"].get<std::string>();
    names_["file"] = (app_.user_dir() / "export").string();
  }

  // Runs the steps in order, each a millisecond after the one before (as
  // writes are apart on a real clock: stock movements replay in the order
  // of their times); the first that fails stops the book.
  void run_steps(const Json& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Json& step = steps[i];
      app_.set_now(start_ + std::chrono::milliseconds(i + 1));
      const std::string call = step.at("call");
      auto out = app_.call(call, resolve(step.value("args", Json::object())));
      if (!out.ok) throw std::runtime_error("step " + std::to_string(i + 1) + " (" + call + ") failed: " + out.text);
      if (step.contains("as")) {
        const Json reply = out.json();
        names_[step["as"].get<std::string>()] =
            reply.is_object() ? reply.at("id").get<std::string>() : reply.get<std::string>();
      }
    }
  }

  // The report's reply with its ids written as references, or {"error": text};
  // for an export to "$file", the lines of the file it wrote, as {"file": [...]}.
  Json report(const Json& request) {
    auto out = app_.call(request.at("call").get<std::string>(), resolve(request.value("args", Json::object())));
    if (!out.ok) return Json{{"error", out.text}};
    const Json reply = out.json();
    if (reply == Json(names_.at("file"))) {
      Json lines = Json::array();
      std::istringstream text(read_file(names_.at("file")));
      for (std::string line; std::getline(text, line);) lines.push_back(line);
      return Json{{"file", lines}};
    }
    return relabel(reply, labels());
  }

 private:
  std::map<std::string, std::string> accounts() {
    std::map<std::string, std::string> ids;
    for (const auto& a : app_.ok("list_accounts", {{"organizationId", names_.at("org")}})) {
      ids[a["code"].get<std::string>()] = a["id"].get<std::string>();
    }
    return ids;
  }

  std::string lookup(const std::string& reference) {
    static const std::string kAccount = "account:";
    if (reference.starts_with(kAccount)) {
      const auto ids = accounts();
      const auto found = ids.find(reference.substr(kAccount.size()));
      if (found == ids.end()) throw std::runtime_error("no account for $" + reference);
      return found->second;
    }
    const auto found = names_.find(reference);
    if (found == names_.end()) throw std::runtime_error("nothing is named $" + reference);
    return found->second;
  }

  Json resolve(const Json& value) {
    if (value.is_string()) {
      const auto& text = value.get_ref<const std::string&>();
      return text.starts_with("$") ? Json(lookup(text.substr(1))) : value;
    }
    Json out = value;
    if (value.is_object()) {
      for (auto& [k, v] : out.items()) v = resolve(v);
    } else if (value.is_array()) {
      for (auto& v : out) v = resolve(v);
    }
    return out;
  }

  // The reference of every id the book knows.
  std::map<std::string, std::string> labels() {
    std::map<std::string, std::string> by_id;
    for (const auto& row : app_.texts("SELECT id || ' ' || entry_number FROM journal_entries")) {
      const auto space = row.find(' ');
      by_id[row.substr(0, space)] = "$entry:" + row.substr(space + 1);
    }
    for (const auto& [code, id] : accounts()) by_id[id] = "$account:" + code;
    for (const auto& [name, id] : names_) by_id[id] = "$" + name;  // a step's own name reads best
    return by_id;
  }

  static Json relabel(const Json& value, const std::map<std::string, std::string>& by_id) {
    if (value.is_string()) {
      const auto found = by_id.find(value.get<std::string>());
      return found == by_id.end() ? value : Json(found->second);
    }
    Json out = value;
    if (value.is_object()) {
      for (auto& [k, v] : out.items()) v = relabel(v, by_id);
    } else if (value.is_array()) {
      for (auto& v : out) v = relabel(v, by_id);
    }
    return out;
  }

  TimePoint start_;
  testing::TestApp app_;
  std::map<std::string, std::string> names_;  // id by name, "org" included
};

class GoldenReports : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenReports, RepliesMatchTheExpectedFiles) {
  const fs::path dir = kGoldenDir / GetParam();
  const Json book = command::parse_json(read_file(dir / kBookFile));
  Book books(book);
  books.run_steps(book.value("steps", Json::array()));

  std::set<std::string> expected_files;
  for (const auto& [name, request] : book.at("reports").items()) {
    const fs::path file = dir / (name + ".json");
    expected_files.insert(file.filename().string());
    const Json got = books.report(request);
    const bool present = fs::exists(file);
    if (update_mode()) {
      if (!present || pretty(command::parse_json(read_file(file))) != pretty(got)) {
        std::ofstream(file, std::ios::binary) << pretty(got);
      }
      continue;
    }
    if (!present) {
      ADD_FAILURE() << file << " is missing; BUKIRA_GOLDEN_UPDATE=1 writes it";
      continue;
    }
    std::vector<std::string> differences;
    list_differences(command::parse_json(read_file(file)), got, "$", differences);
    if (differences.empty()) continue;
    std::string text;
    for (const auto& d : differences) text += "\n  " + d;
    ADD_FAILURE() << GetParam() << "/" << file.filename().string()
                  << " differs (BUKIRA_GOLDEN_UPDATE=1 rewrites it):" << text;
  }

  // An expected file that no report names any more would pin nothing.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const auto name = entry.path().filename().string();
    if (name == kBookFile || entry.path().extension() != ".json" || expected_files.contains(name)) continue;
    if (update_mode()) {
      fs::remove(entry.path());
    } else {
      ADD_FAILURE() << GetParam() << "/" << name << " belongs to no report of the book";
    }
  }
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenReports, ::testing::ValuesIn(case_names()), test_name);

}  // namespace
}  // namespace bukira
