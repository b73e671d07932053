#include "shell/window_theme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bukira::shell {
namespace {

namespace fs = std::filesystem;

class WindowThemeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bukira-theme-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  fs::path file() const { return window_theme_file(dir_); }

  fs::path dir_;
};

TEST_F(WindowThemeFile, KeepsTheLastThemeAcrossStarts) {
  EXPECT_EQ(read_window_theme(file()), WindowTheme::light) << "nothing kept yet";
  ASSERT_TRUE(store_window_theme(file(), WindowTheme::dark));
  EXPECT_EQ(read_window_theme(file()), WindowTheme::dark);
  ASSERT_TRUE(store_window_theme(file(), WindowTheme::light));
  EXPECT_EQ(read_window_theme(file()), WindowTheme::light);
  EXPECT_FALSE(fs::exists(dir_ / "window-theme.partial"));
}

TEST_F(WindowThemeFile, ReadsOnlyItsOwnWords) {
  const struct {
    std::string text;
    WindowTheme theme;
  } cases[] = {
      {"dark", WindowTheme::dark},         {"dark\r\n", WindowTheme::dark},  {"light\n", WindowTheme::light},
      {"Dark", WindowTheme::light},        {"", WindowTheme::light},         {"dark mode", WindowTheme::light},
      {std::string(64, 'd'), WindowTheme::light}, {"darkdarkdarkdarkdark", WindowTheme::light},
  };
  for (const auto& c : cases) {
    write(c.text);
    EXPECT_EQ(read_window_theme(file()), c.theme) << '"' << c.text << '"';
  }
}

TEST_F(WindowThemeFile, AFailedWriteKeepsTheThemeBefore) {
  ASSERT_TRUE(store_window_theme(file(), WindowTheme::dark));
  // A folder where the half-written file would go: the write fails and the
  // kept theme stays.
  fs::create_directories(dir_ / "window-theme.partial");
  EXPECT_FALSE(store_window_theme(file(), WindowTheme::light));
  EXPECT_EQ(read_window_theme(file()), WindowTheme::dark);
}

TEST_F(WindowThemeFile, KeepsTheFirstScreenBesideTheTheme) {
  const fs::path screen_file = first_screen_file(dir_);
  EXPECT_EQ(read_first_screen(screen_file), FirstScreen::sign_in) << "a fresh folder has nobody signed in";
  ASSERT_TRUE(store_first_screen(screen_file, FirstScreen::start_up));
  ASSERT_TRUE(store_window_theme(file(), WindowTheme::dark));
  EXPECT_EQ(read_first_screen(screen_file), FirstScreen::start_up);
  EXPECT_EQ(read_window_theme(file()), WindowTheme::dark);
  ASSERT_TRUE(store_first_screen(screen_file, FirstScreen::sign_in));
  EXPECT_EQ(read_first_screen(screen_file), FirstScreen::sign_in);

  for (const std::string text : {"startup\n", "signin"}) {
    std::ofstream(screen_file, std::ios::binary) << text;
    EXPECT_EQ(read_first_screen(screen_file), parse_first_screen(text.substr(0, text.find('\n'))));
  }
  for (const std::string text : {"", "Startup", "startup please", "dark"}) {
    std::ofstream(screen_file, std::ios::binary) << text;
    EXPECT_EQ(read_first_screen(screen_file), FirstScreen::sign_in) << '"' << text << '"';
  }
}

TEST(WindowFirstFrame, WritesTheThemeAndTheFirstScreenIntoTheRootElement) {
  const std::string document = "<!doctype html>\n<html lang=\"id\">\n  <head></head><body><p>&lt;html&gt;</p></body>\n</html>\n";
  const struct {
    WindowTheme theme;
    FirstScreen screen;
    std::string root;
  } cases[] = {
      {WindowTheme::light, FirstScreen::sign_in,
       R"(<html lang="id" data-theme="light" style="background: #f9fafb" data-first-screen="signin">)"},
      {WindowTheme::dark, FirstScreen::sign_in,
       R"(<html lang="id" data-theme="dark" style="background: #111827" data-first-screen="signin">)"},
      {WindowTheme::dark, FirstScreen::start_up, R"(<html lang="id" data-theme="dark" style="background: #111827">)"},
  };
  for (const auto& c : cases) {
    std::string expected = document;
    expected.replace(expected.find("<html lang=\"id\">"), std::string("<html lang=\"id\">").size(), c.root);
    EXPECT_EQ(with_first_frame(document, c.theme, c.screen), expected) << c.root;
  }
  // Only a real <html> start tag is written into; a document without one
  // comes back as it was.
  EXPECT_EQ(with_first_frame("<htmlx><html>", WindowTheme::light, FirstScreen::start_up),
            R"(<htmlx><html data-theme="light" style="background: #f9fafb">)");
  EXPECT_EQ(with_first_frame("<p>no root</p>", WindowTheme::dark, FirstScreen::sign_in), "<p>no root</p>");
}

TEST(WindowTheme, NamesAndBackgroundsOfBothThemes) {
  EXPECT_EQ(parse_window_theme("dark"), WindowTheme::dark);
  EXPECT_EQ(parse_window_theme("light"), WindowTheme::light);
  EXPECT_EQ(parse_window_theme("sepia"), std::nullopt);
  EXPECT_EQ(window_theme_name(WindowTheme::dark), "dark");
  EXPECT_EQ(window_background(WindowTheme::dark), "#111827");
  EXPECT_EQ(window_background(WindowTheme::light), "#f9fafb");
  EXPECT_EQ(parse_first_screen("signin"), FirstScreen::sign_in);
  EXPECT_EQ(parse_first_screen("startup"), FirstScreen::start_up);
  EXPECT_EQ(parse_first_screen("login"), std::nullopt);
  EXPECT_EQ(first_screen_name(FirstScreen::start_up), "startup");
}

}  // namespace
}  // namespace bukira::shell
