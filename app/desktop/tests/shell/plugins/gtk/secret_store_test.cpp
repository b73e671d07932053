// The secret store over libsecret. SecretStore.* runs on a private session bus
// (dbus-run-session) with a stand-in Secret Service; SecretStoreUnavailable.*
// runs both where no session bus can be reached and on a bus where nobody
// offers the service.

#include <gtest/gtest.h>

#include "fake_secret_service.h"
#include "shell/plugins/gtk_services.h"

namespace bukira::shell {
namespace {

// The secret store needs no window, so the parent is null. Tasks run inline and a request to quit
// is ignored.
class NoWindowHost final : public PluginHost {
 public:
  GtkWindow* parent_window() override { return nullptr; }
  void run_in_background(std::function<void()> task) override { task(); }
  void quit_application(int) override {}
  ChosenFiles& chosen_files() override { return chosen; }

  ChosenFiles chosen;
};

// Turns a callback operation into a blocking one: start receives the callback, and the main loop
// turns until the callback has stored its result. Callers must name T, because it cannot be
// deduced from a lambda.
template <class T>
Result<T> wait_for(std::function<void(std::function<void(Result<T>)>)> start) {
  std::optional<Result<T>> outcome;
  start([&](Result<T> result) { outcome.emplace(std::move(result)); });
  const gint64 deadline = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!outcome && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE);
  // Running out of time becomes an ordinary error, whose text differs from the messages the tests
  // expect.
  if (!outcome) return Error{"no answer"};
  return std::move(*outcome);
}

class SecretStore : public ::testing::Test {
 protected:
  // There are three outcomes: an error, success with a value, and success with nullopt for a key
  // that is not stored.
  Result<std::optional<std::string>> get(const std::string& key) {
    return wait_for<std::optional<std::string>>([&](auto done) { services_.lookup_secret(key, done); });
  }
  Result<void> set(const std::string& key, const std::string& value) {
    return wait_for<void>([&](auto done) { services_.store_secret(key, value, done); });
  }
  Result<void> remove(const std::string& key) {
    return wait_for<void>([&](auto done) { services_.clear_secret(key, done); });
  }

  // The order of the members matters: the fake service and the host exist before services_ is
  // built on them, and are destroyed after it.
  testing::FakeSecretService service_;
  NoWindowHost host_;
  GtkServices services_{host_};
};

TEST_F(SecretStore, KeepsOneValuePerKeyUnderTheApplicationsSchema) {
  auto missing = get("bukira-token");
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_EQ(*missing, std::nullopt);

  ASSERT_TRUE(set("bukira-token", "tok-1"));
  // The second value for the same key must replace the first, so three calls leave two items.
  ASSERT_TRUE(set("bukira-token", "tok-2"));
  ASSERT_TRUE(set("other", "x"));
  EXPECT_EQ(*get("bukira-token"), "tok-2");
  ASSERT_EQ(service_.items.size(), 2u) << "setting a key again replaces its value";
  for (const auto& [path, item] : service_.items) {
    EXPECT_EQ(item.attributes.at("xdg:schema"), "com.bukira.app");
    EXPECT_TRUE(item.attributes.contains("key"));
  }

  ASSERT_TRUE(remove("bukira-token"));
  EXPECT_EQ(*get("bukira-token"), std::nullopt);
  EXPECT_EQ(*get("other"), "x");
  EXPECT_TRUE(remove("never-set")) << "deleting what is not there is no failure";
}

// The message carries the service's own reason after "Secret Service gagal: ", which separates a
// refusal from the "tidak tersedia" wording of an absent service.
TEST_F(SecretStore, AServiceThatRefusesIsAFailureOfItsOwnNotAMissingService) {
  service_.refuse_writes = true;
  auto refused = set("bukira-token", "tok");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Secret Service gagal: the keyring is locked");
  // A refused write must leave nothing behind.
  EXPECT_TRUE(service_.items.empty());
}

// No fake service is created here. Reading, storing and clearing must each end with the same
// error; in particular, a lookup must not pass off the missing service as a missing key.
TEST(SecretStoreUnavailable, EveryOperationSaysSoInTheSameWords) {
  NoWindowHost host;
  GtkServices services(host);
  auto got = wait_for<std::optional<std::string>>([&](auto done) { services.lookup_secret("bukira-token", done); });
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message, "Secret Service tidak tersedia");
  auto stored = wait_for<void>([&](auto done) { services.store_secret("bukira-token", "t", done); });
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().message, "Secret Service tidak tersedia");
  auto cleared = wait_for<void>([&](auto done) { services.clear_secret("bukira-token", done); });
  ASSERT_FALSE(cleared);
  EXPECT_EQ(cleared.error().message, "Secret Service tidak tersedia");
}

}  // namespace
}  // namespace bukira::shell
