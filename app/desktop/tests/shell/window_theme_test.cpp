/*
 * Checks the choice of the window's first frame, a theme plus a first screen, and how it is
 * written into the page. The frame comes from the page's storage values or from two small files in
 * a directory, and falls back to the light theme and the sign-in screen when a value is absent or
 * not recognised. with_first_frame then puts the frame into the document's root element as
 * attributes, using the same background colours the last test pins.
 */
#include "shell/window_theme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace bukira::shell {
namespace {

namespace fs = std::filesystem;

// The first frame must be the one the page's own start-up scripts choose
// from the same storage (public/theme.js, public/first-screen.js), or the
// page redraws it.
TEST(WindowFirstFrame, IsWhatThePageMakesOfItsStorage) {
  // The theme must be exactly "dark" to count; "Dark" and an empty text give light. The user must
  // parse as a JSON object: "{}" is enough for the start-up screen, while broken JSON, an array,
  // null or a bare string give sign-in. The last row shows that a user list and a token do not
  // stand in for bukira-user.
  const struct {
    StorageValues values;
    FirstFrame frame;
  } cases[] = {
      {{}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-theme", "dark"}}, {WindowTheme::dark, FirstScreen::sign_in}},
      {{{"bukira-theme", "light"}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-theme", "Dark"}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-theme", ""}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-user", R"({"name":"Sari","email":"sari@toko.id"})"}}, {WindowTheme::light, FirstScreen::start_up}},
      {{{"bukira-user", "{}"}, {"bukira-theme", "dark"}}, {WindowTheme::dark, FirstScreen::start_up}},
      {{{"bukira-user", ""}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-user", R"({"name":)"}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-user", "[]"}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-user", "null"}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-user", R"("Sari")"}}, {WindowTheme::light, FirstScreen::sign_in}},
      {{{"bukira-users", R"([{"name":"Sari"}])"}, {"bukira-token", "tok"}}, {WindowTheme::light, FirstScreen::sign_in}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(first_frame_of(c.values), c.frame) << page_storage_text(c.values);
  }
}

// Gives each test an empty directory of its own, named after the running test so that tests of
// this fixture do not share files.
class FirstFrameKeptBefore : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("bukira-theme-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Removed before it is created as well as in TearDown, because a run that was cut short may
    // have left its files behind.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Binary mode keeps "\n" and "\r\n" as given on every platform. The temporary stream closes at
  // the end of the statement, so the text is on file before the next read, and a second write
  // replaces the first.
  void write(const char* name, const std::string& text) { std::ofstream(dir_ / name, std::ios::binary) << text; }

  fs::path dir_;
};

TEST_F(FirstFrameKeptBefore, ReadsTheFilesOfEarlierVersionsAndOnlyTheirOwnWords) {
  EXPECT_EQ(first_frame_kept_before(dir_), (FirstFrame{WindowTheme::light, FirstScreen::sign_in})) << "nothing kept";
  // A line end after the word is ignored, but the rest must be the whole word in lower case: "dark
  // mode" and "Startup" count as nothing kept. The two files are judged apart, so "light" with
  // "startup" still gives the start-up screen.
  const struct {
    std::string theme;
    std::string screen;
    FirstFrame frame;
  } cases[] = {
      {"dark\n", "startup\n", {WindowTheme::dark, FirstScreen::start_up}},
      {"dark\r\n", "signin", {WindowTheme::dark, FirstScreen::sign_in}},
      {"light\n", "startup", {WindowTheme::light, FirstScreen::start_up}},
      {"Dark", "Startup", {WindowTheme::light, FirstScreen::sign_in}},
      {"dark mode", "startup please", {WindowTheme::light, FirstScreen::sign_in}},
      {std::string(64, 'd'), "", {WindowTheme::light, FirstScreen::sign_in}},
  };
  for (const auto& c : cases) {
    write("window-theme", c.theme);
    write("window-first-screen", c.screen);
    EXPECT_EQ(first_frame_kept_before(dir_), c.frame) << '"' << c.theme << "\" \"" << c.screen << '"';
  }
}

TEST(WindowFirstFrame, WritesTheThemeAndTheFirstScreenIntoTheRootElement) {
  const std::string document =
      "<!doctype html>\n<html lang=\"id\">\n  <head></head><body><p>&lt;html&gt;</p></body>\n</html>\n";
  // Sign-in adds data-first-screen, whereas start-up is marked by the attribute's absence. The
  // attributes the tag already has, here lang, stay in front.
  const struct {
    FirstFrame frame;
    std::string root;
  } cases[] = {
      {{WindowTheme::light, FirstScreen::sign_in},
       R"(<html lang="id" data-theme="light" style="background: #f9fafb" data-first-screen="signin">)"},
      {{WindowTheme::dark, FirstScreen::sign_in},
       R"(<html lang="id" data-theme="dark" style="background: #111827" data-first-screen="signin">)"},
      {{WindowTheme::dark, FirstScreen::start_up}, R"(<html lang="id" data-theme="dark" style="background: #111827">)"},
  };
  for (const auto& c : cases) {
    std::string expected = document;
    // Only the first tag is swapped in the expected text, so the comparison also proves that the
    // escaped &lt;html&gt; in the body and all other bytes are untouched.
    expected.replace(expected.find("<html lang=\"id\">"), std::string("<html lang=\"id\">").size(), c.root);
    EXPECT_EQ(with_first_frame(document, c.frame), expected) << c.root;
  }
  // Only a real <html> start tag is written into; a document without one
  // comes back as it was.
  EXPECT_EQ(with_first_frame("<htmlx><html>", {WindowTheme::light, FirstScreen::start_up}),
            R"(<htmlx><html data-theme="light" style="background: #f9fafb">)");
  EXPECT_EQ(with_first_frame("<p>no root</p>", {WindowTheme::dark, FirstScreen::sign_in}), "<p>no root</p>");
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
