/*
 * Pins the fixed values the shell starts with and the small parsers around them: window and
 * package details, the updater plugin's settings, version parsing and the pixels of the window
 * icon. The two updater tests share process-wide state. They install an effective configuration,
 * build a context from it and put the earlier configuration back before they look at the result.
 */
#include "shell/app_context.h"

#include <gtest/gtest.h>

#include "shell/config.h"

namespace bukira::shell {
namespace {

TEST(AppContext, HoldsTheApplicationsFixedValues) {
  auto context = build_app_context(AssetTable{});
  ASSERT_TRUE(context) << context.error().message;
  const ShellConfig& config = context->config;
  EXPECT_EQ(config.product_name, "Bukira");
  EXPECT_EQ(config.version, "0.2.9");
  EXPECT_EQ(config.identifier, "com.bukira.app");

  ASSERT_EQ(config.windows.size(), 1u);
  const WindowSettings& main = config.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Bukira \xE2\x80\x94 Pembukuan Bisnis");
  // Counted in bytes, not characters: the dash takes three bytes in UTF-8, so 6 + 1 + 3 + 1 + 16 =
  // 27 for a title of 25 characters.
  EXPECT_EQ(main.title.size(), 27u);
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 800);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_TRUE(main.centred);
  EXPECT_TRUE(main.resizable);
  EXPECT_FALSE(main.zoom_keys);
  EXPECT_FALSE(main.private_browsing);

  const PackageDetails& package = context->package;
  EXPECT_EQ(package.name, "Bukira");
  EXPECT_EQ(package.version.major, 0u);
  EXPECT_EQ(package.version.minor, 2u);
  EXPECT_EQ(package.version.patch, 9u);
  EXPECT_TRUE(package.version.pre_release.empty());
  EXPECT_EQ(package.authors, "Lintoska \xC3\x97 Quenalo");
  EXPECT_EQ(package.package_name, "bukira");
}

TEST(AppContext, UpdaterIsTheOnlyPluginWithSettings) {
  const EffectiveConfig before = effective_config();
  EffectiveConfig with_feed = before;
  with_feed.update_endpoint = update_endpoint_for("https://cloud.example");
  with_feed.update_pubkey = "UldQUkVTRU5U";
  install_effective_config(with_feed);
  auto context = build_app_context(AssetTable{});
  // Restored ahead of the ASSERT below, which leaves the test on failure and would otherwise hand
  // this feed to the tests that run later in the same process.
  install_effective_config(before);
  ASSERT_TRUE(context);

  const auto& plugins = context->config.plugins;
  ASSERT_EQ(plugins.size(), 1u);
  ASSERT_TRUE(plugins.contains("updater"));
  EXPECT_FALSE(plugins.contains("shell"));
  const auto& updater = plugins["updater"];
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  const std::string feed = updater["endpoints"][0];
  EXPECT_EQ(feed, "https://cloud.example/update/{{target}}/{{current_version}}");
  EXPECT_EQ(updater["pubkey"], "UldQUkVTRU5U");
}

TEST(AppContext, NoFeedWithoutACloudService) {
  const EffectiveConfig before = effective_config();
  EffectiveConfig none = before;
  none.update_endpoint.clear();
  none.update_pubkey.clear();
  install_effective_config(none);
  auto context = build_app_context(AssetTable{});
  install_effective_config(before);
  ASSERT_TRUE(context);
  EXPECT_TRUE(context->config.plugins["updater"]["endpoints"].empty());
  EXPECT_EQ(context->config.plugins["updater"]["pubkey"], "");
}

TEST(PackageVersion, ParsesReleasesAndRefusesEverythingElse) {
  auto full = parse_package_version("1.20.3-beta.1+build.5");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->major, 1u);
  EXPECT_EQ(full->minor, 20u);
  EXPECT_EQ(full->patch, 3u);
  EXPECT_EQ(full->pre_release, "beta.1");
  EXPECT_EQ(full->build, "build.5");
  // Exactly three numbers are needed, each without a leading zero, and a "-" or "+" must be
  // followed by some text.
  for (const char* bad : {"", "1.2", "1.2.3.4", "01.2.3", "a.b.c", "1.2.3-", "1.2.3+", "1..3", "-1.2.3"}) {
    EXPECT_FALSE(parse_package_version(bad)) << bad;
  }
}

TEST(WindowIcon, IsTheProductMarkAt32By32) {
  const WindowIcon icon = embedded_window_icon();
  ASSERT_EQ(icon.width, 32);
  ASSERT_EQ(icon.height, 32);
  // Four bytes for each pixel: 32 * 32 * 4 = 4096.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Rows are stored one after another from the top, so pixel (4, 16) starts at byte (16 * 32 + 4)
  // * 4 = 2064. Index 3 of the result is the alpha value.
  auto pixel = [&](int x, int y) { return icon.rgba.subspan(static_cast<size_t>(y * 32 + x) * 4, 4); };
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}}) {
    EXPECT_LT(pixel(x, y)[3], 16) << "corner " << x << "," << y << " is transparent";
  }
  const auto blue = pixel(4, 16);
  EXPECT_EQ(blue[0], 0x25);
  EXPECT_EQ(blue[1], 0x63);
  EXPECT_EQ(blue[2], 0xEB);
  EXPECT_EQ(blue[3], 255);
  const auto stem = pixel(10, 16);  // the white stroke of the initial
  EXPECT_GT(stem[0], 200);
  EXPECT_GT(stem[1], 200);
  EXPECT_GT(stem[2], 200);
}

}  // namespace
}  // namespace bukira::shell
