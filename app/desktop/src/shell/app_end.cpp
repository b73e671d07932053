// The application's end, and the page's storage the window keeps meanwhile
// and takes once more as it ends.

#include <optional>
#include <string>

#include "shell/app_shell.h"
#include "shell/origin.h"

namespace bukira::shell {

namespace {

// The text of a message from the application's own page, or nullopt.
std::optional<std::string> own_page_text(WebKitWebView* view, JSCValue* message) {
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  if (!uri || !is_app_url(uri) || !jsc_value_is_string(message)) return std::nullopt;
  char* text = jsc_value_to_string(message);
  std::string kept = text ? text : "";
  g_free(text);
  return kept;
}

void reply_nothing(JSCValue* message, WebKitScriptMessageReply* reply) {
  JSCValue* nothing = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, nothing);
  g_object_unref(nothing);
}

}  // namespace

// The page tells every change of its storage (public/kept-storage.js), and
// the whole storage when it finds nothing kept. Only the application's own
// page is listened to.
gboolean AppShell::on_storage_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                      gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  const auto text = own_page_text(shell->view_, message);
  if (auto change = text ? parse_storage_change(*text) : std::nullopt) shell->keep_page_storage(std::move(*change));
  reply_nothing(message, reply);
  return TRUE;
}

void AppShell::keep_page_storage(StorageChange change) {
  if (!page_storage_) return;
  page_storage_->apply(std::move(change));
  const FirstFrame frame = first_frame_of(*page_storage_->values());
  if (frame.theme != first_frame_.theme) apply_window_theme(frame.theme);
  first_frame_ = frame;
}

// The page hands over its storage through the function its start-up script
// defined (public/kept-storage.js): a document whose start-up script has not
// run has none, and its storage may still be WebKit's own, older than what
// is kept.
void AppShell::end(int code) {
  if (ending_) return;
  ending_ = true;
  note_book_rows();
  exit_code_ = code;
  if (window_) gtk_widget_hide(window_);
  const char* uri = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  if (!page_storage_ || !uri || !is_app_url(uri)) return finish_end();
  end_limit_ = g_timeout_add(kEndStorageLimitMs, &AppShell::on_end_limit, this);
  constexpr const char* kTakeStorage = "window.__bukira_take_storage()";
  webkit_web_view_evaluate_javascript(view_, kTakeStorage, -1, nullptr, nullptr, nullptr, &AppShell::on_storage_taken,
                                      this);
}

void AppShell::on_storage_taken(GObject* view, GAsyncResult* result, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
  if (value && jsc_value_is_string(value) && !shell->ended_) {
    char* text = jsc_value_to_string(value);
    if (auto all = parse_storage_values(text ? text : "")) shell->keep_page_storage(std::move(*all));
    g_free(text);
  }
  if (value) g_object_unref(value);
  shell->finish_end();
}

gboolean AppShell::on_end_limit(gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  shell->end_limit_ = 0;
  shell->finish_end();
  return G_SOURCE_REMOVE;
}

void AppShell::finish_end() {
  if (ended_) return;
  ended_ = true;
  if (end_limit_ != 0) g_source_remove(end_limit_);
  end_limit_ = 0;
  stop(exit_code_);
}

// The view asked to close, by the page (window.close()) or by the
// automation session, which counts on it being gone when it answers: the
// window goes at once, without taking the page's storage. Every change the
// page made before it asked has reached the window already: the page's
// messages arrive in the order it sent them.
void AppShell::on_view_close(WebKitWebView*, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  if (shell->ended_) return;
  shell->note_book_rows();
  shell->ending_ = true;
  shell->ended_ = true;
  if (shell->end_limit_ != 0) g_source_remove(shell->end_limit_);
  shell->end_limit_ = 0;
  if (shell->window_) gtk_widget_destroy(shell->window_);
}

// Closing the window from its frame, its menu or the keyboard ends the
// application in order; the window itself goes in end().
gboolean AppShell::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<AppShell*>(self)->end(0);
  return TRUE;
}

// A page whose window goes may get no more answers, or no more of its
// changes kept: what the book's calls change from here on reaches the cloud
// only by a push of the whole books (close_book).
void AppShell::note_book_rows() {
  if (!book_rows_at_end_ && bridge_.serving() && state_.db) book_rows_at_end_ = state_.db->changed_rows();
}

void AppShell::close_page_storage() {
  if (page_storage_) page_storage_->close();
}

}  // namespace bukira::shell
