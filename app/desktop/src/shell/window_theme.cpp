/*
 * Works out the theme and first screen and writes them into the page document's root tag. A frame
 * comes from the page's stored values through first_frame_of, or from two small files in the data
 * folder through first_frame_kept_before; both fall back to light and sign-in when a value is
 * missing or unreadable. with_first_frame then turns the frame into attributes and puts them into
 * a copy of the document.
 */
#include "shell/window_theme.h"

#include <exception>
#include <fstream>
#include <string>

#include "reply/json.h"

namespace bukira::shell {

std::optional<WindowTheme> parse_window_theme(std::string_view text) {
  if (text == "light") return WindowTheme::light;
  if (text == "dark") return WindowTheme::dark;
  return std::nullopt;
}

std::string_view window_theme_name(WindowTheme theme) {
  return theme == WindowTheme::dark ? "dark" : "light";
}

std::string_view window_background(WindowTheme theme) {
  // The page's --color-neutral-50 of each theme.
  return theme == WindowTheme::dark ? "#111827" : "#f9fafb";
}

namespace {

// Whether the page's stored user is one it reads as signed in.
bool holds_user(const StorageValues& values) {
  const auto user = values.find("bukira-user");
  if (user == values.end()) return false;
  try {
    return command::parse_json(user->second).is_object();
  } catch (const std::exception&) {
    return false;
  }
}

// A file holding one short word; anything longer is not ours.
std::string read_word(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  // The longest word compared, "startup", fits well within 16 bytes. A longer file is cut there
  // and matches a known word only if line ends fill the rest.
  std::string text(16, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A short file ends the read early; without this cut the text would keep its NUL bytes and match
  // nothing.
  text.resize(static_cast<size_t>(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

FirstFrame first_frame_of(const StorageValues& values) {
  const auto theme = values.find("bukira-theme");
  return {theme != values.end() && theme->second == "dark" ? WindowTheme::dark : WindowTheme::light,
          holds_user(values) ? FirstScreen::start_up : FirstScreen::sign_in};
}

FirstFrame first_frame_kept_before(const std::filesystem::path& data_dir) {
  return {parse_window_theme(read_word(data_dir / "window-theme")).value_or(WindowTheme::light),
          read_word(data_dir / "window-first-screen") == "startup" ? FirstScreen::start_up : FirstScreen::sign_in};
}

std::string with_first_frame(std::string_view document, FirstFrame frame) {
  constexpr std::string_view tag = "<html";
  size_t at = document.find(tag);
  while (at != std::string_view::npos) {
    const size_t after = at + tag.size();
    // The name must end here, so "<html5>" is passed over and the search goes on behind it.
    if (after < document.size() && (document[after] == '>' || document[after] == ' ')) break;
    at = document.find(tag, after);
  }
  // npos is carried along, so the next check covers a missing tag and an unclosed one alike.
  const size_t end = at == std::string_view::npos ? at : document.find('>', at);
  if (end == std::string_view::npos) return std::string(document);
  std::string attributes = " data-theme=\"" + std::string(window_theme_name(frame.theme)) +
                           "\" style=\"background: " + std::string(window_background(frame.theme)) + "\"";
  if (frame.screen == FirstScreen::sign_in) attributes += " data-first-screen=\"signin\"";
  std::string written;
  written.reserve(document.size() + attributes.size());
  written.append(document.substr(0, end)).append(attributes).append(document.substr(end));
  return written;
}

}  // namespace bukira::shell
