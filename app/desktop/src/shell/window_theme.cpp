#include "shell/window_theme.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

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

std::filesystem::path window_theme_file(const std::filesystem::path& data_dir) {
  return data_dir / "window-theme";
}

namespace {

// A file holding one short word; anything longer is not ours.
std::string read_word(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  std::string text(16, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Replaces the file in one rename; false when it could not be written.
bool store_word(const std::filesystem::path& file, std::string_view word) {
  std::filesystem::path partial = file;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << word << '\n';
    out.flush();
    if (!out) return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, file, error);
  if (error) {
    std::filesystem::remove(partial, error);
    return false;
  }
  return true;
}

}  // namespace

WindowTheme read_window_theme(const std::filesystem::path& file) {
  return parse_window_theme(read_word(file)).value_or(WindowTheme::light);
}

bool store_window_theme(const std::filesystem::path& file, WindowTheme theme) {
  return store_word(file, window_theme_name(theme));
}

std::optional<FirstScreen> parse_first_screen(std::string_view text) {
  if (text == "signin") return FirstScreen::sign_in;
  if (text == "startup") return FirstScreen::start_up;
  return std::nullopt;
}

std::string_view first_screen_name(FirstScreen screen) {
  return screen == FirstScreen::sign_in ? "signin" : "startup";
}

std::filesystem::path first_screen_file(const std::filesystem::path& data_dir) {
  return data_dir / "window-first-screen";
}

FirstScreen read_first_screen(const std::filesystem::path& file) {
  return parse_first_screen(read_word(file)).value_or(FirstScreen::sign_in);
}

bool store_first_screen(const std::filesystem::path& file, FirstScreen screen) {
  return store_word(file, first_screen_name(screen));
}

std::string with_first_frame(std::string_view document, WindowTheme theme, FirstScreen screen) {
  constexpr std::string_view tag = "<html";
  size_t at = document.find(tag);
  while (at != std::string_view::npos) {
    const size_t after = at + tag.size();
    if (after < document.size() && (document[after] == '>' || document[after] == ' ')) break;
    at = document.find(tag, after);
  }
  const size_t end = at == std::string_view::npos ? at : document.find('>', at);
  if (end == std::string_view::npos) return std::string(document);
  std::string attributes = " data-theme=\"" + std::string(window_theme_name(theme)) + "\" style=\"background: " +
                           std::string(window_background(theme)) + "\"";
  if (screen == FirstScreen::sign_in) attributes += " data-first-screen=\"signin\"";
  std::string written;
  written.reserve(document.size() + attributes.size());
  written.append(document.substr(0, end)).append(attributes).append(document.substr(end));
  return written;
}

}  // namespace bukira::shell
