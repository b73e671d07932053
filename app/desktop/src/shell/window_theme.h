#pragma once
// The window's own record of the page's theme. The page keeps its theme in
// browser storage, which the shell cannot read before the page runs; the
// shell keeps the last theme the page reported in a small file beside the
// database, so the window and the web view start in the right colour and a
// dark theme never begins with a light frame. Window-free.

#include <filesystem>
#include <optional>
#include <string_view>

namespace bukira::shell {

enum class WindowTheme { light, dark };

// "light" or "dark"; nullopt for anything else.
std::optional<WindowTheme> parse_window_theme(std::string_view text);
std::string_view window_theme_name(WindowTheme theme);

// The page's background in that theme, "#rrggbb".
std::string_view window_background(WindowTheme theme);

// The file in the data folder that keeps the theme.
std::filesystem::path window_theme_file(const std::filesystem::path& data_dir);

// The kept theme; light when the file is missing or holds anything else.
WindowTheme read_window_theme(const std::filesystem::path& file);

// Keeps the theme, replacing the file in one rename; false when it could not
// be written (the next start then shows the theme kept before).
bool store_window_theme(const std::filesystem::path& file, WindowTheme theme);

}  // namespace bukira::shell
