#pragma once
// The page's first frame as the window serves it. The page keeps its theme
// and its signed-in user in its browser storage, which the window keeps too
// (shell/page_storage.h); from it the window writes the theme and the first
// screen into the page document it serves, exactly as the page's own
// start-up scripts will choose them. So the window and the web view start in
// the right colour, a dark theme never begins with a light frame, and the
// first frame is already the right screen without any script run before it.
// Window-free.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/page_storage.h"

namespace bukira::shell {

enum class WindowTheme { light, dark };

// "light" or "dark"; nullopt for anything else.
std::optional<WindowTheme> parse_window_theme(std::string_view text);
std::string_view window_theme_name(WindowTheme theme);

// The page's background in that theme, "#rrggbb".
std::string_view window_background(WindowTheme theme);

// The page document's two first screens: the sign-in card when no user is
// signed in, the start-up screen while a signed-in user's books open.
enum class FirstScreen { sign_in, start_up };

struct FirstFrame {
  WindowTheme theme = WindowTheme::light;
  FirstScreen screen = FirstScreen::sign_in;
  bool operator==(const FirstFrame&) const = default;
};

// The first frame the page's storage makes: the dark theme when
// "bukira-theme" holds "dark", the light one otherwise; the start-up screen
// when "bukira-user" holds a JSON object, the sign-in card otherwise (no
// user, or one the page cannot read and asks to sign in again).
FirstFrame first_frame_of(const StorageValues& values);

// Before the window keeps the page's storage (the first start of this
// version): the theme and first screen earlier versions kept in files of
// their own in the data folder; light and the sign-in card without them.
FirstFrame first_frame_kept_before(const std::filesystem::path& data_dir);

// The page document with the first frame written into its root element,
// after the element's own attributes: the theme (data-theme and the theme's
// background, as the page sets them) and, for the sign-in card,
// data-first-screen="signin". A document without an <html> start tag comes
// back as it is.
std::string with_first_frame(std::string_view document, FirstFrame frame);

}  // namespace bukira::shell
