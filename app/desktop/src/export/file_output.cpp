#include "export/file_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

#include "core/uuid.h"

namespace bukira::exports {

std::string os_error_text(int error_number) {
  return std::system_category().message(error_number) + " (os error " + std::to_string(error_number) + ")";
}

Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes) {
  if (path.empty() || !path.has_filename()) return Error{os_error_text(ENOENT)};
  std::filesystem::path temp = path;
  temp.replace_filename("." + path.filename().string() + "." + new_uuid().substr(0, 8) + ".tmp");

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
  if (::close(fd) != 0) return fail_and_clean(errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail_and_clean(errno);
  return {};
}

}  // namespace bukira::exports
