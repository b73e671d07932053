#pragma once
// Writing a finished export file. The bytes go to a temporary file in the
// target folder, flushed to disk, which then replaces the target in one
// rename (the folder flushed after it), so neither a failed export nor a
// power cut leaves a broken or half-written file behind.

#include <filesystem>
#include <string_view>

#include "core/result.h"

namespace bukira::exports {

// Who may read and write the file written: anyone the user's umask lets, or
// the user alone (a file that may hold a secret, whatever it replaces).
enum class FileAccess { shared, owner_only };

// Writes `bytes` as the whole content of `path`, creating it or replacing an
// existing file; no folder is created. A failure is the operating system's
// message followed by " (os error N)", and the target is left as it was.
Result<void> replace_file(const std::filesystem::path& path, std::string_view bytes,
                          FileAccess access = FileAccess::shared);

// "No such file or directory (os error 2)": the message of a system error number.
std::string os_error_text(int error_number);

}  // namespace bukira::exports
