#pragma once
// The settings a build fixes (generated build_config.h, from CMake cache
// variables) and the values in effect for this run.
//
// Only under --automation (the end-to-end test mode) may the environment
// override the cloud address and the update feed, so that tests can point the
// real executable at a stand-in service. A normal run never reads them.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace bukira::shell {

struct EffectiveConfig {
  std::string cloud_url;        // empty: no cloud service, every cloud feature acts as unreachable
  std::string update_endpoint;  // empty: no update feed
  std::string update_pubkey;    // empty: every update is refused
  std::string website_url;      // the maker's web site
  bool automation = false;
};

enum class RunMode { normal, automation };

// Reads one environment variable; nullopt when it is not set.
using EnvReader = std::function<std::optional<std::string>(std::string_view name)>;

// The build's values; under automation BUKIRA_CLOUD_URL, BUKIRA_UPDATE_ENDPOINT
// and BUKIRA_UPDATE_PUBKEY replace them when set. An overridden cloud address
// without an overridden endpoint derives the endpoint from that address.
EffectiveConfig resolve_config(RunMode mode, const EnvReader& env);

// The values of this run: those installed at start, or the build's values
// when nothing was installed (tests, tools).
const EffectiveConfig& effective_config();

// Installs the values of this run. Called once by the run routine before any
// window, plug-in or thread exists.
void install_effective_config(EffectiveConfig config);

// The update feed derived from a cloud address ("" for no address).
std::string update_endpoint_for(std::string_view cloud_url);

// The JSON text of window.__BUKIRA_CONFIG__:
// {"cloudUrl": text or null, "version", "websiteUrl", "automation"}.
std::string page_config_json(const EffectiveConfig& config);

}  // namespace bukira::shell
