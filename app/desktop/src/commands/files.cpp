/*
 * Reads a regular file whole into memory and returns it as raw bytes or as text checked to be
 * UTF-8. Both entry points go through read_whole_file, which checks and reads one open descriptor,
 * and every failure carries the same prefix.
 */
#include "commands/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/utf8.h"

namespace bukira::commands {

namespace {

Error read_failure(const std::string& description) { return Error{"Gagal baca file: " + description}; }

Error os_failure(int code) {
  // On Linux, code 2 gives "No such file or directory (os error 2)" after the prefix.
  return read_failure(std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")");
}

// Owns the descriptor, so every early return closes it; a copy would close the same number twice.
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

Result<std::string> read_whole_file(const std::string& path) {
  // Opened without blocking, so that a named pipe cannot hang the call before
  // it is recognised and refused below.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return os_failure(errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return os_failure(errno);
  // Opening a folder read-only succeeds, so it is refused here with the error a read would give.
  if (S_ISDIR(info.st_mode)) return os_failure(EISDIR);
  // Devices, pipes and sockets have no end to read to.
  if (!S_ISREG(info.st_mode)) return read_failure("bukan file biasa");

  std::string contents;
  // Only a hint: the loop reads until end of file, whatever size was reported.
  contents.reserve(static_cast<size_t>(info.st_size));
  char buffer[64 * 1024];
  while (true) {
    const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      // A signal arrived before any byte was read, so trying again loses nothing.
      if (errno == EINTR) continue;
      return os_failure(errno);
    }
    if (n == 0) break;
    contents.append(buffer, static_cast<size_t>(n));
  }
  return contents;
}

}  // namespace

Result<command::Bytes> read_file_bytes(std::string path) {
  BUKIRA_TRY_ASSIGN(auto contents, read_whole_file(path));
  return command::Bytes{std::vector<uint8_t>(contents.begin(), contents.end())};
}

Result<std::string> read_file_text(std::string path) {
  BUKIRA_TRY_ASSIGN(auto contents, read_whole_file(path));
  if (!is_valid_utf8(contents)) return read_failure("stream did not contain valid UTF-8");
  return contents;
}

}  // namespace bukira::commands
