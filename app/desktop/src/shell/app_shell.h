#pragma once
// The desktop shell: the window "main" with its web view, the web context
// that serves the embedded files and keeps the browsing data, the command
// bridge, and the setup hook.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "command/app_state.h"
#include "shell/app_context.h"
#include "shell/bridge.h"
#include "shell/plugins/chosen_files.h"
#include "shell/plugins/dialog_script.h"
#include "shell/plugins/plugins.h"
#include "shell/window_theme.h"

namespace bukira::shell {

enum class Automation { off, on };

// How long after its document has loaded the page starts at the latest when
// the window draws no frame.
inline constexpr guint kPageStartLimitMs = 100;

class AppShell final : public PluginHost {
 public:
  AppShell(AppContext context, Automation automation);
  ~AppShell() override;
  AppShell(const AppShell&) = delete;
  AppShell& operator=(const AppShell&) = delete;

  // Creates the window and its web view, shows it and starts loading the page.
  void open_main_window();
  // Brings the window to the front (another start on the same data folder).
  void present_main_window();

  // The setup hook: plug-ins, data folder, database, advisor provider; then
  // the bridge serves. Runs on a thread of its own, so that the main loop
  // meanwhile draws the window and starts the web view's processes; the
  // bridge keeps the page's calls until it ends. A failure prints the fatal
  // start-up message and ends the main loop with 1.
  void start_setup();
  // Waits for the setup hook to end (after the main loop has ended).
  void wait_for_setup();
  // After the main loop has ended, when the window is gone and the bridge
  // takes no more calls: lets the call under way on the book finish and
  // commit, drops those not begun, and ends the book's thread.
  void close_book();

  // The process's exit status once the main loop has ended.
  int exit_code() const { return exit_code_; }

  // Ends the main loop with `code` (main thread only).
  void stop(int code);

  GtkWindow* parent_window() override;
  void run_in_background(std::function<void()> task) override;
  void quit_application(int exit_code) override;
  ChosenFiles& chosen_files() override { return chosen_files_; }
  DialogScript* dialog_script() override { return dialog_script_.get(); }

 private:
  WebKitWebContext* create_web_context();
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession*, gpointer self);
  static WebKitWebView* on_create_automation_view(WebKitAutomationSession*, gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
  static gboolean on_theme_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                   gpointer self);
  static gboolean on_first_screen_message(WebKitUserContentManager*, JSCValue* message,
                                          WebKitScriptMessageReply* reply, gpointer self);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_view_drawn(GtkWidget* view, cairo_t* cr, gpointer self);
  static gboolean on_view_event(GtkWidget* view, GdkEvent* event, gpointer self);
  static gboolean on_page_start_limit(gpointer self);
  static gboolean on_frame_drawn(gpointer self);
  // Runs the page's start-up script once per loaded document (main thread).
  void start_page();
  void clear_page_start_sources();
  static gboolean on_automation_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                        gpointer self);
  static void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self);
  static gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer self);
  static void on_download_failed(WebKitDownload* download, GError* error, gpointer self);
  static void on_download_finished(WebKitDownload* download, gpointer self);
  // Tells the page how its download ended: "saved", "cancelled" or "failed".
  void report_download(const char* outcome);
  // Shows a message box over the window, answered by nobody.
  void tell(const std::string& message);
  // Colours the window and the web view's background in `theme`.
  void apply_window_theme(WindowTheme theme);
  // Data folder, database and advisor provider into the shared state.
  Result<void> setup();

  AppContext context_;
  Automation automation_;
  command::AppState state_;
  CommandBridge bridge_;
  ChosenFiles chosen_files_;
  std::unique_ptr<DialogScript> dialog_script_;  // only under automation
  WebKitWebContext* web_context_ = nullptr;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GtkCssProvider* theme_css_ = nullptr;
  std::filesystem::path theme_file_;             // empty: no data folder, nothing kept
  WindowTheme kept_theme_ = WindowTheme::light;  // what theme_file_ holds
  std::filesystem::path first_screen_file_;       // empty: no data folder, nothing kept
  FirstScreen kept_first_screen_ = FirstScreen::sign_in;  // what first_screen_file_ holds
  std::string page_start_;                                // page_start_script, made at the first load
  bool page_start_pending_ = false;                       // the loaded document's start-up script has not run
  guint page_start_limit_ = 0;                            // source: no frame came in time
  guint page_start_after_frame_ = 0;                      // source: a frame has been drawn
  int exit_code_ = 0;
  std::thread setup_thread_;
};

}  // namespace bukira::shell
