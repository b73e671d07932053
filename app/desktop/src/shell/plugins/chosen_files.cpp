/*
 * Keeps the resolved paths that dialogs returned, each with its use, and looks a path up among
 * them; both methods resolve the path before they take the lock, and ignore or refuse an empty
 * one.
 */
#include "shell/plugins/chosen_files.h"

#include "core/file_paths.h"

namespace bukira::shell {

void ChosenFiles::remember(const std::string& path, command::FileUse use) {
  if (path.empty()) return;
  std::string resolved = resolved_path(path).string();
  std::lock_guard<std::mutex> guard(mutex_);
  chosen_.emplace(use, std::move(resolved));
}

bool ChosenFiles::admits(const std::string& path, command::FileUse use) const {
  if (path.empty()) return false;
  const std::string resolved = resolved_path(path).string();
  std::lock_guard<std::mutex> guard(mutex_);
  return chosen_.contains({use, resolved});
}

}  // namespace bukira::shell
