#pragma once
// Whether WebKit composites the page: chosen before GTK starts, by the
// application and by the floor window its start-up is measured against.

#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace bukira::shell {

// Without a GPU render node WebKit's compositing draws through software GL:
// setting up GL before the web process starts, and the first frames after,
// cost most of a second at start and a few hundred MiB. Where acceleration is
// available compositing stays, so long lists still scroll smoothly. A value
// the user set is kept.
inline void choose_compositing() {
  if (std::getenv("WEBKIT_DISABLE_COMPOSITING_MODE")) return;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return;
  }
  g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", FALSE);
}

}  // namespace bukira::shell
