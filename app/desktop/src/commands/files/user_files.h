#pragma once
// Reading a file the user chose for a command: a regular file only, whole,
// and only up to a size that fits what the commands read (spreadsheets, bank
// statements, photos of receipts). A larger file is refused before a byte of
// it is read, so no call holds hundreds of megabytes or answers with them.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace bukira::commands {

inline constexpr std::uintmax_t kUserFileLimit = 20 * 1024 * 1024;
inline constexpr std::string_view kUserFileTooLarge = "ukuran file melebihi batas 20 MB";

// The system's failures (a missing file, access denied, a folder as EISDIR)
// are told by `describe`; a device, pipe or socket fails with "bukan file
// biasa", a file over `limit` bytes with kUserFileTooLarge. The caller puts
// its own prefix before the text.
Result<std::string> read_user_file(const std::string& path, std::string (*describe)(int error_number),
                                   std::uintmax_t limit = kUserFileLimit);

// Refuses (with kUserFileTooLarge) a regular file over `limit` bytes without
// opening it, for a command that hands the path on instead of reading it.
Result<void> refuse_oversized_user_file(const std::string& path, std::uintmax_t limit = kUserFileLimit);

}  // namespace bukira::commands
