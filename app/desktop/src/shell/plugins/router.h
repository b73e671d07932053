#pragma once
// Routes the page's plug-in calls: the permission table first, then the
// operation, answered exactly once (possibly later, from a worker thread).
// Window-free: the native pieces (dialogs, the desktop's URI handler, the
// secret store, the window's state) come through NativeServices.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/call.h"
#include "core/result.h"
#include "reply/json.h"
#include "shell/plugins/acl.h"
#include "shell/plugins/chosen_files.h"
#include "shell/plugins/plugin_args.h"
#include "shell/plugins/updater.h"

namespace bukira::shell {

class NativeServices {
 public:
  virtual ~NativeServices() = default;

  // Each of these answers `done` exactly once on the main thread, without a
  // nested main loop.
  virtual void show_message(const MessageRequest& request, std::function<void(bool accepted)> done) = 0;
  // The chosen paths; empty when the user cancelled.
  virtual void choose_files(const FileDialogRequest& request,
                            std::function<void(std::vector<std::string> paths)> done) = 0;
  // Where the paths the file dialogs returned are kept for the run.
  virtual ChosenFiles& chosen_files() = 0;
  virtual void open_uri(const std::string& uri, std::function<void(Result<void>)> done) = 0;
  virtual void lookup_secret(const std::string& key, std::function<void(Result<std::optional<std::string>>)> done) = 0;
  virtual void store_secret(const std::string& key, const std::string& value,
                            std::function<void(Result<void>)> done) = 0;
  virtual void clear_secret(const std::string& key, std::function<void(Result<void>)> done) = 0;

  // Answers a read-only window query ("plugin:window|title", ...) or performs
  // the internal maximise switch; nullopt when this platform does not answer it.
  virtual std::optional<command::Json> window_operation(std::string_view operation) = 0;

  virtual void run_in_background(std::function<void()> task) = 0;
  virtual void quit_application(int exit_code) = 0;
};

struct PluginSettings {
  std::string cloud_url;  // empty: no cloud service, so no HTTP request is in scope
  UpdaterSettings updater;
};

class PluginRouter {
 public:
  explicit PluginRouter(PluginSettings settings);

  const PermissionTable& permissions() const { return permissions_; }

  // `native` is kept until the call has been answered (by worker tasks too).
  void handle(const std::shared_ptr<NativeServices>& native, const CallerInfo& caller, const std::string& name,
              const command::Json& args, const command::Reply& reply) const;

 private:
  PluginSettings settings_;
  PermissionTable permissions_;
};

// Opens a file dialog and keeps what it returned in `native`'s chosen files:
// readable after an open dialog, writable after a save dialog. Every file
// dialog of the window goes through here, the page's and the downloads'.
void choose_files_for_use(const std::shared_ptr<NativeServices>& native, const FileDialogRequest& request,
                          std::function<void(std::vector<std::string> paths)> done);

// True for every name that begins with "plugin:": such a call goes to the
// permission table, never to the command dispatcher.
bool is_plugin_operation(std::string_view name);

// "Operasi {} tidak didukung di platform ini".
std::string unsupported_operation(std::string_view operation);

// The secret store's answer when no Secret Service can be reached; a service
// that is there and fails answers "Secret Service gagal: {}".
inline constexpr std::string_view kSecretServiceUnavailable = "Secret Service tidak tersedia";

}  // namespace bukira::shell
