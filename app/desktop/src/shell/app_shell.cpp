#include "shell/app_shell.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/file_paths.h"
#include "lib/setup.h"
#include "shell/config.h"
#include "shell/main_thread.h"
#include "shell/origin.h"
#include "shell/plugins/gtk_services.h"
#include "shell/scheme.h"

namespace bukira::shell {

// The document an answer after its paint belongs to.
struct AppShell::PaintWait {
  AppShell* shell;
  unsigned load;
};

namespace {

// The key under which a failed download keeps its outcome until it finishes.
constexpr const char* kDownloadOutcome = "bukira-download-outcome";
// The page's ask for its organisation's books to go up whole at its next
// cycle, until a push of them succeeds (services/syncQueue.ts).
constexpr const char* kFullPushKey = "bukira-full-push";
constexpr const char* kDownloadEnded = "window.dispatchEvent(new CustomEvent('bukira-download', { detail: outcome }));";

const WindowSettings& main_window_settings(const AppContext& context) {
  return context.config.windows.front();
}

// What starts the page once its document is on the screen: the page's
// settings as window.__BUKIRA_CONFIG__ (JSON text), then the start-up scripts
// the front-end build carries. The document itself runs no script, so
// nothing holds its first paint back.
std::string page_start_script(const AssetTable& assets) {
  std::string source = "window.__BUKIRA_CONFIG__ = " + page_config_json(effective_config()) + ";\n";
  for (const std::string_view key : kPageStartScripts) {
    const Asset* script = find_asset(assets, key);
    if (!script) continue;
    if (auto text = decompress_asset(*script)) source.append(*text).append("\n");
  }
  return source;
}

void open_in_default_browser(const char* uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) g_clear_error(&error);
}

// The save dialog of a download: the name the page gave (no folder of its
// own), filtered on its extension.
FileDialogRequest download_dialog(const char* suggested_name) {
  gchar* base = g_path_get_basename(suggested_name && *suggested_name ? suggested_name : "unduhan");
  std::string name = base;
  g_free(base);
  if (name == "." || name == "/" || name == "..") name = "unduhan";
  FileDialogRequest request;
  request.action = FileAction::save;
  request.default_path = name;
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
    const std::string extension = name.substr(dot + 1);
    std::string label = extension;
    for (char& c : label) c = g_ascii_toupper(c);
    request.filters.push_back(FileFilter{label, {extension}});
  }
  return request;
}

}  // namespace

AppShell::AppShell(AppContext context, Automation automation)
    : context_(std::move(context)),
      automation_(automation),
      bridge_(state_, *this, main_window_settings(context_).label) {
  state_.spawn = [this](std::function<void()> task) { run_in_background(std::move(task)); };
  if (automation_ == Automation::on) dialog_script_ = std::make_unique<DialogScript>();
  state_.cloud.base_url = effective_config().cloud_url;
}

AppShell::~AppShell() {
  clear_page_start_sources();
  if (web_context_) g_object_unref(web_context_);
  if (theme_css_) g_object_unref(theme_css_);
}

WebKitWebContext* AppShell::create_web_context() {
  // Browsing data (browser storage included) lives beside the database; when
  // the data folder cannot be named the setup hook stops the process anyway.
  WebKitWebsiteDataManager* manager = nullptr;
  if (auto data_dir = app::app_data_dir()) {
    const std::string data = data_dir->string();
    const std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / context_.config.identifier).string();
    manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                              cache.c_str(), nullptr);
  } else {
    manager = webkit_website_data_manager_new_ephemeral();
  }
  WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  register_app_scheme(web_context, context_.assets, content_security_policy(effective_config().cloud_url),
                      [this](std::string document) { return with_first_frame(document, first_frame_); });
  // Every download is the shell's: a file the page built goes where the user
  // says in the save dialog, anything else is refused. WebKit's default would
  // drop it silently into the downloads folder.
  g_signal_connect(web_context, "download-started", G_CALLBACK(&AppShell::on_download_started), this);
  if (automation_ == Automation::on) {
    webkit_web_context_set_automation_allowed(web_context, TRUE);
    g_signal_connect(web_context, "automation-started", G_CALLBACK(&AppShell::on_automation_started), this);
  }
  return web_context;
}

void AppShell::open_main_window() {
  const WindowSettings& settings = main_window_settings(context_);
  // The first frame, before the web process has drawn anything, already has
  // the page's background of the theme the page keeps, and the page document
  // is served with that theme and first screen written in.
  if (auto data_dir = app::app_data_dir()) {
    page_storage_ = std::make_unique<PageStorage>(page_storage_file(*data_dir));
    const auto& kept = page_storage_->values();
    first_frame_ = kept ? first_frame_of(*kept) : first_frame_kept_before(*data_dir);
  }
  web_context_ = create_web_context();

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "is-controlled-by-automation",
                                       automation_ == Automation::on, nullptr));
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view_);
  bridge_.attach(content, view_);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bukiraStorage", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::bukiraStorage",
                   G_CALLBACK(&AppShell::on_storage_message), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&AppShell::on_load_changed), this);
  g_signal_connect_after(view_, "draw", G_CALLBACK(&AppShell::on_view_drawn), this);
  g_signal_connect(view_, "event", G_CALLBACK(&AppShell::on_view_event), this);
  if (dialog_script_) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bukiraAutomation", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::bukiraAutomation",
                     G_CALLBACK(&AppShell::on_automation_message), this);
  }
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&AppShell::on_decide_policy), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(&AppShell::on_script_dialog), this);
  // The load starts the web process, which then starts while the window is made.
  const std::string page = std::string(kAppStartUrl) + settings.page;
  webkit_web_view_load_uri(view_, page.c_str());

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<gint>(settings.width),
                              static_cast<gint>(settings.height));
  GdkGeometry limits{};
  limits.min_width = static_cast<gint>(settings.min_width);
  limits.min_height = static_cast<gint>(settings.min_height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &limits, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(GTK_WINDOW(window_), settings.centred ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  gtk_window_set_resizable(GTK_WINDOW(window_), settings.resizable);

  const WindowIcon& icon = context_.default_window_icon;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                               icon.width * 4, nullptr, nullptr);
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
  g_object_unref(pixbuf);

  g_signal_connect(view_, "close", G_CALLBACK(&AppShell::on_view_close), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&AppShell::on_delete_event), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                     auto* shell = static_cast<AppShell*>(self);
                     shell->window_ = nullptr;
                     shell->view_ = nullptr;
                     shell->stop(shell->exit_code_);
                   }),
                   this);

  apply_window_theme(first_frame_.theme);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(window_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void AppShell::apply_window_theme(WindowTheme theme) {
  follow_window_theme(theme);
  const std::string colour(window_background(theme));
  GdkRGBA rgba{};
  if (!gdk_rgba_parse(&rgba, colour.c_str())) return;
  if (view_) webkit_web_view_set_background_color(view_, &rgba);
  if (!window_) return;
  if (!theme_css_) {
    theme_css_ = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(theme_css_),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  const std::string css = "window { background-color: " + colour + "; }";
  gtk_css_provider_load_from_data(theme_css_, css.c_str(), -1, nullptr);
}

// The page document is loaded: its first frame is on its way to the screen,
// drawn without any script. The page's start-up script runs once that frame
// has been drawn in the window: run earlier, its work in the web process and
// the calls it makes of this thread would hold the frame back, and on a busy
// machine the frame would never show. The web view's own draws do not say
// that the frame is there (the view draws its background before the web
// process has painted anything), so the page is asked to answer after its
// next paint; the window draws once that answer is in, and the page starts
// after that draw. It starts at once before any input reaches the page (so
// the page keeps every click and key), after kPageStartLimitMs when the
// document is not drawn (a window not shown), and at once under automation,
// whose commands may act on the page before it is drawn.
void AppShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  if (event == WEBKIT_LOAD_STARTED) {
    // A start still due belongs to the document being left.
    shell->page_start_pending_ = false;
    shell->document_painted_ = false;
    ++shell->page_load_;
    shell->clear_page_start_sources();
  }
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !is_app_url(uri)) return;
  shell->page_start_pending_ = true;
  if (shell->automation_ == Automation::on) {
    shell->start_page();
    return;
  }
  shell->clear_page_start_sources();
  shell->page_start_limit_ = g_timeout_add(kPageStartLimitMs, &AppShell::on_page_start_limit, self);
  // A rendering update runs the animation-frame callback before it paints;
  // the timer set there runs after the paint has been handed to the window.
  static constexpr std::string_view kAfterPaint =
      "await new Promise((painted) => requestAnimationFrame(() => setTimeout(painted, 0)));";
  webkit_web_view_call_async_javascript_function(view, kAfterPaint.data(), static_cast<gssize>(kAfterPaint.size()),
                                                 nullptr, nullptr, nullptr, nullptr, &AppShell::on_document_painted,
                                                 new PaintWait{shell, shell->page_load_});
}

void AppShell::on_document_painted(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PaintWait> wait(static_cast<PaintWait*>(data));
  if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, nullptr))
    g_object_unref(value);
  AppShell* shell = wait->shell;
  if (!shell->page_start_pending_ || wait->load != shell->page_load_ || !shell->view_) return;
  // Handed over before this answer: the next draw shows it.
  shell->document_painted_ = true;
  gtk_widget_queue_draw(GTK_WIDGET(shell->view_));
}

gboolean AppShell::on_view_drawn(GtkWidget*, cairo_t*, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  // Once this frame, the document's, has reached the window.
  if (shell->page_start_pending_ && shell->document_painted_ && shell->page_start_after_frame_ == 0)
    shell->page_start_after_frame_ = g_idle_add(&AppShell::on_frame_drawn, self);
  return FALSE;
}

gboolean AppShell::on_view_event(GtkWidget*, GdkEvent* event, gpointer self) {
  switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_KEY_PRESS:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
      static_cast<AppShell*>(self)->start_page();
      break;
    default:
      break;
  }
  return FALSE;
}

// Each source ends by returning; only the other one is removed.
gboolean AppShell::on_page_start_limit(gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  shell->page_start_limit_ = 0;
  shell->start_page();
  return G_SOURCE_REMOVE;
}

gboolean AppShell::on_frame_drawn(gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  shell->page_start_after_frame_ = 0;
  shell->start_page();
  return G_SOURCE_REMOVE;
}

void AppShell::clear_page_start_sources() {
  if (page_start_limit_ != 0) g_source_remove(page_start_limit_);
  if (page_start_after_frame_ != 0) g_source_remove(page_start_after_frame_);
  page_start_limit_ = 0;
  page_start_after_frame_ = 0;
}

void AppShell::start_page() {
  if (!page_start_pending_ || !view_) return;
  page_start_pending_ = false;
  clear_page_start_sources();
  if (page_start_.empty()) page_start_ = page_start_script(context_.assets);
  // What the window keeps of the page's storage goes in front: the page
  // takes it back before anything reads its storage (null: nothing kept yet).
  const auto* kept = page_storage_ && page_storage_->values() ? &*page_storage_->values() : nullptr;
  const std::string source =
      "window.__BUKIRA_KEPT_STORAGE__ = " + (kept ? page_storage_text(*kept) : "null") + ";\n" + page_start_;
  const std::string source_uri = std::string(kAppStartUrl) + "start-up.js";
  webkit_web_view_evaluate_javascript(view_, source.data(), static_cast<gssize>(source.size()), nullptr,
                                      source_uri.c_str(), nullptr, nullptr, nullptr);
}

// The end-to-end harness's side door, under --automation only: it sets the
// answers of the next dialogs ({"answerDialogs": {...}}), reads back the
// dialogs answered ({"dialogCalls": true}) and takes the page's alerts the
// window closed ({"alerts": true}).
gboolean AppShell::on_automation_message(WebKitUserContentManager*, JSCValue* message,
                                         WebKitScriptMessageReply* webkit_reply, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  command::Reply reply = reply_channel(webkit_reply, jsc_value_get_context(message));
  const char* uri = shell->view_ ? webkit_web_view_get_uri(shell->view_) : nullptr;
  if (!shell->dialog_script_ || !uri || !is_app_url(uri)) {
    reply.reject("not allowed");
    return TRUE;
  }
  command::Json body;
  try {
    body = command::parse_json(to_json_text(message));
  } catch (const std::exception&) {
    body = nullptr;
  }
  if (body.is_object() && body.contains("answerDialogs")) {
    auto set = shell->dialog_script_->set_answers(body["answerDialogs"]);
    if (!set) {
      reply.reject(set.error().message);
    } else {
      reply.resolve("null");
    }
  } else if (body.is_object() && body.contains("dialogCalls")) {
    reply.resolve(command::to_json_text(shell->dialog_script_->calls()));
  } else if (body.is_object() && body.contains("alerts")) {
    reply.resolve(command::to_json_text(shell->dialog_script_->take_alerts()));
  } else {
    reply.reject("expected answerDialogs, dialogCalls or alerts");
  }
  return TRUE;
}

void AppShell::on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  if (!shell->view_ || webkit_download_get_web_view(download) != shell->view_ || !uri || !is_own_download(uri)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(&AppShell::on_decide_destination), shell);
  g_signal_connect(download, "failed", G_CALLBACK(&AppShell::on_download_failed), shell);
  g_signal_connect(download, "finished", G_CALLBACK(&AppShell::on_download_finished), shell);
}

// The download waits (handled asynchronously) until the user has chosen
// where it goes, or is cancelled with the dialog.
gboolean AppShell::on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  g_object_ref(download);
  choose_save_path(*shell, download_dialog(suggested_name), [shell, download](std::optional<std::string> path) {
    auto data_dir = app::app_data_dir();
    if (!path) {
      webkit_download_cancel(download);
    } else if (data_dir && lies_within(*path, *data_dir)) {
      webkit_download_cancel(download);
      shell->tell(std::string(kDataFolderRefused));
    } else {
      // The save dialog has asked before replacing an existing file.
      webkit_download_set_allow_overwrite(download, TRUE);
      gchar* destination = g_filename_to_uri(path->c_str(), nullptr, nullptr);
      if (destination) {
        webkit_download_set_destination(download, destination);
        g_free(destination);
      } else {
        webkit_download_cancel(download);
      }
    }
    g_object_unref(download);
  });
  return TRUE;
}

// A download that failed is finished afterwards; it keeps how it failed
// for that moment. A cancelled save dialog cancels the download.
void AppShell::on_download_failed(WebKitDownload* download, GError* error, gpointer self) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) {
    g_object_set_data(G_OBJECT(download), kDownloadOutcome, const_cast<char*>("cancelled"));
    return;
  }
  g_object_set_data(G_OBJECT(download), kDownloadOutcome, const_cast<char*>("failed"));
  static_cast<AppShell*>(self)->tell(std::string("Gagal menyimpan file: ") + (error ? error->message : ""));
}

void AppShell::on_download_finished(WebKitDownload* download, gpointer self) {
  const auto* outcome = static_cast<const char*>(g_object_get_data(G_OBJECT(download), kDownloadOutcome));
  static_cast<AppShell*>(self)->report_download(outcome ? outcome : "saved");
}

// The page learns the end of its download from the event "bukira-download"
// on its window, the outcome as the event's detail: it says a file was saved
// only when it was.
void AppShell::report_download(const char* outcome) {
  if (!view_) return;
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "outcome", "s", outcome);
  webkit_web_view_call_async_javascript_function(view_, kDownloadEnded, -1, g_variant_dict_end(&arguments), nullptr,
                                                 nullptr, nullptr, nullptr, nullptr);
}

void AppShell::tell(const std::string& message) {
  MessageRequest request;
  request.message = message;
  request.title = std::string("Bukira");
  request.kind = MessageKind::error;
  GtkServices(*this).show_message(request, [](bool) {});
}

void AppShell::present_main_window() {
  if (window_ && !ending_) gtk_window_present(GTK_WINDOW(window_));
}

Result<void> AppShell::setup() {
  // The plug-ins need no registration step: the router is their one entry
  // point and reads its settings from the effective configuration.
  auto data_dir = app::app_data_dir();
  if (!data_dir) return std::move(data_dir).error();
  return app::setup_state(state_, *data_dir);
}

void AppShell::start_setup() {
  // Nothing but this thread touches the shared state until the bridge serves,
  // which it starts on the main thread once the state is complete.
  setup_thread_ = std::thread([this] {
    Result<void> ready = Error{"the setup hook did not finish"};
    try {
      ready = setup();
    } catch (const std::exception& e) {
      ready = Error{e.what()};
    }
    run_on_main_thread([this, ready = std::move(ready)] {
      if (!ready) {
        std::fprintf(stderr, "%s\n", ready.error().message.c_str());
        end(1);
        return;
      }
      bridge_.start_serving();
    });
  });
}

void AppShell::wait_for_setup() {
  if (setup_thread_.joinable()) setup_thread_.join();
}

void AppShell::close_book() {
  app::end_book_calls(state_);
  if (book_rows_at_end_) {
    if (auto organization = app::organization_changed_since(state_, *book_rows_at_end_)) {
      keep_page_storage(StorageSet{kFullPushKey, std::move(*organization)});
    }
  }
  if (auto closed = app::close_state(state_); !closed)
    std::fprintf(stderr, "the book's log stays beside it: %s\n", closed.error().message.c_str());
}

void AppShell::stop(int code) {
  exit_code_ = code;
  if (gtk_main_level() > 0) gtk_main_quit();
}

// The page's alert and confirm boxes are the application's own message boxes,
// titled "Bukira" like every other and with Indonesian buttons, not WebKit's
// page-titled ones. Prompts and leave-page questions keep WebKit's own dialog.
// In a window driven by automation no native box can be clicked: an alert,
// whose one answer is to close it, is closed at once and kept for the
// harness; a confirm keeps WebKit's dialog, which the session answers.
gboolean AppShell::on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self) {
  auto* shell = static_cast<AppShell*>(self);
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  MessageRequest request;
  request.message = webkit_script_dialog_get_message(dialog);
  request.title = std::string("Bukira");
  request.buttons = type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? MessageButtons::ok_cancel : MessageButtons::ok;
  if (webkit_web_view_is_controlled_by_automation(view)) {
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT || !shell->dialog_script_) return FALSE;
    // Handled without a reference: WebKit closes the dialog once the signal returns.
    shell->dialog_script_->record_alert(request);
    return TRUE;
  }
  webkit_script_dialog_ref(dialog);
  GtkServices(*shell).show_message(request, [dialog, type](bool accepted) {
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, accepted);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
}

GtkWindow* AppShell::parent_window() {
  return GTK_WINDOW(window_);
}

void AppShell::run_in_background(std::function<void()> task) {
  std::thread([task = std::move(task)] {
    try {
      task();
    } catch (...) {
      // A task answers its own call; nothing may escape into the thread's end.
    }
  }).detach();
}

void AppShell::quit_application(int exit_code) {
  run_on_main_thread([this, exit_code] { end(exit_code); });
}

gboolean AppShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const auto initiator = webkit_navigation_action_is_user_gesture(action) ? Initiator::user : Initiator::script;
  switch (decide_navigation(uri ? uri : "", initiator)) {
    case NavigationVerdict::allow:
      // The application has one window: a request for a new one stays refused.
      if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    case NavigationVerdict::open_outside:
      webkit_policy_decision_ignore(decision);
      open_in_default_browser(uri);
      return TRUE;
    case NavigationVerdict::refuse:
      webkit_policy_decision_ignore(decision);
      return TRUE;
  }
  return FALSE;
}

void AppShell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
  const auto& package = static_cast<AppShell*>(self)->context_.package;
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, package.name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(package.version.major),
                                      static_cast<guint64>(package.version.minor),
                                      static_cast<guint64>(package.version.patch));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&AppShell::on_create_automation_view), self);
}

WebKitWebView* AppShell::on_create_automation_view(WebKitAutomationSession*, gpointer self) {
  return static_cast<AppShell*>(self)->view_;
}

}  // namespace bukira::shell
