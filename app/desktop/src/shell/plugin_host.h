#pragma once
// The plug-in router's interface. The plug-ins live in shell/plugins; until
// that library is part of the build, every plug-in operation is refused as
// one the permission table does not grant.

#if defined(BUKIRA_HAVE_PLUGINS)
#include "shell/plugins/plugins.h"
#else

#include <functional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>

#include "command/call.h"
#include "command/json.h"

namespace bukira::shell {

struct CallerInfo {
  bool local_origin;
  bool main_frame;
  std::string window_label;
};

class PluginHost {
 public:
  virtual ~PluginHost() = default;
  virtual GtkWindow* parent_window() = 0;
  virtual void run_in_background(std::function<void()> task) = 0;
  virtual void quit_application(int exit_code) = 0;
};

inline bool is_plugin_operation(std::string_view name) { return name.starts_with("plugin:"); }

inline void handle_plugin_call(PluginHost&, const CallerInfo&, const std::string& name, const command::Json&,
                               const command::Reply& reply) {
  reply.reject("Command " + name + " not allowed by ACL");
}

}  // namespace bukira::shell

#endif
