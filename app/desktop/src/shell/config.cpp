/*
 * Builds the settings from compiled-in values and renders the page's share of them as JSON.
 * resolve_config lets the environment replace some of them under automation. What
 * install_effective_config stores is what effective_config returns from then on; the store is a
 * plain static without a lock, so it must be filled before other threads read it.
 */
#include "shell/config.h"

#include "build_config.h"
#include "reply/json.h"

namespace bukira::shell {

namespace {

// Drops every trailing slash, so "host//" gives "host" and "/" gives an empty text, which then
// counts as no address.
std::string without_trailing_slashes(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  return std::string(url);
}

EffectiveConfig build_values() {
  EffectiveConfig config;
  config.cloud_url = without_trailing_slashes(config::kCloudUrl);
  config.update_endpoint = std::string(config::kUpdateEndpoint);
  config.update_pubkey = std::string(config::kUpdatePubkey);
  config.website_url = std::string(config::kWebsiteUrl);
  return config;
}

// Written once by the run routine before any other thread starts; read-only after.
std::optional<EffectiveConfig>& installed() {
  static std::optional<EffectiveConfig> value;
  return value;
}

}  // namespace

std::string update_endpoint_for(std::string_view cloud_url) {
  const std::string base = without_trailing_slashes(cloud_url);
  if (base.empty()) return {};
  // The doubled braces are plain characters here and stay in the result as they are.
  return base + "/update/{{target}}/{{current_version}}";
}

EffectiveConfig resolve_config(RunMode mode, const EnvReader& env) {
  EffectiveConfig config = build_values();
  if (mode != RunMode::automation) return config;
  config.automation = true;
  if (auto cloud = env("BUKIRA_CLOUD_URL")) {
    config.cloud_url = without_trailing_slashes(*cloud);
    // Derived before the endpoint's own variable is looked at, so an explicit endpoint wins. A
    // cloud address of slashes alone empties the endpoint too.
    config.update_endpoint = update_endpoint_for(config.cloud_url);
  }
  if (auto endpoint = env("BUKIRA_UPDATE_ENDPOINT")) config.update_endpoint = *endpoint;
  if (auto pubkey = env("BUKIRA_UPDATE_PUBKEY")) config.update_pubkey = *pubkey;
  return config;
}

const EffectiveConfig& effective_config() {
  if (installed()) return *installed();
  // A reference handed out from here stays valid but does not follow a later installation.
  static const EffectiveConfig defaults = build_values();
  return defaults;
}

void install_effective_config(EffectiveConfig config) {
  installed() = std::move(config);
}

std::string page_config_json(const EffectiveConfig& config) {
  command::Json page = command::Json::object();
  page["cloudUrl"] = config.cloud_url.empty() ? command::Json(nullptr) : command::Json(config.cloud_url);
  page["version"] = std::string(config::kVersion);
  page["websiteUrl"] = config.website_url;
  page["automation"] = config.automation;
  return command::to_json_text(page);
}

}  // namespace bukira::shell
