#pragma once
// Reading a file the user chose for a command: a regular file only, whole,
// and only up to a size that fits what the commands read (spreadsheets, bank
// statements, photos of receipts). A larger file is refused before a byte of
// it is read, so no call holds hundreds of megabytes or answers with them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/result.h"

namespace bukira::commands {

inline constexpr std::uintmax_t kUserFileLimit = 20 * 1024 * 1024;
inline constexpr std::string_view kUserFileTooLarge = "ukuran file melebihi batas 20 MB";
// No file is read from the folder of the books (the live database and its
// -wal and -shm files), however the path reaches it.
inline constexpr std::string_view kBookFolderUnreadable = "folder data Bukira tidak boleh dibaca";

// The system's failures (a missing file, access denied, a folder as EISDIR)
// are told by `describe`; a path into `book_folder` fails with
// kBookFolderUnreadable before anything is opened, a device, pipe or socket
// with "bukan file biasa", a file over `limit` bytes with kUserFileTooLarge.
// The caller puts its own prefix before the text.
Result<std::string> read_user_file(const std::string& path, const std::filesystem::path& book_folder,
                                   std::string (*describe)(int error_number), std::uintmax_t limit = kUserFileLimit);

// The same refusals of a path into `book_folder` and of a regular file over
// `limit` bytes, without opening the file, for a command that hands the path
// on instead of reading it.
Result<void> refuse_unreadable_user_file(const std::string& path, const std::filesystem::path& book_folder,
                                         std::uintmax_t limit = kUserFileLimit);

}  // namespace bukira::commands
