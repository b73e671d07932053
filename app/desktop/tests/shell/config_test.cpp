/*
 * Checks where the effective configuration comes from and what the page gets to see of it. A fake
 * environment stands in for the real one and notes each name it is asked for, so a test can tell
 * an ignored variable from one that was never read. The remaining tests cover the installed
 * process-wide configuration, the JSON handed to the page and the update feed derived from a cloud
 * address.
 */
#include "shell/config.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "build_config.h"
#include "reply/json.h"

namespace bukira::shell {
namespace {

struct FakeEnv {
  std::map<std::string, std::string> values;
  std::vector<std::string> reads;

  // The returned function keeps a pointer to this object, so the FakeEnv has to outlive it and
  // stay where it is. A name is noted before the lookup, found or not. A variable set to "" comes
  // back as an empty string and not as nullopt, which is how a test switches the cloud off.
  EnvReader reader() {
    return [this](std::string_view name) -> std::optional<std::string> {
      reads.emplace_back(name);
      if (auto it = values.find(std::string(name)); it != values.end()) return it->second;
      return std::nullopt;
    };
  }
};

TEST(EffectiveConfig, NormalRunNeverReadsTheEnvironment) {
  FakeEnv env{{{"BUKIRA_CLOUD_URL", "http://127.0.0.1:9"}, {"BUKIRA_UPDATE_PUBKEY", "key"}}, {}};
  const auto config = resolve_config(RunMode::normal, env.reader());
  EXPECT_TRUE(env.reads.empty());
  EXPECT_FALSE(config.automation);
  EXPECT_EQ(config.update_pubkey, std::string(config::kUpdatePubkey));
  EXPECT_EQ(config.website_url, std::string(config::kWebsiteUrl));
  EXPECT_EQ(config.update_endpoint, std::string(config::kUpdateEndpoint));
}

TEST(EffectiveConfig, AutomationTakesTheOverrides) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;
    std::string cloud, endpoint, pubkey;
  };
  // The expected defaults are taken from the build's own constants, so the table holds whatever
  // values the build was configured with.
  const std::string build_endpoint(config::kUpdateEndpoint), build_key(config::kUpdatePubkey);
  const std::string build_cloud(config::kCloudUrl);
  const Case cases[] = {
      {"nothing set keeps the build's values", {}, build_cloud, build_endpoint, build_key},
      {"a cloud address brings its own feed",
       {{"BUKIRA_CLOUD_URL", "http://127.0.0.1:4100/"}},
       "http://127.0.0.1:4100",
       "http://127.0.0.1:4100/update/{{target}}/{{current_version}}",
       build_key},
      {"an explicit feed wins over the derived one",
       {{"BUKIRA_CLOUD_URL", "http://127.0.0.1:4100"},
        {"BUKIRA_UPDATE_ENDPOINT", "http://127.0.0.1:5/feed"},
        {"BUKIRA_UPDATE_PUBKEY", "UldTa2V5"}},
       "http://127.0.0.1:4100",
       "http://127.0.0.1:5/feed",
       "UldTa2V5"},
      {"an empty cloud address switches the cloud off", {{"BUKIRA_CLOUD_URL", ""}}, "", "", build_key},
  };
  for (const auto& c : cases) {
    FakeEnv env{c.env, {}};
    const auto config = resolve_config(RunMode::automation, env.reader());
    EXPECT_TRUE(config.automation) << c.name;
    EXPECT_EQ(config.cloud_url, c.cloud) << c.name;
    EXPECT_EQ(config.update_endpoint, c.endpoint) << c.name;
    EXPECT_EQ(config.update_pubkey, c.pubkey) << c.name;
  }
}

TEST(EffectiveConfig, InstalledValuesAreTheOnesInEffect) {
  const EffectiveConfig before = effective_config();
  EffectiveConfig mine = before;
  mine.cloud_url = "http://127.0.0.1:1";
  mine.automation = true;
  install_effective_config(mine);
  EXPECT_EQ(effective_config().cloud_url, "http://127.0.0.1:1");
  EXPECT_TRUE(effective_config().automation);
  // The checks above are EXPECTs, which carry on after a failure, so this line is reached and
  // later tests see the earlier configuration.
  install_effective_config(before);
}

TEST(PageConfig, IsJsonWithTheFourKeysInOrder) {
  EffectiveConfig config;
  config.website_url = "https://bukira.id";
  auto page = command::parse_json(page_config_json(config));
  ASSERT_TRUE(page.is_object());
  std::vector<std::string> keys;
  for (const auto& [key, value] : page.items()) keys.push_back(key);
  // Compared as a list, so a key added, dropped or moved fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"cloudUrl", "version", "websiteUrl", "automation"}));
  // An address that is not set reaches the page as null, not as an empty string.
  EXPECT_TRUE(page["cloudUrl"].is_null());
  EXPECT_EQ(page["version"], "0.2.9");
  EXPECT_EQ(page["websiteUrl"], "https://bukira.id");
  EXPECT_EQ(page["automation"], false);

  // Text is escaped as JSON, so no value can end the script it is placed in.
  config.cloud_url = "https://x\";alert(1);//\u2028";
  config.automation = true;
  page = command::parse_json(page_config_json(config));
  // Parsing the JSON again has to give back the same text, with the quote and the U+2028 line
  // separator intact.
  EXPECT_EQ(page["cloudUrl"], config.cloud_url);
  EXPECT_EQ(page["automation"], true);
}

TEST(PageConfig, UpdateFeedFollowsTheCloudAddress) {
  EXPECT_EQ(update_endpoint_for(""), "");
  EXPECT_EQ(update_endpoint_for("https://api.example.com//"),
            "https://api.example.com/update/{{target}}/{{current_version}}");
}

}  // namespace
}  // namespace bukira::shell
