#pragma once
// The window's own record of the page's first frame. The page keeps its
// theme and its signed-in user in browser storage, which the shell cannot
// read before the page runs; the shell keeps the last theme and first screen
// the page reported in small files beside the database, and writes them into
// the page document it serves. So the window and the web view start in the
// right colour, a dark theme never begins with a light frame, and the first
// frame is already the right screen without any script run before it.
// Window-free.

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

// The page document's two first screens: the sign-in card when no user is
// signed in, the start-up screen while a signed-in user's books open.
enum class FirstScreen { sign_in, start_up };

// "signin" or "startup"; nullopt for anything else.
std::optional<FirstScreen> parse_first_screen(std::string_view text);
std::string_view first_screen_name(FirstScreen screen);

// The file in the data folder that keeps the first screen.
std::filesystem::path first_screen_file(const std::filesystem::path& data_dir);

// The kept first screen; the sign-in card when the file is missing or holds
// anything else (a fresh data folder has no user).
FirstScreen read_first_screen(const std::filesystem::path& file);

// Keeps the first screen as store_window_theme keeps the theme.
bool store_first_screen(const std::filesystem::path& file, FirstScreen screen);

// The page document with the first frame written into its root element,
// after the element's own attributes: the theme (data-theme and the theme's
// background, as the page sets them) and, for the sign-in card,
// data-first-screen="signin". A document without an <html> start tag comes
// back as it is.
std::string with_first_frame(std::string_view document, WindowTheme theme, FirstScreen screen);

}  // namespace bukira::shell
