// The native side of the plug-ins in a real GTK main loop (under Xvfb): the
// dialogs are answered from their signals, and other calls are served while
// one is open.

#include "shell/plugins/gtk_services.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shell/plugins/plugins.h"

namespace bukira::shell {
namespace {

using command::Json;

// A host that works on the calling thread: a background task has finished when run_in_background
// returns, so the tests need no locking around it. Quitting only records the exit code, which
// keeps the test process alive.
class TestHost final : public PluginHost {
 public:
  TestHost() {
    window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(window_, "Bukira — Pembukuan Bisnis");
    gtk_window_set_default_size(window_, 400, 300);
    gtk_widget_show(GTK_WIDGET(window_));
  }
  // GTK itself holds a toplevel window, so it has to be destroyed explicitly; otherwise it would
  // stay among the toplevels that find_toplevel walks in the following tests.
  ~TestHost() override { gtk_widget_destroy(GTK_WIDGET(window_)); }
  GtkWindow* parent_window() override { return window_; }
  void run_in_background(std::function<void()> task) override { task(); }
  void quit_application(int exit_code) override { quit_codes.push_back(exit_code); }
  ChosenFiles& chosen_files() override { return chosen; }

  std::vector<int> quit_codes;
  ChosenFiles chosen;

 private:
  GtkWindow* window_;
};

// What a plug-in call has replied so far. On success text holds JSON, so a string arrives with its
// quotes; on failure ok stays false and text is the bare error message.
struct Answer {
  bool answered = false;
  bool ok = false;
  std::string text;
};

// Runs the main loop until `done` holds or five seconds have passed.
template <class Predicate>
bool pump_until(Predicate done) {
  // The monotonic clock counts microseconds and ignores changes of the wall clock, so the limit is
  // five real seconds.
  const gint64 deadline = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!done()) {
    // The predicate is tested before the clock, so a condition that holds when the time runs out
    // still counts as met.
    if (g_get_monotonic_time() > deadline) return false;
    // FALSE makes the iteration return when nothing is pending. A blocking one could sleep past
    // the deadline if no event came.
    g_main_context_iteration(nullptr, FALSE);
  }
  return true;
}

// Finds a visible toplevel of the given type, or null. With several matches the last in GTK's list
// wins, so the tests let one dialog go before they open the next. Widget must be the C struct that
// belongs to type, since the cast is not checked against it.
template <class Widget>
Widget* find_toplevel(GType type) {
  Widget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    // A hidden window can still be in the list. Asking for visibility lets the same function tell
    // that a dialog has gone, whether it was hidden or destroyed.
    if (G_TYPE_CHECK_INSTANCE_TYPE(item->data, type) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
      found = static_cast<Widget*>(item->data);
  }
  // Only the list belongs to the caller, not the windows in it. The returned pointer is borrowed
  // and must not be used once the dialog has been answered.
  g_list_free(windows);
  return found;
}

std::filesystem::path temp_folder(const std::string& prefix) {
  std::random_device rd;
  const auto folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(folder);
  return folder;
}

// A home of the test's own whose documents folder is "Dokumen", as on an
// Indonesian desktop; set before GLib first reads the user's folders.
const std::filesystem::path& test_home() {
  // The initialiser of a static runs once, so the environment is changed on the first call and
  // later calls return the same folder.
  static const std::filesystem::path home = [] {
    const auto root = temp_folder("bukira-home-");
    std::filesystem::create_directories(root / "config");
    std::filesystem::create_directories(root / "home" / "Dokumen");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // XDG_CONFIG_HOME leads GLib to it. GLib expands $HOME in the entry itself.
    std::ofstream(root / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumen\"\n";
    g_setenv("HOME", (root / "home").c_str(), TRUE);
    g_setenv("XDG_CONFIG_HOME", (root / "config").c_str(), TRUE);
    return root / "home";
  }();
  return home;
}

// The labels of the dialog's accept and cancel buttons, without mnemonics.
std::vector<std::string> button_labels(GtkDialog* dialog) {
  std::vector<std::string> labels;
  // The order is fixed, accept before cancel, and callers compare with a list in that order, such
  // as "Pilih", "Batal".
  for (int response : {GTK_RESPONSE_ACCEPT, GTK_RESPONSE_CANCEL}) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(dialog, response);
    // A response without a button gives an empty label, so the comparison in the test fails with a
    // readable difference.
    std::string label = button && GTK_IS_BUTTON(button) ? gtk_button_get_label(GTK_BUTTON(button)) : "";
    // GTK marks the mnemonic letter with an underscore: "_Batal" becomes "Batal".
    std::erase(label, '_');
    labels.push_back(label);
  }
  return labels;
}

// The dialog's background is dark: its luminance below the middle.
bool looks_dark(GtkWidget* widget) {
  GdkRGBA colour{};
  GdkRGBA* background = nullptr;
  // GTK hands out a newly allocated copy of the colour, which is why it is freed below after its
  // value has been taken.
  gtk_style_context_get(gtk_widget_get_style_context(widget), GTK_STATE_FLAG_NORMAL, "background-color", &background,
                        nullptr);
  if (background) {
    colour = *background;
    gdk_rgba_free(background);
  }
  // The weights add up to 1, so a grey of 0.2 in all three channels has luminance 0.2 and counts
  // as dark, while white has 1. Alpha is left out.
  return 0.2126 * colour.red + 0.7152 * colour.green + 0.0722 * colour.blue < 0.5;
}

class GtkPlugins : public ::testing::Test {
 protected:
  // The folders come before gtk_init_check because GTK reads its settings from the config folder
  // and GLib remembers the user's folders once it has looked them up.
  static void SetUpTestSuite() {
    test_home();
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display";
  }

  // A new host for each test keeps chosen files and recorded exit codes from leaking into the next
  // one.
  void SetUp() override { host_ = std::make_unique<TestHost>(); }
  void TearDown() override {
    host_.reset();
    pump_until([] { return true; });
  }

  // Sends one call as the page would and returns at once. Calls served directly have already
  // filled the answer by then; a dialog fills it later, so the test must answer the dialog and
  // pump the loop. Both callbacks share ownership of the answer, which therefore outlives this
  // function for as long as a reply can still come.
  std::shared_ptr<Answer> call(const std::string& name, const Json& args) {
    auto answer = std::make_shared<Answer>();
    command::Reply reply(
        [answer](std::string json) {
          answer->answered = true;
          answer->ok = true;
          answer->text = std::move(json);
        },
        [answer](std::string error) {
          answer->answered = true;
          answer->text = std::move(error);
        });
    handle_plugin_call(*host_, CallerInfo{true, true, "main"}, name, args, reply);
    return answer;
  }

  std::unique_ptr<TestHost> host_;
};

// Each case opens a box, inspects it, answers it by response code and waits until it has gone, so
// that the next case cannot find the old box.
TEST_F(GtkPlugins, MessageBoxIsModalToTheWindowAndAnswersFromItsResponse) {
  struct Case {
    std::string buttons;
    std::string kind;
    GtkMessageType type;
    int response;
    std::string answer;
  };
  // Only the affirmative response of a button set gives "true". Closing the box sends
  // GTK_RESPONSE_DELETE_EVENT, which is "false" even when Ok is the only button.
  const std::vector<Case> cases{
      {"YesNo", "warning", GTK_MESSAGE_WARNING, GTK_RESPONSE_YES, "true"},
      {"YesNo", "warning", GTK_MESSAGE_WARNING, GTK_RESPONSE_NO, "false"},
      {"OkCancel", "info", GTK_MESSAGE_INFO, GTK_RESPONSE_OK, "true"},
      {"OkCancel", "error", GTK_MESSAGE_ERROR, GTK_RESPONSE_CANCEL, "false"},
      {"Ok", "info", GTK_MESSAGE_INFO, GTK_RESPONSE_DELETE_EVENT, "false"},
  };
  for (const auto& c : cases) {
    auto answer = call(
        "plugin:dialog|message",
        Json{{"message", "Hapus transaksi ini?"}, {"title", "Konfirmasi"}, {"kind", c.kind}, {"buttons", c.buttons}});
    // The test has not answered yet, so the call must have returned with the box still open
    // instead of waiting inside it.
    EXPECT_FALSE(answer->answered) << "answered before the user did";
    GtkMessageDialog* dialog = nullptr;
    // The lambda assigns the dialog and its pointer serves as the condition, so a successful wait
    // leaves dialog set. The later tests use the same form.
    ASSERT_TRUE(pump_until([&] { return (dialog = find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG)); }));
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Konfirmasi");
    EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), host_->parent_window());
    GtkMessageType type;
    gchar* text = nullptr;
    // g_object_get copies the string property, so text has to be freed; the message type is a
    // plain value.
    g_object_get(dialog, "message-type", &type, "text", &text, nullptr);
    EXPECT_EQ(type, c.type);
    EXPECT_STREQ(text, "Hapus transaksi ini?");
    g_free(text);

    // Emits the same response signal as a click on the button, without simulated input.
    gtk_dialog_response(GTK_DIALOG(dialog), c.response);
    ASSERT_TRUE(pump_until([&] { return answer->answered; })) << c.buttons;
    EXPECT_EQ(answer->text, c.answer) << c.buttons << " " << c.response;
    EXPECT_TRUE(pump_until([] { return !find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG); }));
  }
}

TEST_F(GtkPlugins, OtherCallsAreServedWhileADialogWaitsAndNoneRunsInsideIt) {
  auto question = call("plugin:dialog|message", Json{{"message", "Lanjut?"}, {"buttons", "YesNo"}});
  GtkMessageDialog* dialog = nullptr;
  ASSERT_TRUE(pump_until([&] { return (dialog = find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG)); }));

  // The loop is not pumped between these calls and their checks, so both must be answered directly
  // while the box stays open.
  auto version = call("plugin:app|version", Json::object());
  EXPECT_TRUE(version->answered);
  EXPECT_EQ(version->text, "\"0.2.9\"");
  auto refused = call("plugin:shell|execute", Json{{"program", "sh"}});
  // An error is passed on as plain text, without the JSON quotes that surround the version above.
  EXPECT_EQ(refused->text, "Command plugin:shell|execute not allowed by ACL");
  // Serving the two calls must not have closed the box or answered its question.
  EXPECT_FALSE(question->answered);

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  ASSERT_TRUE(pump_until([&] { return question->answered; }));
  EXPECT_EQ(question->text, "true");
}

// A full default path is split in two: its folder becomes the chooser's current folder and its
// last part the proposed name.
TEST_F(GtkPlugins, SaveDialogProposesTheNameAndAnswersTheChosenPath) {
  std::random_device rd;
  const auto folder = std::filesystem::temp_directory_path() / ("bukira-save-" + std::to_string(rd()));
  std::filesystem::create_directories(folder);
  auto answer =
      call("plugin:dialog|save", Json{{"title", "Simpan Laporan"},
                                      {"defaultPath", (folder / "laba-rugi.pdf").string()},
                                      {"filters", Json::array({Json{{"name", "PDF"}, {"extensions", {"pdf"}}}})}});
  GtkFileChooserDialog* dialog = nullptr;
  ASSERT_TRUE(pump_until([&] { return (dialog = find_toplevel<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG)); }));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_SAVE);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Simpan Laporan");
  gchar* name = gtk_file_chooser_get_current_name(chooser);
  EXPECT_STREQ(name, "laba-rugi.pdf");
  g_free(name);
  EXPECT_TRUE(gtk_file_chooser_get_do_overwrite_confirmation(chooser));
  // The chooser takes up its folder only as the main loop runs, and until then the folder may be
  // null or another one. Accepting earlier could give a path outside the expected folder.
  ASSERT_TRUE(pump_until([&] {
    gchar* current = gtk_file_chooser_get_current_folder(chooser);
    const bool there = current && folder == current;
    g_free(current);
    return there;
  }));

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(pump_until([&] { return answer->answered; }));
  // The expected path goes through the same JSON encoding, so quotes and escapes agree with the
  // answer.
  EXPECT_EQ(answer->text, Json((folder / "laba-rugi.pdf").string()).dump());
  std::filesystem::remove_all(folder);
}

TEST_F(GtkPlugins, OpenDialogOffersTheFiltersAndCancelAnswersNull) {
  auto answer = call("plugin:dialog|open",
                     Json{{"filters", Json::array({Json{{"name", "Spreadsheet"}, {"extensions", {"xlsx", "csv"}}},
                                                   Json{{"name", "Semua"}, {"extensions", {"*"}}}})}});
  GtkFileChooserDialog* dialog = nullptr;
  ASSERT_TRUE(pump_until([&] { return (dialog = find_toplevel<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG)); }));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
  // The call names no title, so the title and the button labels checked here are the defaults for
  // opening.
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Pilih File");
  EXPECT_EQ(button_labels(GTK_DIALOG(dialog)), (std::vector<std::string>{"Pilih", "Batal"}));
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));
  // The list is the caller's to free, but the filters stay with the chooser. They keep the order
  // of the request, so the first is "Spreadsheet".
  GSList* filters = gtk_file_chooser_list_filters(chooser);
  ASSERT_EQ(g_slist_length(filters), 2u);
  auto* spreadsheet = GTK_FILE_FILTER(filters->data);
  EXPECT_STREQ(gtk_file_filter_get_name(spreadsheet), "Spreadsheet");
  // GTK's glob patterns distinguish case, so "MUTASI.CSV" passes only because the pattern lists
  // both cases of each letter.
  for (const char* file : {"mutasi.csv", "MUTASI.CSV", "Stok.Xlsx"}) {
    // The first field says which of the others are filled in. Only the display name is given,
    // which is what a pattern filter matches against.
    GtkFileFilterInfo info{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, file, nullptr};
    EXPECT_TRUE(gtk_file_filter_filter(spreadsheet, &info)) << file;
  }
  GtkFileFilterInfo pdf{GTK_FILE_FILTER_DISPLAY_NAME, nullptr, nullptr, "laporan.pdf", nullptr};
  EXPECT_FALSE(gtk_file_filter_filter(spreadsheet, &pdf));
  g_slist_free(filters);

  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(pump_until([&] { return answer->answered; }));
  EXPECT_EQ(answer->text, "null");
}

TEST_F(GtkPlugins, MessageBoxButtonsSpeakIndonesianWhateverTheLocale) {
  struct Case {
    std::string buttons;
    std::vector<std::pair<int, const char*>> labels;
  };
  // A lone Ok button reads "Tutup", while the same response next to a cancel button reads "OK".
  // The affirmative response stands first in each case, and the test sends that one.
  const std::vector<Case> cases{
      {"YesNo", {{GTK_RESPONSE_YES, "Ya"}, {GTK_RESPONSE_NO, "Tidak"}}},
      {"Ok", {{GTK_RESPONSE_OK, "Tutup"}}},
      {"OkCancel", {{GTK_RESPONSE_OK, "OK"}, {GTK_RESPONSE_CANCEL, "Batal"}}},
  };
  for (const auto& c : cases) {
    auto answer = call("plugin:dialog|message", Json{{"message", "Hapus?"}, {"buttons", c.buttons}});
    GtkMessageDialog* dialog = nullptr;
    ASSERT_TRUE(pump_until([&] { return (dialog = find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG)); }));
    for (const auto& [response, label] : c.labels) {
      GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
      ASSERT_TRUE(button) << c.buttons << " " << response;
      // The label is compared as it is, without stripping underscores, so a mnemonic in it would
      // fail here.
      EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(button)), label) << c.buttons;
    }
    gtk_dialog_response(GTK_DIALOG(dialog), c.labels.front().first);
    ASSERT_TRUE(pump_until([&] { return answer->answered; }));
    EXPECT_EQ(answer->text, "true") << c.buttons;
    EXPECT_TRUE(pump_until([] { return !find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG); }));
  }
}

TEST_F(GtkPlugins, MessageBoxFollowsTheWindowsTheme) {
  // Dark comes first and light second, so the second round also proves that a theme set earlier
  // can be undone. The theme is set before each box opens.
  for (const auto theme : {WindowTheme::dark, WindowTheme::light}) {
    follow_window_theme(theme);
    auto answer = call("plugin:dialog|message", Json{{"message", "Tersimpan."}});
    GtkMessageDialog* dialog = nullptr;
    ASSERT_TRUE(pump_until([&] { return (dialog = find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG)); }));
    EXPECT_EQ(looks_dark(GTK_WIDGET(dialog)), theme == WindowTheme::dark) << window_theme_name(theme);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
    ASSERT_TRUE(pump_until([&] { return answer->answered; }));
    EXPECT_TRUE(pump_until([] { return !find_toplevel<GtkMessageDialog>(GTK_TYPE_MESSAGE_DIALOG); }));
  }
}

// The page proposes a file name only; the dialog opens where a user keeps
// documents (or at home without such a folder), never the working folder.
TEST_F(GtkPlugins, SaveDialogForAProposedNameOpensInTheDocumentsFolder) {
  const auto documents = test_home() / "Dokumen";
  for (const auto& expected : {documents, test_home()}) {
    // The second round removes the documents folder, which forces the dialog back to the home
    // folder.
    if (expected == test_home()) std::filesystem::remove_all(documents);
    auto answer = call("plugin:dialog|save", Json{{"defaultPath", "laporan-income.csv"}});
    GtkFileChooserDialog* dialog = nullptr;
    ASSERT_TRUE(
        pump_until([&] { return (dialog = find_toplevel<GtkFileChooserDialog>(GTK_TYPE_FILE_CHOOSER_DIALOG)); }));
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Simpan File");
    EXPECT_EQ(button_labels(GTK_DIALOG(dialog)), (std::vector<std::string>{"Simpan", "Batal"}));
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    EXPECT_STREQ(name, "laporan-income.csv");
    g_free(name);
    EXPECT_TRUE(pump_until([&] {
      gchar* current = gtk_file_chooser_get_current_folder(chooser);
      const bool there = current && expected == current;
      g_free(current);
      return there;
    })) << expected;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(pump_until([&] { return answer->answered; }));
    EXPECT_EQ(answer->text, Json((expected / "laporan-income.csv").string()).dump());
    // The user's choice is what grants access: after the dialog is accepted, the host's chosen
    // files admit exactly this path for writing.
    EXPECT_TRUE(host_->chosen.admits((expected / "laporan-income.csv").string(), command::FileUse::write));
  }
  // The home is shared by the whole test process, so the folder is put back for whatever runs
  // next.
  std::filesystem::create_directories(documents);
}

TEST_F(GtkPlugins, WindowQueriesReadTheMainWindow) {
  EXPECT_EQ(call("plugin:window|title", Json::object())->text, "\"Bukira — Pembukuan Bisnis\"");
  // Asked before the maximize toggle below, which could change the state.
  EXPECT_EQ(call("plugin:window|is_maximized", Json::object())->text, "false");
  EXPECT_EQ(call("plugin:window|is_resizable", Json::object())->text, "true");
  auto size = call("plugin:window|inner_size", Json::object());
  ASSERT_TRUE(size->ok) << size->text;
  // The width is the default size TestHost gave its window.
  EXPECT_EQ(Json::parse(size->text)["width"], 400);
  // An operation without a result answers JSON null.
  EXPECT_EQ(call("plugin:window|internal_toggle_maximize", Json::object())->text, "null");
  EXPECT_EQ(call("plugin:window|cursor_position", Json::object())->text,
            "Operasi plugin:window|cursor_position tidak didukung di platform ini");
}

// Each letter becomes a set of its two cases, while digits and dots stay as they are. The lone "*"
// is not turned into "*.*", so it also matches names without a dot.
TEST(ExtensionPattern, MatchesAnyLetterCase) {
  EXPECT_EQ(extension_pattern("csv"), "*.[cC][sS][vV]");
  EXPECT_EQ(extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(extension_pattern("7z"), "*.7[zZ]");
  EXPECT_EQ(extension_pattern("*"), "*");
}

}  // namespace
}  // namespace bukira::shell
