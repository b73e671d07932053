#pragma once
// Reading a file the user picked, for the page, which cannot read files
// itself. The database is never touched and its lock never taken: the state
// only names the folder of the book, which is never read.

#include <string>

#include "command/record.h"
#include "core/result.h"
#include "db/db_state.h"

namespace bukira::commands {

// The whole file as bytes. "Gagal baca file: {}" with the system's message
// and error number, "bukan file biasa" for a device or pipe, or the
// refusals of user_files.h (the size limit, the folder of the book).
Result<command::Bytes> read_file_bytes(const db::DbState& state, std::string path);
// The whole file as text, unchanged (a byte order mark included); contents
// that are not UTF-8 are refused.
Result<std::string> read_file_text(const db::DbState& state, std::string path);

}  // namespace bukira::commands
