/*
 * Answers message and file dialogs from values given beforehand and records what was asked.
 * set_answers checks and stores the values; ScriptedDialogs asks the script first and turns to the
 * native services when it gets nullopt. An answer is not used up: it serves every dialog of its
 * kind until the next set_answers. Answers, calls and alerts share one mutex, which is released
 * before a completion runs, so a completion may open another dialog.
 */
#include "shell/plugins/dialog_script.h"

#include <utility>

namespace bukira::shell {

namespace {

using command::Json;

// The enum values index the name tables, so the tables must keep the order of the enums.
Json message_args(const MessageRequest& request) {
  Json args{{"message", request.message}};
  if (request.title) args["title"] = *request.title;
  args["kind"] = kMessageKindNames[static_cast<size_t>(request.kind)];
  args["buttons"] = kMessageButtonsNames[static_cast<size_t>(request.buttons)];
  return args;
}

Json file_dialog_args(const FileDialogRequest& request) {
  Json args = Json::object();
  if (request.title) args["title"] = *request.title;
  Json filters = Json::array();
  for (const auto& filter : request.filters)
    filters.push_back(Json{{"name", filter.name}, {"extensions", filter.extensions}});
  args["filters"] = std::move(filters);
  if (request.action == FileAction::open) {
    args["multiple"] = request.multiple;
    args["directory"] = request.directory;
  } else if (request.default_path) {
    args["defaultPath"] = *request.default_path;
  }
  return args;
}

bool is_path_or_null(const Json& value) {
  return value.is_null() || (value.is_string() && !value.get_ref<const std::string&>().empty());
}

}  // namespace

Result<void> DialogScript::set_answers(const Json& answers) {
  if (!answers.is_object()) return Error{"dialog answers must be an object"};
  // Everything is checked before anything is stored, so a refused object leaves the earlier
  // answers and the record as they were. An unknown kind stays invalid and is refused too.
  for (const auto& [kind, answer] : answers.items()) {
    bool valid = false;
    if (kind == "message") {
      valid = answer.is_boolean();
    } else if (kind == "open") {
      valid = is_path_or_null(answer);
      if (answer.is_array()) {
        valid = true;
        for (const auto& path : answer)
          valid = valid && path.is_string() && !path.get_ref<const std::string&>().empty();
      }
    } else if (kind == "save") {
      valid = is_path_or_null(answer);
    }
    if (!valid) return Error{"invalid dialog answer for `" + kind + "`"};
  }
  std::lock_guard<std::mutex> guard(mutex_);
  answers_ = answers;
  // Only the calls start afresh; alerts stay until take_alerts.
  calls_ = Json::array();
  return {};
}

Json DialogScript::calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

std::optional<bool> DialogScript::answer(const MessageRequest& request) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = answers_.find("message");
  if (it == answers_.end()) return std::nullopt;
  calls_.push_back(Json{{"kind", "message"}, {"args", message_args(request)}});
  // set_answers let nothing but a boolean in under "message", so this conversion holds.
  return it->get<bool>();
}

std::optional<std::vector<std::string>> DialogScript::answer(const FileDialogRequest& request) {
  const char* kind = request.action == FileAction::save ? "save" : "open";
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = answers_.find(kind);
  if (it == answers_.end()) return std::nullopt;
  calls_.push_back(Json{{"kind", kind}, {"args", file_dialog_args(request)}});
  // A null answer leaves the list empty, which means a cancelled dialog. That differs from
  // nullopt, which opens the real one.
  std::vector<std::string> paths;
  if (it->is_string()) paths.push_back(it->get<std::string>());
  if (it->is_array()) paths = it->get<std::vector<std::string>>();
  return paths;
}

void DialogScript::record_alert(const MessageRequest& request) {
  Json alert = message_args(request);
  const ButtonLabels& labels = kMessageButtonLabels[static_cast<size_t>(request.buttons)];
  // The labels are listed with the declining one first; a message without one has a single label.
  Json shown = Json::array();
  if (!labels.decline.empty()) shown.push_back(std::string(labels.decline));
  shown.push_back(std::string(labels.accept));
  alert["labels"] = std::move(shown);
  std::lock_guard<std::mutex> guard(mutex_);
  alerts_.push_back(std::move(alert));
}

Json DialogScript::take_alerts() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Taking and emptying happen under one lock, so an alert recorded meanwhile falls into the next
  // take and is not lost.
  return std::exchange(alerts_, Json::array());
}

void ScriptedDialogs::show_message(const MessageRequest& request, std::function<void(bool)> done) {
  // A scripted answer reaches `done` before this method returns, whereas a real dialog answers
  // later.
  if (auto answer = script_.answer(request)) return done(*answer);
  native_->show_message(request, std::move(done));
}

void ScriptedDialogs::choose_files(const FileDialogRequest& request,
                                   std::function<void(std::vector<std::string>)> done) {
  if (auto paths = script_.answer(request)) return done(std::move(*paths));
  native_->choose_files(request, std::move(done));
}

}  // namespace bukira::shell
