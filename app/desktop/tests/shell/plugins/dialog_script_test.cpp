/*
 * Checks the script that answers file and message dialogs from preset JSON. In the fixture a
 * command goes through the router to a ScriptedDialogs, which wraps the native fake and a
 * DialogScript: a kind of dialog with a preset answer is answered from the script and recorded
 * there, and a kind without one goes on to the fake, which counts it. The last tests use
 * DialogScript directly, for refused answers and for the page's alerts, which have a list of their
 * own.
 */
#include "shell/plugins/dialog_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/plugins/router.h"

namespace bukira::shell {
namespace {

using command::FileUse;
using command::Json;

// The native side under the script: counts the dialogs that reached it.
class NativeDialogs final : public NativeServices {
 public:
  void show_message(const MessageRequest&, std::function<void(bool)> done) override {
    ++shown;
    // Answers before returning, and with false, so that a test can tell it from a scripted true.
    done(false);
  }
  void choose_files(const FileDialogRequest&, std::function<void(std::vector<std::string>)> done) override {
    ++shown;
    // A path that no script here uses, so an answer holding it must have come through the fake.
    done({"/native/choice.csv"});
  }
  // The tests look into this same object to see which paths were remembered, whether the script or
  // the fake supplied them.
  ChosenFiles& chosen_files() override { return chosen; }
  void open_uri(const std::string&, std::function<void(Result<void>)> done) override { done(Result<void>{}); }
  void lookup_secret(const std::string&, std::function<void(Result<std::optional<std::string>>)> done) override {
    done(std::optional<std::string>{});
  }
  void store_secret(const std::string&, const std::string&, std::function<void(Result<void>)> done) override {
    done(Result<void>{});
  }
  void clear_secret(const std::string&, std::function<void(Result<void>)> done) override { done(Result<void>{}); }
  std::optional<Json> window_operation(std::string_view) override { return std::nullopt; }
  // Runs the task on the spot, so there is no thread to wait for.
  void run_in_background(std::function<void()> task) override { task(); }
  void quit_application(int) override {}

  int shown = 0;
  ChosenFiles chosen;
};

struct Answered {
  std::string text;
  bool ok = false;
};

class Scripted : public ::testing::Test {
 protected:
  // Sends one command as the main window's page and returns its answer. It reads the result as
  // soon as handle() returns, which works because the fake calls back at once; with no reply by
  // then, the text would be empty and ok false.
  Answered call(const std::string& name, const Json& args) {
    // Shared with both callbacks, so it stays valid for as long as either of them is kept.
    auto answer = std::make_shared<Answered>();
    command::Reply reply(
        [answer](std::string json) {
          *answer = {std::move(json), true};
        },
        [answer](std::string error) {
          *answer = {std::move(error), false};
        });
    // The wrapper is made anew for each call while the fake and the script are the fixture's, so
    // counts, records and remembered paths last through the test.
    router_.handle(std::make_shared<ScriptedDialogs>(native_, script_), CallerInfo{true, true, "main"}, name, args,
                   reply);
    return *answer;
  }

  PluginRouter router_{PluginSettings{"", updater_settings("", "")}};
  std::shared_ptr<NativeDialogs> native_ = std::make_shared<NativeDialogs>();
  DialogScript script_;
};

// The harness's answers take the dialog's place and nothing else: the
// chosen path is remembered exactly as after a person's choice.
TEST_F(Scripted, AnswersTheDialogsAndRemembersTheirPathsLikeTheNativeOnes) {
  ASSERT_TRUE(script_.set_answers(Json{{"message", true}, {"open", "/tmp/x/mutasi.csv"}, {"save", "/tmp/x/l.csv"}}));
  EXPECT_EQ(call("plugin:dialog|message",
                 Json{{"message", "Hapus?"}, {"title", "Konfirmasi"}, {"kind", "warning"}, {"buttons", "YesNo"}})
                .text,
            "true");
  // The reply is JSON text, which is why the path is expected with its quotes.
  EXPECT_EQ(call("plugin:dialog|open", Json{{"filters", Json::array({Json{{"name", "CSV"}, {"extensions", {"csv"}}}})},
                                            {"multiple", false},
                                            {"directory", false}})
                .text,
            "\"/tmp/x/mutasi.csv\"");
  EXPECT_EQ(call("plugin:dialog|save", Json{{"defaultPath", "laporan-income.csv"}}).text, "\"/tmp/x/l.csv\"");
  // None of the three dialogs got as far as the fake.
  EXPECT_EQ(native_->shown, 0);

  EXPECT_TRUE(native_->chosen.admits("/tmp/x/mutasi.csv", FileUse::read));
  EXPECT_TRUE(native_->chosen.admits("/tmp/x/l.csv", FileUse::write));
  EXPECT_FALSE(native_->chosen.admits("/tmp/x/l.csv", FileUse::read));

  // The record holds the arguments as they were understood, in the order of the calls. The save
  // call gave no filters, yet an empty list is recorded for it.
  EXPECT_EQ(script_.calls(), Json::parse(R"([
              {"kind":"message","args":{"message":"Hapus?","title":"Konfirmasi","kind":"warning","buttons":"YesNo"}},
              {"kind":"open","args":{"filters":[{"name":"CSV","extensions":["csv"]}],"multiple":false,"directory":false}},
              {"kind":"save","args":{"filters":[],"defaultPath":"laporan-income.csv"}}
            ])"));
}

TEST_F(Scripted, KindsLeftOutReachTheRealDialogAndNewAnswersClearTheRecord) {
  // A null is an answer too, the one for a dialog closed without a choice. That differs from
  // leaving the kind out: message is missing here, so it reaches the fake and gets its false.
  ASSERT_TRUE(script_.set_answers(Json{{"open", nullptr}}));
  EXPECT_EQ(call("plugin:dialog|open", Json::object()).text, "null");
  EXPECT_EQ(call("plugin:dialog|message", Json{{"message", "Lanjut?"}}).text, "false");
  EXPECT_EQ(native_->shown, 1);
  // Just the open call is recorded; the message that went on to the fake is not.
  EXPECT_EQ(script_.calls().size(), 1u);

  ASSERT_TRUE(script_.set_answers(Json{{"open", Json::array({"/a.csv", "/b.csv"})}}));
  // Setting answers empties the record even before the next dialog.
  EXPECT_EQ(script_.calls(), Json::array());
  // With several files asked for, the reply is a list.
  EXPECT_EQ(call("plugin:dialog|open", Json{{"multiple", true}}).text, R"(["/a.csv","/b.csv"])");
  EXPECT_EQ(call("plugin:dialog|save", Json::object()).text, "\"/native/choice.csv\"");
  EXPECT_TRUE(native_->chosen.admits("/native/choice.csv", FileUse::write));
}

TEST(DialogScript, RefusesAnswersOfTheWrongShapeAndKeepsTheEarlierOnes) {
  DialogScript script;
  ASSERT_TRUE(script.set_answers(Json{{"message", false}}));
  // One case for each rule: the whole must be an object, message takes a boolean, paths must be
  // texts and not empty, a list may hold nothing but texts, save takes no list, and unknown kinds
  // are refused.
  for (const Json& answers :
       {Json::array(), Json{{"message", "ya"}}, Json{{"open", 5}}, Json{{"open", ""}}, Json{{"save", Json::array()}},
        Json{{"open", Json::array({"/a", 1})}}, Json{{"ask", true}}}) {
    EXPECT_FALSE(script.set_answers(answers)) << answers.dump();
  }
  // Still the false set at the start, so none of the refused sets replaced it.
  EXPECT_EQ(script.answer(MessageRequest{"Hapus?", std::nullopt, MessageKind::info, MessageButtons::ok}), false);
}

// The page's alerts are kept apart from the answered dialogs, whatever the
// answers, and each is handed over once.
TEST(DialogScript, KeepsThePagesAlertsWithTheirButtonsUntilTaken) {
  DialogScript script;
  ASSERT_TRUE(script.set_answers(Json{{"message", true}}));
  script.record_alert(MessageRequest{"Gagal: Jumlah tidak valid: -5", "Bukira", MessageKind::info, MessageButtons::ok});
  script.record_alert(MessageRequest{"Lanjut?", "Bukira", MessageKind::info, MessageButtons::ok_cancel});
  EXPECT_EQ(script.calls(), Json::array());
  // New answers clear the record of calls, as seen above, but must leave alerts that were not
  // taken yet.
  ASSERT_TRUE(script.set_answers(Json::object()));
  // The labels follow the buttons: one for an alert that can just be closed, two for a question,
  // with the cancelling one first.
  EXPECT_EQ(script.take_alerts(), Json::parse(R"([
              {"message":"Gagal: Jumlah tidak valid: -5","title":"Bukira","kind":"info","buttons":"Ok","labels":["Tutup"]},
              {"message":"Lanjut?","title":"Bukira","kind":"info","buttons":"OkCancel","labels":["Batal","OK"]}
            ])"));
  EXPECT_EQ(script.take_alerts(), Json::array());
}

}  // namespace
}  // namespace bukira::shell
