#pragma once
// The plug-ins that the page may call ("plugin:<plugin>|<operation>"): dialog,
// shell open, HTTP, updater, the core plug-ins' read-only queries, and the
// secret store; every call is checked against the main window's permission
// table first.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "command/call.h"
#include "reply/json.h"
#include "shell/plugins/acl.h"
#include "shell/plugins/chosen_files.h"
#include "shell/plugins/plugin_args.h"

typedef struct _GtkWindow GtkWindow;

namespace bukira::shell {

class DialogScript;

// What the plug-ins need of the shell. It outlives every call it hands over.
class PluginHost {
 public:
  virtual ~PluginHost() = default;
  // The main window, parent of the dialogs (may be null before it exists).
  virtual GtkWindow* parent_window() = 0;
  // Runs a task on a worker thread.
  virtual void run_in_background(std::function<void()> task) = 0;
  // Ends the application with `exit_code` (from any thread).
  virtual void quit_application(int exit_code) = 0;
  // The paths the window's file dialogs returned during this run.
  virtual ChosenFiles& chosen_files() = 0;
  // The harness's answers to the dialogs under --automation; null otherwise.
  virtual DialogScript* dialog_script() { return nullptr; }
};

// True for every name that begins with "plugin:".
bool is_plugin_operation(std::string_view name);

// Checks the call against the permission table ("Command {} not allowed by
// ACL" with the full name), runs the operation and replies exactly once:
// from the main thread or later from a worker thread. Called on the GTK main
// thread; never blocks it on the network or on a dialog.
void handle_plugin_call(PluginHost& host, const CallerInfo& caller, const std::string& name, const command::Json& args,
                        const command::Reply& reply);

// The save dialog for a file the shell writes itself (a download of the
// page), opened and answered exactly as the page's own save dialog; the chosen
// path, or nothing when the user cancelled. Main thread.
void choose_save_path(PluginHost& host, const FileDialogRequest& request,
                      std::function<void(std::optional<std::string> path)> done);

}  // namespace bukira::shell
