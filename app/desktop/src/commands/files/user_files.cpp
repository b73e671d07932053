#include "commands/files/user_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/file_paths.h"

namespace bukira::commands {

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Error too_large() {
  return Error{std::string(kUserFileTooLarge)};
}

Error book_folder_unreadable() {
  return Error{std::string(kBookFolderUnreadable)};
}

}  // namespace

Result<std::string> read_user_file(const std::string& path, const std::filesystem::path& book_folder,
                                   std::string (*describe)(int error_number), std::uintmax_t limit) {
  if (lies_within(path, book_folder)) return book_folder_unreadable();
  // Opened without blocking, so that a named pipe cannot hang the call before
  // it is recognised and refused below; the checks and the read then concern
  // the same open file.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return Error{describe(errno)};
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return Error{describe(errno)};
  if (S_ISDIR(info.st_mode)) return Error{describe(EISDIR)};
  // Devices, pipes and sockets have no end to read to.
  if (!S_ISREG(info.st_mode)) return Error{"bukan file biasa"};
  if (static_cast<std::uintmax_t>(info.st_size) > limit) return too_large();

  std::string contents;
  contents.reserve(static_cast<size_t>(info.st_size));
  char buffer[64 * 1024];
  while (true) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{describe(errno)};
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<size_t>(n));
    // A file that grows while it is read is held to the same limit.
    if (contents.size() > limit) return too_large();
  }
  return contents;
}

Result<void> refuse_unreadable_user_file(const std::string& path, const std::filesystem::path& book_folder,
                                         std::uintmax_t limit) {
  if (lies_within(path, book_folder)) return book_folder_unreadable();
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > limit)
    return too_large();
  return {};
}

}  // namespace bukira::commands
