#include "core/file_paths.h"

#include <iterator>
#include <system_error>

namespace bukira {

std::filesystem::path resolved_path(const std::filesystem::path& path) {
  std::error_code error;
  // Made absolute first: of a relative path none of whose parts exists the
  // library would keep the relative form.
  auto absolute = std::filesystem::absolute(path, error);
  if (error) absolute = path;
  auto resolved = std::filesystem::weakly_canonical(absolute, error);
  if (!error) return resolved;
  // A folder on the way that cannot be read: the path as written, normalised.
  return absolute.lexically_normal();
}

bool lies_within(const std::filesystem::path& target, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  const auto inner = resolved_path(target);
  const auto outer = resolved_path(folder);
  // "/a/b/" and "/a/b" name the same folder.
  auto outer_end = outer.end();
  if (outer_end != outer.begin() && std::prev(outer_end)->empty()) --outer_end;
  auto at = inner.begin();
  for (auto part = outer.begin(); part != outer_end; ++part, ++at) {
    if (at == inner.end() || *at != *part) return false;
  }
  return true;
}

}  // namespace bukira
