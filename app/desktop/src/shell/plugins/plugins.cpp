#include "shell/plugins/plugins.h"

#include <exception>
#include <memory>

#include "shell/config.h"
#include "shell/plugins/dialog_script.h"
#include "shell/plugins/gtk_services.h"
#include "shell/plugins/router.h"

namespace bukira::shell {

namespace {

// Built at the first plug-in call, after the run routine has installed the
// settings of this run; read-only afterwards.
const PluginRouter& router() {
  static const PluginRouter instance([] {
    const EffectiveConfig& config = effective_config();
    return PluginSettings{config.cloud_url, updater_settings(config.update_endpoint, config.update_pubkey)};
  }());
  return instance;
}

// The native side of one call: GTK, with the harness's answers in front of
// the dialogs when it gave any.
std::shared_ptr<NativeServices> native_services(PluginHost& host) {
  std::shared_ptr<NativeServices> native = std::make_shared<GtkServices>(host);
  if (DialogScript* script = host.dialog_script())
    native = std::make_shared<ScriptedDialogs>(std::move(native), *script);
  return native;
}

}  // namespace

void handle_plugin_call(PluginHost& host, const CallerInfo& caller, const std::string& name, const command::Json& args,
                        const command::Reply& reply) {
  try {
    router().handle(native_services(host), caller, name, args, reply);
  } catch (const std::exception& e) {
    reply.reject(e.what());
  } catch (...) {
    reply.reject("unknown failure");
  }
}

void choose_save_path(PluginHost& host, const FileDialogRequest& request,
                      std::function<void(std::optional<std::string>)> done) {
  FileDialogRequest save = request;
  save.action = FileAction::save;
  choose_files_for_use(native_services(host), save, [done = std::move(done)](std::vector<std::string> paths) {
    done(paths.empty() ? std::nullopt : std::optional<std::string>(std::move(paths.front())));
  });
}

}  // namespace bukira::shell
