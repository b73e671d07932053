#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "core/clock.h"
#include "core/result.h"
#include "db/db_state.h"

namespace bukira::db {

inline constexpr const char* kDatabaseFileName = "project_kestro.db";
// The size, in bytes, the write-ahead log file is cut back to after a write
// that made it larger.
inline constexpr int64_t kLogSizeLimit = 16 * 1024 * 1024;

// Creates the data directory (with its parents), opens or creates the database
// file in it, switches on write-ahead logging with a sync at every commit and
// foreign keys, and brings the schema up to date. Fails with the operating
// system's or the engine's text.
Result<std::unique_ptr<DbState>> init_database(const std::filesystem::path& data_dir,
                                               Clock clock = Clock());

// The text of a database failure as commands return it: the engine's own
// message, or for a full disk and a book that cannot be written the system's
// own sentence (connection.h).
inline std::string error_to_string(Error error) { return std::move(error.message); }

}  // namespace bukira::db
