/*
 * Returns a file the user picked as bytes or as UTF-8 text, leaving the folder check, the size
 * limit and the reading to read_user_file and adding the message prefix here.
 */
#include "commands/files/read_file.h"

#include <cstring>

#include "commands/files/user_files.h"
#include "core/utf8.h"

namespace bukira::commands {

namespace {

Error read_failure(const std::string& description) { return Error{"Gagal baca file: " + description}; }

// Carries no prefix, since read_whole_file puts one before every error of read_user_file; adding
// it here would show it twice.
std::string system_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

Result<std::string> read_whole_file(const db::DbState& state, const std::string& path) {
  // No limit is passed, so the default kUserFileLimit holds.
  auto contents = read_user_file(path, state.book_folder(), &system_text);
  if (!contents) return read_failure(contents.error().message);
  return contents;
}

}  // namespace

Result<command::Bytes> read_file_bytes(const db::DbState& state, std::string path) {
  BUKIRA_TRY_ASSIGN(auto contents, read_whole_file(state, path));
  return command::Bytes{std::vector<uint8_t>(contents.begin(), contents.end())};
}

Result<std::string> read_file_text(const db::DbState& state, std::string path) {
  BUKIRA_TRY_ASSIGN(auto contents, read_whole_file(state, path));
  if (!is_valid_utf8(contents)) return read_failure("stream did not contain valid UTF-8");
  return contents;
}

}  // namespace bukira::commands
