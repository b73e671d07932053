#include "shell/plugins/plugins.h"

#include <exception>
#include <memory>

#include "shell/config.h"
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

}  // namespace

void handle_plugin_call(PluginHost& host, const CallerInfo& caller, const std::string& name, const command::Json& args,
                        const command::Reply& reply) {
  try {
    router().handle(std::make_shared<GtkServices>(host), caller, name, args, reply);
  } catch (const std::exception& e) {
    reply.reject(e.what());
  } catch (...) {
    reply.reject("unknown failure");
  }
}

}  // namespace bukira::shell
