#pragma once
// The files the user chose in the window's own dialogs during this run. The
// page names files by path, but only the user chooses them: a path is
// readable after an open dialog returned it and writable after a save dialog
// did, and the command bridge admits no other path. Window-free.

#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "command/dispatch.h"

namespace bukira::shell {

class ChosenFiles {
 public:
  // Keeps a path a dialog returned, for the use of that dialog.
  void remember(const std::string& path, command::FileUse use);

  // True when a dialog of that use returned this very file. Both sides are
  // compared resolved (links and ".." followed), so a path altered after the
  // dialog, or a chosen name that now leads to another file, is refused.
  bool admits(const std::string& path, command::FileUse use) const;

 private:
  mutable std::mutex mutex_;
  std::set<std::pair<command::FileUse, std::string>> chosen_;
};

// The bridge's answer to a path no dialog returned for that use.
inline constexpr std::string_view kFileAccessRefused = "Akses berkas ditolak: pilih berkas melalui dialog.";

}  // namespace bukira::shell
