#pragma once
// Where a path the user gave lies, decided on the file the system would reach:
// symbolic links and ".." are resolved before anything is compared.

#include <filesystem>
#include <string_view>

namespace bukira {

// The path with every symbolic link and "." or ".." resolved as far as it
// exists; the part that does not exist yet is kept as written, normalised.
// A relative path is taken from the working folder.
std::filesystem::path resolved_path(const std::filesystem::path& path);

// True when `target` is `folder` itself or lies anywhere below it.
bool lies_within(const std::filesystem::path& target, const std::filesystem::path& folder);

// The refusal of a file written into the folder that holds the books (the
// database with its -wal and -shm files, and the window's own data).
inline constexpr std::string_view kDataFolderRefused =
    "File tidak boleh disimpan di folder data Bukira. Pilih folder lain.";

}  // namespace bukira
