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

TEST(WindowTheme, NamesAndBackgroundsOfBothThemes) {
  EXPECT_EQ(parse_window_theme("dark"), WindowTheme::dark);
  EXPECT_EQ(parse_window_theme("light"), WindowTheme::light);
  EXPECT_EQ(parse_window_theme("sepia"), std::nullopt);
  EXPECT_EQ(window_theme_name(WindowTheme::dark), "dark");
  EXPECT_EQ(window_background(WindowTheme::dark), "#111827");
  EXPECT_EQ(window_background(WindowTheme::light), "#f9fafb");
}

}  // namespace
}  // namespace bukira::shell
