#pragma once
// Reading a file the user picked, for the page, which cannot read files
// itself. No database and no lock.

#include <string>

#include "command/record.h"
#include "core/result.h"

namespace bukira::commands {

// The whole file as bytes. "Gagal baca file: {}" with the system's message
// and error number, "bukan file biasa" for a device or pipe, or the size
// limit of user_files.h.
Result<command::Bytes> read_file_bytes(std::string path);
// The whole file as text, unchanged (a byte order mark included); contents
// that are not UTF-8 are refused.
Result<std::string> read_file_text(std::string path);

}  // namespace bukira::commands
