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

WindowTheme read_window_theme(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return WindowTheme::light;
  // The file holds one short word; anything longer is not ours.
  std::string text(16, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return parse_window_theme(text).value_or(WindowTheme::light);
}

bool store_window_theme(const std::filesystem::path& file, WindowTheme theme) {
  std::filesystem::path partial = file;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << window_theme_name(theme) << '\n';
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

}  // namespace bukira::shell
