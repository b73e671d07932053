/*
 * Sends commands through the plug-in router and checks both the answer and what the native side
 * was asked to do, so a refusal is also shown to have had no effect. Router holds the router, a
 * FakeNative and the latest answer; its call() passes a name, arguments and a caller, and collects
 * the reply. FakeNative answers at once, except for the message box, whose callback waits until a
 * test fires it. RouterUpdater adds a local HTTP stub serving a signed update and a temporary file
 * to install over.
 */
#include "shell/plugins/router.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "minisign_signer.h"
#include "shell/http_stub.h"

namespace bukira::shell {
namespace {

using bukira::testing::HttpStub;
using bukira::testing::StubRequest;
using bukira::testing::StubResponse;
using command::Json;

// Records what the plug-ins asked of the native side and answers as told.
class FakeNative final : public NativeServices {
 public:
  // The callback is kept instead of called, so a test can look at the state before the user has
  // answered. A second box replaces the callback of the first.
  void show_message(const MessageRequest& request, std::function<void(bool)> done) override {
    messages.push_back(request);
    pending_message = std::move(done);
  }
  // Hands back whatever `chosen` holds, so a test sets it before the call. An empty list stands
  // for a dialog closed without a choice.
  void choose_files(const FileDialogRequest& request, std::function<void(std::vector<std::string>)> done) override {
    file_dialogs.push_back(request);
    done(chosen);
  }
  // Returned by reference, so the paths the router records land in chosen_record, where the tests
  // query them.
  ChosenFiles& chosen_files() override { return chosen_record; }
  void open_uri(const std::string& uri, std::function<void(Result<void>)> done) override {
    opened.push_back(uri);
    done(Result<void>{});
  }
  // An unknown key is a successful lookup with an empty optional, not an error; the router turns
  // it into `null`.
  void lookup_secret(const std::string& key, std::function<void(Result<std::optional<std::string>>)> done) override {
    // Returning the void call ends the function here, so `done` runs once and not a second time
    // below.
    if (!secret_service) return done(Error{std::string(kSecretServiceUnavailable)});
    auto it = secrets.find(key);
    done(it == secrets.end() ? std::optional<std::string>{} : std::optional<std::string>{it->second});
  }
  void store_secret(const std::string& key, const std::string& value, std::function<void(Result<void>)> done) override {
    if (!secret_service) return done(Error{std::string(kSecretServiceUnavailable)});
    secrets[key] = value;
    done(Result<void>{});
  }
  // Erasing a key that is not in the map does nothing, so clearing an absent secret also reports
  // success.
  void clear_secret(const std::string& key, std::function<void(Result<void>)> done) override {
    if (!secret_service) return done(Error{std::string(kSecretServiceUnavailable)});
    secrets.erase(key);
    done(Result<void>{});
  }
  // Knows the title and gives nullopt for the rest. The tests expect
  // `plugin:window|cursor_position` to be answered as unsupported.
  std::optional<Json> window_operation(std::string_view operation) override {
    if (operation == "plugin:window|title") return Json("Bukira — Pembukuan Bisnis");
    return std::nullopt;
  }
  // Runs the task before returning, so the answer is already there when the router's handle()
  // comes back and no test has to wait. The counter shows whether a command used the worker at
  // all.
  void run_in_background(std::function<void()> task) override {
    ++background_tasks;
    task();
  }
  // Only records the code, since really quitting would end the test program.
  void quit_application(int exit_code) override { quit_codes.push_back(exit_code); }

  std::vector<MessageRequest> messages;
  std::function<void(bool)> pending_message;
  std::vector<FileDialogRequest> file_dialogs;
  std::vector<std::string> chosen;
  ChosenFiles chosen_record;
  std::vector<std::string> opened;
  // Set to false to make lookup, store and clear fail with the unavailable text.
  bool secret_service = true;
  std::map<std::string, std::string> secrets;
  int background_tasks = 0;
  // A list rather than a flag, so quitting twice would show.
  std::vector<int> quit_codes;
};

// The count exposes both faults a reply can have: 0 means the command was never answered, 2 that
// it was answered twice.
struct Answer {
  int count = 0;
  bool ok = false;
  std::string text;
};

class Router : public ::testing::Test {
 protected:
  // Returns a copy of the answer as it stands when handle() returns; an answer that comes later is
  // seen through last_ alone. The default caller passes the grant check, and tests change one of
  // its fields to be refused.
  Answer call(const std::string& name, const Json& args = Json::object(), CallerInfo caller = {true, true, "main"}) {
    // Shared with both callbacks because a message box is answered after this function has
    // returned, when a local variable would be gone.
    auto answer = std::make_shared<Answer>();
    command::Reply reply(
        [answer](std::string json) {
          ++answer->count;
          answer->ok = true;
          answer->text = std::move(json);
        },
        [answer](std::string error) {
          ++answer->count;
          answer->ok = false;
          answer->text = std::move(error);
        });
    router_.handle(native_, caller, name, args, reply);
    last_ = answer;
    return *answer;
  }

  // Declared before router_, which is built from it: members are initialised in the order of
  // declaration.
  PluginSettings settings_{"https://api.bukira.id", updater_settings("", "")};
  PluginRouter router_{settings_};
  std::shared_ptr<FakeNative> native_ = std::make_shared<FakeNative>();
  std::shared_ptr<Answer> last_;
};

TEST_F(Router, RefusesWhatTheTableDoesNotGrantBeforeReadingArguments) {
  // The list mixes operations that are not granted with names that have no operation part, such as
  // "plugin:" and "plugin:shell".
  for (const std::string name :
       {"plugin:shell|execute", "plugin:window|set_title", "plugin:window|close", "plugin:process|restart",
        "plugin:log|log", "plugin:window|toggle_maximize", "plugin:secrets|list", "plugin:", "plugin:shell"}) {
    auto answer = call(name, Json{{"program", "sh"}});
    EXPECT_EQ(answer.count, 1) << name;
    EXPECT_FALSE(answer.ok) << name;
    // The text carries the name exactly as it was sent, even when incomplete. Getting this text
    // and not an argument error shows that the arguments had not been looked at.
    EXPECT_EQ(answer.text, "Command " + name + " not allowed by ACL");
  }
  // Command and arguments are good here and in the next check; the caller alone differs, so the
  // refusal rests on who is asking.
  EXPECT_EQ(call("plugin:shell|open", Json{{"path", "https://bukira.id"}}, {false, true, "main"}).text,
            "Command plugin:shell|open not allowed by ACL");
  EXPECT_EQ(call("plugin:dialog|message", Json{{"message", "x"}}, {true, true, "other"}).text,
            "Command plugin:dialog|message not allowed by ACL");
  EXPECT_TRUE(native_->opened.empty());
  EXPECT_TRUE(native_->messages.empty());
}

TEST_F(Router, MessageBoxAnswersTrueForYesAndFalseOtherwiseWhenTheUserHasAnswered) {
  call("plugin:dialog|message",
       Json{{"message", "Hapus?"}, {"title", "Konfirmasi"}, {"kind", "warning"}, {"buttons", "YesNo"}});
  ASSERT_EQ(native_->messages.size(), 1u);
  // The returned copy would stay at 0 for good, so the checks follow last_, which the held
  // callback updates.
  EXPECT_EQ(last_->count, 0) << "no answer before the user's";
  native_->pending_message(true);
  EXPECT_EQ(last_->count, 1);
  EXPECT_EQ(last_->text, "true");

  // Each call starts a fresh Answer, so "false" cannot be left over from the first box.
  call("plugin:dialog|message", Json{{"message", "Hapus?"}, {"buttons", "YesNo"}});
  native_->pending_message(false);
  EXPECT_EQ(last_->text, "false");
}

TEST_F(Router, MalformedDialogCallIsRefusedAndShowsNothing) {
  auto answer = call("plugin:dialog|message", Json{{"message", "x"}, {"kind", "question"}});
  EXPECT_FALSE(answer.ok);
  EXPECT_TRUE(answer.text.starts_with("invalid args `kind` for command `plugin:dialog|message`")) << answer.text;
  // Arguments are read before the dialog opens, so a bad one must leave no box on screen.
  EXPECT_TRUE(native_->messages.empty());
}

TEST_F(Router, FileDialogsAnswerThePathOrNull) {
  native_->chosen = {"/home/u/laporan.pdf"};
  // Answers are JSON text, which is why the path comes back inside quotes.
  EXPECT_EQ(call("plugin:dialog|save", Json{{"defaultPath", "laporan.pdf"}}).text, "\"/home/u/laporan.pdf\"");
  EXPECT_EQ(native_->file_dialogs.back().action, FileAction::save);

  native_->chosen = {};
  EXPECT_EQ(call("plugin:dialog|open", Json::object()).text, "null");

  // The shape follows the `multiple` flag, not the number of paths. The same two files give an
  // array with the flag and just the first path, "/a.csv", without it.
  native_->chosen = {"/a.csv", "/b.csv"};
  EXPECT_EQ(call("plugin:dialog|open", Json{{"multiple", true}}).text, R"(["/a.csv","/b.csv"])");
  EXPECT_EQ(call("plugin:dialog|open", Json::object()).text, "\"/a.csv\"");
}

TEST_F(Router, FileDialogsRememberWhatTheyReturnedForTheirUse) {
  using command::FileUse;
  native_->chosen = {"/home/u/laporan.pdf"};
  call("plugin:dialog|save", Json{{"defaultPath", "laporan.pdf"}});
  native_->chosen = {"/home/u/a.csv", "/home/u/b.csv"};
  call("plugin:dialog|open", Json{{"multiple", true}});
  // An open dialog closed without a choice must add nothing and must not wipe the earlier choices,
  // which are still expected below.
  native_->chosen = {};
  call("plugin:dialog|open", Json::object());

  // Admission goes by path and use together: a file chosen for saving may be written but not read,
  // and one chosen for opening may be read but not written.
  const auto& chosen = native_->chosen_record;
  EXPECT_TRUE(chosen.admits("/home/u/laporan.pdf", FileUse::write));
  EXPECT_FALSE(chosen.admits("/home/u/laporan.pdf", FileUse::read));
  EXPECT_TRUE(chosen.admits("/home/u/a.csv", FileUse::read));
  EXPECT_TRUE(chosen.admits("/home/u/b.csv", FileUse::read));
  EXPECT_FALSE(chosen.admits("/home/u/b.csv", FileUse::write));

  // A refused call opens no dialog and admits nothing.
  native_->chosen = {"/home/u/c.csv"};
  // The fake would return c.csv if it were asked, so the missing admission shows that the dialog
  // was never reached.
  call("plugin:dialog|open", Json::object(), {false, true, "main"});
  EXPECT_FALSE(chosen.admits("/home/u/c.csv", FileUse::read));
}

TEST_F(Router, ShellOpenHandsOnlyAllowedTargetsToTheDesktop) {
  EXPECT_EQ(call("plugin:shell|open", Json{{"path", "https://bukira.id"}}).text, "null");
  auto refused = call("plugin:shell|open", Json{{"path", "file:///etc/passwd"}});
  EXPECT_FALSE(refused.ok);
  // Comparing the whole list proves that the refused file address never got to open_uri.
  EXPECT_EQ(native_->opened, std::vector<std::string>{"https://bukira.id"});
}

TEST_F(Router, HttpRequestOutsideTheScopeFailsWithTheScopeText) {
  // The first address has a foreign host, the second the right host over plain http, so the scope
  // covers the scheme as well as the host.
  for (const std::string url : {"https://evil.example/org/me", "http://api.bukira.id/org/me"}) {
    auto answer = call("plugin:http|fetch", Json{{"url", url}});
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, "url not allowed on the configured scope: " + url);
  }
  // The scope is checked before any work is handed to the worker.
  EXPECT_EQ(native_->background_tasks, 0);
  // Without a url the argument error wins, so arguments are read before the scope is consulted.
  EXPECT_TRUE(call("plugin:http|fetch", Json::object()).text.starts_with("invalid args `url`"));
}

TEST_F(Router, WithoutCloudServiceNoHttpRequestPasses) {
  // A router of its own, because the fixture's is configured with the very service this address
  // points to.
  PluginRouter router(PluginSettings{"", updater_settings("", "")});
  // FAIL() returns from the function it stands in, which works here because the lambda returns
  // nothing.
  command::Reply reply([](std::string) { FAIL(); },
                       [](std::string error) {
                         EXPECT_EQ(error, "url not allowed on the configured scope: https://api.bukira.id/org/me");
                       });
  router.handle(native_, {true, true, "main"}, "plugin:http|fetch", Json{{"url", "https://api.bukira.id/org/me"}},
                reply);
  // The expectations above sit inside callbacks; without this check a request that was silently
  // dropped would pass.
  EXPECT_TRUE(reply.answered());
}

TEST_F(Router, GrantedOperationsWithoutAnImplementationStillGetOneClearAnswer) {
  // The version is a literal here and in the updater tests, so raising it means changing both.
  EXPECT_EQ(call("plugin:app|version").text, "\"0.2.9\"");
  EXPECT_EQ(call("plugin:app|name").text, "\"Bukira\"");
  EXPECT_EQ(call("plugin:app|identifier").text, "\"com.bukira.app\"");
  EXPECT_EQ(call("plugin:window|title").text, "\"Bukira — Pembukuan Bisnis\"");
  // These names pass the grant check but have nothing behind them. Their text differs from the ACL
  // refusal, so the page can tell "not supported" from "not allowed".
  for (const std::string name :
       {"plugin:menu|new", "plugin:tray|new", "plugin:event|listen", "plugin:window|cursor_position",
        "plugin:http|fetch_send", "plugin:updater|download", "plugin:resources|close"}) {
    auto answer = call(name);
    EXPECT_EQ(answer.count, 1) << name;
    EXPECT_FALSE(answer.ok) << name;
    EXPECT_EQ(answer.text, "Operasi " + name + " tidak didukung di platform ini");
  }
}

TEST_F(Router, SecretStoreServesOnlyTheApplicationsOwnMainFrame) {
  // A full round trip: stored, read back, deleted, and then read as `null` instead of as an error.
  EXPECT_EQ(call("plugin:secrets|set", Json{{"key", "bukira-token"}, {"value", "s3cret"}}).text, "null");
  EXPECT_EQ(call("plugin:secrets|get", Json{{"key", "bukira-token"}}).text, "\"s3cret\"");
  EXPECT_EQ(call("plugin:secrets|delete", Json{{"key", "bukira-token"}}).text, "null");
  EXPECT_EQ(call("plugin:secrets|get", Json{{"key", "bukira-token"}}).text, "null");

  // The window name stays "main" in both refusals while one of the two flags is off, so the name
  // by itself grants nothing.
  EXPECT_EQ(call("plugin:secrets|get", Json{{"key", "bukira-token"}}, {false, true, "main"}).text,
            "Command plugin:secrets|get not allowed by ACL");
  EXPECT_EQ(call("plugin:secrets|set", Json{{"key", "k"}, {"value", "v"}}, {true, false, "main"}).text,
            "Command plugin:secrets|set not allowed by ACL");
  // Covers two things at once: the delete removed the token, and the refused store wrote nothing.
  EXPECT_TRUE(native_->secrets.empty());

  // The caller is granted again, so this failure comes from the service, and its text reaches the
  // page unchanged.
  native_->secret_service = false;
  auto unavailable = call("plugin:secrets|set", Json{{"key", "bukira-token"}, {"value", "s"}});
  EXPECT_FALSE(unavailable.ok);
  EXPECT_EQ(unavailable.text, "Secret Service tidak tersedia");
}

// The updater through the router, against a stand-in feed, installing into a temporary file.
class RouterUpdater : public Router {
 protected:
  // Gives every test its own folder with just the old program in it; the last test counts the
  // entries to find leftovers.
  void SetUp() override {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("bukira-router-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    target_ = dir_ / "bukira";
    std::ofstream(target_, std::ios::binary) << old_;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Built afresh for each call from the stub's address and key. The install target is pointed at
  // the temporary file, so an install replaces that file and no real program.
  PluginRouter updater_router() {
    PluginSettings settings{"", updater_settings(cloud_.base_url() + "/update/{{target}}/{{current_version}}",
                                                 public_key_setting(signer_))};
    settings.updater.install_target = target_;
    return PluginRouter(settings);
  }
  // Works like call(), but the success callback also checks that no quit has been requested yet:
  // the page must have its reply before the application goes away.
  Answer call_updater(const std::string& name) {
    auto answer = std::make_shared<Answer>();
    command::Reply reply(
        [answer, this](std::string json) {
          EXPECT_TRUE(native_->quit_codes.empty()) << "reply before quitting";
          ++answer->count;
          answer->ok = true;
          answer->text = std::move(json);
        },
        [answer](std::string error) {
          ++answer->count;
          answer->text = std::move(error);
        });
    // The router is a temporary that lasts until the end of this statement. That is enough because
    // the fake runs worker tasks inline, so the answer is in by then.
    updater_router().handle(native_, {true, true, "main"}, name, Json::object(), reply);
    return *answer;
  }
  std::string installed() const {
    std::ifstream in(target_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path dir_;
  std::filesystem::path target_;
  // The two programs differ in their version text, so comparing the file's content tells which one
  // is installed.
  std::string old_ = testing::fake_executable("0.2.9");
  std::string new_ = testing::fake_executable("0.3.0");
  testing::SigningKey signer_ = testing::make_signing_key();
  std::string version_ = "0.3.0";
  // The feed signs new_ while the package address sends served_. Changing served_ alone therefore
  // gives a package that does not match its signature.
  std::string served_ = new_;
  bool no_content_ = false;
  // Declared last, so the members its handler reads exist before the stub starts and outlive it.
  // The handler looks at them on every request, which lets a test change version_, served_ or
  // no_content_ between calls.
  HttpStub cloud_{[this](const StubRequest& request) {
    if (request.target == "/package") return StubResponse{200, "OK", served_};
    if (no_content_) return StubResponse{204, "No Content", ""};
    // Signed for this build's platform, whichever it is.
    testing::SignOptions options;
    // The signed name stays at 0.3.0 even when a test sets version_ to 0.2.9; such a test is about
    // the version comparison alone.
    options.trusted_comment = "file:" + package_file_name("0.3.0", updater_settings("", "").target);
    Json feed{{"version", version_},
              {"url", cloud_.base_url() + "/package"},
              {"signature", testing::sign_package(signer_, new_, options)}};
    return StubResponse{200, "OK", feed.dump()};
  }};
};

TEST_F(RouterUpdater, CheckRunsOnAWorkerAndReportsTheUpdate) {
  auto answer = call_updater("plugin:updater|check");
  ASSERT_TRUE(answer.ok) << answer.text;
  // Parsed before comparing, so the order of keys does not matter. Notes and date, which this feed
  // leaves out, must appear as null and not be missing.
  EXPECT_EQ(Json::parse(answer.text), (Json{{"version", "0.3.0"},
                                            {"currentVersion", "0.2.9"},
                                            {"notes", nullptr},
                                            {"date", nullptr},
                                            {"available", true}}));
  EXPECT_EQ(native_->background_tasks, 1);

  // Two ways to reach `null`: the feed answers 204, or it offers the version that is already
  // running.
  no_content_ = true;
  EXPECT_EQ(call_updater("plugin:updater|check").text, "null");
  no_content_ = false;
  version_ = "0.2.9";
  EXPECT_EQ(call_updater("plugin:updater|check").text, "null");
}

TEST_F(RouterUpdater, DownloadAndInstallReplacesTheExecutableThenQuitsWithZero) {
  auto answer = call_updater("plugin:updater|download_and_install");
  ASSERT_TRUE(answer.ok) << answer.text;
  EXPECT_EQ(answer.text, "null");
  EXPECT_EQ(installed(), new_);
  // Exactly one quit with code 0; that it came after the reply is checked inside call_updater().
  EXPECT_EQ(native_->quit_codes, std::vector<int>{0});
}

TEST_F(RouterUpdater, RefusedPackageOrNoUpdateLeavesTheApplicationRunningAndUntouched) {
  // The signature in the feed still belongs to new_, so the bytes sent no longer match it.
  served_ = testing::fake_executable("0.3.0 with a backdoor");
  auto tampered = call_updater("plugin:updater|download_and_install");
  EXPECT_FALSE(tampered.ok);
  EXPECT_TRUE(tampered.text.starts_with("Paket pembaruan ditolak")) << tampered.text;

  served_ = new_;
  // With nothing newer on offer an install is an error, whereas a mere check answers `null`.
  version_ = "0.2.9";
  auto same = call_updater("plugin:updater|download_and_install");
  EXPECT_FALSE(same.ok);

  EXPECT_EQ(installed(), old_);
  EXPECT_TRUE(native_->quit_codes.empty());
  // One entry, the old program itself, means no half-installed package was left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

}  // namespace
}  // namespace bukira::shell
