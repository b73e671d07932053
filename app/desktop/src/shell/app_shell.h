#pragma once
// The desktop shell: the window "main" with its web view, the web context
// that serves the embedded files and keeps the browsing data, the command
// bridge, and the setup hook.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <cstdint>
#include <optional>
#include <thread>

#include "command/app_state.h"
#include "shell/app_context.h"
#include "shell/bridge.h"
#include "shell/page_storage.h"
#include "shell/plugins/chosen_files.h"
#include "shell/plugins/dialog_script.h"
#include "shell/plugins/plugins.h"
#include "shell/window_theme.h"

namespace bukira::shell {

enum class Automation { off, on };

// How long after its document has loaded the page starts at the latest when
// the document is not drawn (a window not shown). A shown window draws it
// well before, however busy the machine.
inline constexpr guint kPageStartLimitMs = 5000;
// How long the end of the application waits for the page to hand over its
// storage (a page busy with a long task, or a web process that no longer
// answers); past it, what the page told the window as it went is kept.
inline constexpr guint kEndStorageLimitMs = 2000;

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
  // commit (cut short past app::kBookCloseLimit), drops those not begun,
  // ends the book's thread and closes the book, whose log and index then
  // go (app::close_state). Where a call changed the books after the end
  // began, its answer may have reached a page that was going and queued no
  // change record for it: the kept page storage then asks the page to push
  // the books whole at its next cycle (kFullPushKey). Before
  // close_page_storage, so that this is kept too.
  void close_book();

  // The process's exit status once the main loop has ended.
  int exit_code() const { return exit_code_; }

  // Ends the application in order, whoever asks (the window closed from its
  // frame or its menu, the updater, a signal): the window goes at once;
  // the page's storage as the page holds it at this moment is taken and
  // kept; then the main loop ends with `code`. Main thread only; a second
  // call does nothing.
  void end(int code);
  // After the main loop has ended: returns once the page's storage is in
  // its file.
  void close_page_storage();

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
  static gboolean on_storage_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                     gpointer self);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_storage_taken(GObject* view, GAsyncResult* result, gpointer self);
  static gboolean on_end_limit(gpointer self);
  // The page's storage changed: kept, and the window follows its theme.
  void keep_page_storage(StorageChange change);
  // Notes what the book's calls have changed as the end begins (close_book).
  void note_book_rows();
  // The last step of end(): the main loop ends.
  void finish_end();
  // Ends the main loop with `code` (main thread only).
  void stop(int code);
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean on_view_drawn(GtkWidget* view, cairo_t* cr, gpointer self);
  static gboolean on_view_event(GtkWidget* view, GdkEvent* event, gpointer self);
  static gboolean on_page_start_limit(gpointer self);
  static gboolean on_frame_drawn(gpointer self);
  struct PaintWait;
  static void on_document_painted(GObject* view, GAsyncResult* result, gpointer wait);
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
  std::unique_ptr<PageStorage> page_storage_;  // null: no data folder, nothing kept
  FirstFrame first_frame_;                     // what the page's kept storage makes
  std::string page_start_;                     // page_start_script, made at the first load
  bool page_start_pending_ = false;            // the loaded document's start-up script has not run
  guint page_start_limit_ = 0;                 // source: no frame came in time
  guint page_start_after_frame_ = 0;           // source: a frame has been drawn
  unsigned page_load_ = 0;                     // counts the documents loaded, so a late answer is told apart
  bool document_painted_ = false;              // the web process has handed over the document's first frame
  bool ending_ = false;                        // end() has begun
  bool ended_ = false;                         // end() has finished: the main loop ends
  std::optional<int64_t> book_rows_at_end_;    // the rows the book's calls had changed as the end began
  guint end_limit_ = 0;                        // source: the page did not hand its storage over in time
  int exit_code_ = 0;
  std::thread setup_thread_;
};

}  // namespace bukira::shell
