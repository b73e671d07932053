#pragma once
// The application context: the fixed configuration of the application, its
// package details, the 32 x 32 window icon and the embedded files. Built once
// at start, before any window exists; read-only afterwards.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/result.h"
#include "reply/json.h"
#include "shell/assets.h"

namespace bukira::shell {

struct WindowSettings {
  std::string label;
  std::string page;  // a path inside the embedded files
  std::string title;
  double width = 0, height = 0;
  double min_width = 0, min_height = 0;
  bool centred = false;
  bool resizable = false;
  bool zoom_keys = false;
  bool private_browsing = false;
};

struct ShellConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<WindowSettings> windows;
  std::string dev_url;        // the front-end's development server
  std::string frontend_dist;  // relative to app/desktop
  std::vector<std::string> bundle_icons;
  command::Json plugins;  // plug-in name -> settings; only "updater"
};

struct PackageVersion {
  uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;
};

struct PackageDetails {
  std::string name;
  PackageVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct WindowIcon {
  int width = 0, height = 0;
  std::span<const unsigned char> rgba;  // rows from the top, 4 bytes a pixel, not copied
};

struct AppContext {
  ShellConfig config;
  PackageDetails package;
  WindowIcon default_window_icon;
  AssetTable assets;
};

// "MAJOR.MINOR.PATCH", optionally followed by "-pre-release" and "+build".
Result<PackageVersion> parse_package_version(std::string_view text);

// Builds the context from the compiled-in values, the effective update
// settings (config.h) and the caller's asset table. Reads no file.
Result<AppContext> build_app_context(AssetTable assets);

// The raw 32 x 32 RGBA product mark linked into the executable.
WindowIcon embedded_window_icon();

}  // namespace bukira::shell
