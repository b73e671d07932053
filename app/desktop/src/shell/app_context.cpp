/*
 * Assembles the application's fixed configuration and package details at start. The context
 * builder fills the settings from literals and the effective configuration, then parses its own
 * version text into numbers and attaches the icon. A malformed version or an icon of the wrong
 * size comes back as an error instead of a context.
 */
#include "shell/app_context.h"

#include <charconv>

#include "shell/config.h"

namespace bukira::shell {

namespace generated {
std::span<const unsigned char> window_icon_rgba();
}

namespace {

constexpr int kIconSide = 32;

// Accepts decimal digits only, and the whole text must be consumed. "0" passes, while "01", an
// empty part, a sign or a value beyond 64 bits is an error.
Result<uint64_t> parse_number(std::string_view text) {
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || (text.size() > 1 && text[0] == '0')) {
    return Error{"invalid version number `" + std::string(text) + "`"};
  }
  return value;
}

WindowSettings main_window() {
  WindowSettings window;
  window.label = "main";
  // Joined straight onto kAppStartUrl when the window loads, with no separator added.
  window.page = "index.html";
  window.title = "Bukira \u2014 Pembukuan Bisnis";
  window.width = 1280;
  window.height = 800;
  window.min_width = 800;
  window.min_height = 600;
  window.centred = true;
  window.resizable = true;
  window.zoom_keys = false;
  window.private_browsing = false;
  return window;
}

}  // namespace

Result<PackageVersion> parse_package_version(std::string_view text) {
  PackageVersion version;
  // The build part is cut off before the dash is looked for, so a dash inside it stays there:
  // "1.2.3+a-b" has build "a-b" and no pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    if (version.build.empty()) return Error{"invalid version `" + std::string(text) + "`"};
    text = text.substr(0, plus);
  }
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (version.pre_release.empty()) return Error{"invalid version `" + std::string(text) + "`"};
    text = text.substr(0, dash);
  }
  uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (size_t i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return Error{"invalid version `" + std::string(text) + "`"};
    BUKIRA_TRY_ASSIGN(auto number, parse_number(text.substr(0, dot)));
    *parts[i] = number;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return version;
}

WindowIcon embedded_window_icon() {
  return WindowIcon{kIconSide, kIconSide, generated::window_icon_rgba()};
}

Result<AppContext> build_app_context(AssetTable assets) {
  const EffectiveConfig& effective = effective_config();
  AppContext context;
  ShellConfig& config = context.config;
  config.product_name = "Bukira";
  config.version = "0.2.9";
  config.identifier = "com.bukira.app";
  // The shell takes the front of this list as its main window, so it must not be empty.
  config.windows.push_back(main_window());
  config.dev_url = "http://localhost:1420/";
  config.frontend_dist = "../dist";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                         "icons/icon.ico"};
  command::Json updater = command::Json::object();
  updater["endpoints"] = command::Json::array();
  // Without an endpoint the array stays empty rather than holding an empty string.
  if (!effective.update_endpoint.empty()) updater["endpoints"].push_back(effective.update_endpoint);
  updater["pubkey"] = effective.update_pubkey;
  config.plugins = command::Json::object();
  config.plugins["updater"] = std::move(updater);

  context.assets = assets;

  BUKIRA_TRY_ASSIGN(auto version, parse_package_version(config.version));
  context.package =
      PackageDetails{config.product_name, std::move(version), "Lintoska \u00d7 Quenalo",
                     "Pembukuan rapi, bisnis lebih pasti \u2014 Akuntansi untuk UMKM Indonesia", "bukira"};

  context.default_window_icon = embedded_window_icon();
  // 32 * 32 * 4 = 4096 bytes. The window hands GTK only the pointer and the dimensions, so a
  // shorter span would be read past its end.
  if (context.default_window_icon.rgba.size() != size_t{kIconSide} * kIconSide * 4) {
    return Error{"the embedded window icon is not 32 x 32 RGBA"};
  }
  return context;
}

}  // namespace bukira::shell
