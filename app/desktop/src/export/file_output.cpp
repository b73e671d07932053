#include "export/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/uuid.h"

namespace bukira::exports {

namespace {

// Makes the rename itself durable. The file is already complete under its
// name; a folder that cannot be synced (a file system without the call)
// leaves only the rename's durability to the system.
void sync_folder(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string os_error_text(int error_number) {
  return std::system_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
  if (path.empty() || !path.has_filename()) return Error{os_error_text(ENOENT)};
  std::filesystem::path temp = path;
  temp.replace_filename("." + path.filename().string() + "." + new_uuid().substr(0, 8) + ".tmp");

  // The rename gives the target the temporary file's mode, which is never
  // wider than asked here: an owner's file is never readable by others, not
  // even for a moment.
  const mode_t mode = access == FileAccess::owner_only ? 0600 : 0666;
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return Error{os_error_text(errno)};
  auto fail_and_clean = [&](int error_number) -> Result<void> {
    ::unlink(temp.c_str());
    return Error{os_error_text(error_number)};
  };

  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      const int error_number = errno;
      ::close(fd);
      return fail_and_clean(error_number);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  // The bytes reach the disk before the name does: after a power cut the
  // target holds the old file or the whole new one, never a torn one.
  if (::fsync(fd) != 0) {
    const int error_number = errno;
    ::close(fd);
    return fail_and_clean(error_number);
  }
  if (::close(fd) != 0) return fail_and_clean(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail_and_clean(errno);
  sync_folder(path);
  return {};
}

}  // namespace bukira::exports
