#pragma once
// The window's dialogs answered by the end-to-end harness instead of a
// person, under --automation only. Native GTK dialogs cannot be clicked
// through WebDriver; the harness gives the answers beforehand and the shell
// takes them where it would open the dialog, so everything after the answer
// (the chosen path remembered, the command bridge's admission) runs as it
// does for a person. Window-free.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "command/json.h"
#include "core/result.h"
#include "shell/plugins/router.h"

namespace bukira::shell {

class DialogScript {
 public:
  // `answers` is an object with any of "message" (true for Yes), "open" (a
  // path, a list of paths, or null for a cancelled dialog) and "save" (a
  // path or null). Replaces the earlier answers and clears the record; a
  // kind left out opens the real dialog.
  Result<void> set_answers(const command::Json& answers);

  // Every dialog answered since the answers were set, in order, as
  // {kind, args} with the dialog's arguments in the page's own keys.
  command::Json calls() const;

  // The scripted answer for a dialog, recorded; nothing when the harness gave none.
  std::optional<bool> answer(const MessageRequest& request);
  std::optional<std::vector<std::string>> answer(const FileDialogRequest& request);

  // An alert of the page, which the window closes at once (its one answer)
  // instead of showing it, kept for the harness apart from the calls above.
  void record_alert(const MessageRequest& request);
  // The alerts recorded since the last take, oldest first, each as the
  // dialog's arguments with the labels of its buttons ("labels").
  command::Json take_alerts();

 private:
  mutable std::mutex mutex_;
  command::Json answers_ = command::Json::object();
  command::Json calls_ = command::Json::array();
  command::Json alerts_ = command::Json::array();
};

// Native services whose dialogs the script answers where it has an answer;
// everything else goes to `native`.
class ScriptedDialogs final : public NativeServices {
 public:
  ScriptedDialogs(std::shared_ptr<NativeServices> native, DialogScript& script)
      : native_(std::move(native)), script_(script) {}

  void show_message(const MessageRequest& request, std::function<void(bool accepted)> done) override;
  void choose_files(const FileDialogRequest& request,
                    std::function<void(std::vector<std::string> paths)> done) override;
  ChosenFiles& chosen_files() override { return native_->chosen_files(); }
  void open_uri(const std::string& uri, std::function<void(Result<void>)> done) override {
    native_->open_uri(uri, std::move(done));
  }
  void lookup_secret(const std::string& key, std::function<void(Result<std::optional<std::string>>)> done) override {
    native_->lookup_secret(key, std::move(done));
  }
  void store_secret(const std::string& key, const std::string& value, std::function<void(Result<void>)> done) override {
    native_->store_secret(key, value, std::move(done));
  }
  void clear_secret(const std::string& key, std::function<void(Result<void>)> done) override {
    native_->clear_secret(key, std::move(done));
  }
  std::optional<command::Json> window_operation(std::string_view operation) override {
    return native_->window_operation(operation);
  }
  void run_in_background(std::function<void()> task) override { native_->run_in_background(std::move(task)); }
  void quit_application(int exit_code) override { native_->quit_application(exit_code); }

 private:
  std::shared_ptr<NativeServices> native_;
  DialogScript& script_;
};

}  // namespace bukira::shell
