/*
 * Carries out the page's native requests with GTK, GIO and libsecret: dialogs, opening an address,
 * secrets, and queries about the window. Dialogs, addresses and secrets are answered later: the
 * request puts its completion into a Once on the heap and passes that along as the callback's
 * data. For a dialog the signal connection owns the Once and deletes it when the connection ends;
 * for the other calls the finishing callback takes it into a unique_ptr. Window queries are
 * answered at once from the host's window. GTK is not thread-safe, so these methods belong on the
 * thread that runs its main loop.
 */
#include "shell/plugins/gtk_services.h"

#include <gtk/gtk.h>
#include <libsecret/secret.h>

#include <memory>

namespace bukira::shell {

namespace {

// Holds a completion that must run exactly once: when the signal or the
// asynchronous call does not deliver an answer (the dialog was destroyed with
// its parent), the destructor gives the fallback answer.
template <class... A>
class Once {
 public:
  // The fallback is handed the completion itself, so each kind of request can choose its own
  // answer: false, an empty list or an error.
  Once(std::function<void(A...)> done, std::function<void(const std::function<void(A...)>&)> fallback)
      : done_(std::move(done)), fallback_(std::move(fallback)) {}
  // A completion that has already run was cleared by the call operator, so the fallback cannot
  // answer a second time.
  ~Once() {
    if (done_) fallback_(done_);
  }
  void operator()(A... args) {
    if (!done_) return;
    auto done = std::move(done_);
    // A moved-from std::function is left in an unspecified state, so it is emptied explicitly.
    // This comes before the call, so that a completion which leads back here finds nothing to run.
    done_ = nullptr;
    done(std::forward<A>(args)...);
  }

 private:
  std::function<void(A...)> done_;
  std::function<void(const std::function<void(A...)>&)> fallback_;
};

// Has the signature GObject expects for releasing a handler's data. It runs when the connection
// ends, also when the dialog is destroyed unanswered, and the Once then gives its fallback.
template <class T>
void delete_data(gpointer data, GClosure*) {
  delete static_cast<T*>(data);
}

GtkMessageType message_type(MessageKind kind) {
  switch (kind) {
    case MessageKind::warning:
      return GTK_MESSAGE_WARNING;
    case MessageKind::error:
      return GTK_MESSAGE_ERROR;
    case MessageKind::info:
      break;
  }
  return GTK_MESSAGE_INFO;
}

// The response ids chosen here are the ones on_message_response tests: YES or OK counts as
// accepted. Anything else, such as NO, CANCEL or the dialog being closed, counts as declined.
void add_buttons(GtkDialog* dialog, MessageButtons buttons) {
  const ButtonLabels& labels = kMessageButtonLabels[static_cast<size_t>(buttons)];
  const bool yes_no = buttons == MessageButtons::yes_no;
  if (!labels.decline.empty())
    gtk_dialog_add_button(dialog, std::string(labels.decline).c_str(), yes_no ? GTK_RESPONSE_NO : GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(dialog, std::string(labels.accept).c_str(), yes_no ? GTK_RESPONSE_YES : GTK_RESPONSE_OK);
}

using MessageDone = Once<bool>;
using FilesDone = Once<std::vector<std::string>>;
using SecretDone = Once<Result<std::optional<std::string>>>;
using VoidDone = Once<Result<void>>;

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  (*static_cast<MessageDone*>(data))(response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK);
  // The answer is given first. Destroying the dialog ends the signal connection, which in turn
  // frees the Once.
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

// Any response but ACCEPT leaves the list empty, which is how a cancelled dialog is reported.
void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::vector<std::string> paths;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* item = files; item; item = item->next) {
      if (item->data) paths.emplace_back(static_cast<const char*>(item->data));
    }
    // The list and its strings belong to the caller and have been copied into `paths` by now.
    g_slist_free_full(files, g_free);
  }
  (*static_cast<FilesDone*>(data))(std::move(paths));
  // A native chooser is no widget that GTK keeps alive: the reference from its creation was held
  // while it was open and is dropped here, which also releases the handler's data.
  g_object_unref(dialog);
}

void on_uri_launched(GObject*, GAsyncResult* result, gpointer data) {
  // Takes back the Once that open_uri gave away as a plain pointer, so it is freed on every way
  // out.
  std::unique_ptr<VoidDone> done(static_cast<VoidDone*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    (*done)(Result<void>{});
  } else {
    (*done)(Error{std::string("Alamat tidak dapat dibuka: ") + (error ? error->message : "alasan tidak diketahui")});
    g_clear_error(&error);
  }
}

// Lookup, store and clear must use the same schema, since its name is matched along with the "key"
// attribute. The entry with a null name ends the attribute list.
const SecretSchema* secret_schema() {
  static const SecretSchema schema = {
      "com.bukira.app",
      SECRET_SCHEMA_NONE,
      {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}}};
  return &schema;
}

Error secret_service_unavailable() {
  return Error{std::string(kSecretServiceUnavailable)};
}

// No session bus, or nobody on it offers the Secret Service: the page then
// keeps the token where it kept it before. A service that is there and
// refuses (a locked keyring left closed, an access denied) is another failure.
Error secret_failure(GError* error) {
  // Any GIO error but a cancellation, and any failure to start a process, counts as a missing
  // service. D-Bus errors begin as not missing, and the switch picks out those that mean nobody
  // answers. An access denied on the bus therefore keeps its own message.
  bool missing = error->domain == G_IO_ERROR ? error->code != G_IO_ERROR_CANCELLED : error->domain == G_SPAWN_ERROR;
  if (error->domain == G_DBUS_ERROR) {
    switch (error->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_FILE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        missing = true;
        break;
      default:
        break;
    }
  }
  // Takes the D-Bus error name off the front of the message, so it has to happen before the
  // message is copied.
  if (g_dbus_error_is_remote_error(error)) g_dbus_error_strip_remote_error(error);
  Error failure =
      missing ? secret_service_unavailable() : Error{std::string("Secret Service gagal: ") + error->message};
  // The error is consumed here. The caller's own pointer is not reset, so it must not be used
  // after this call.
  g_clear_error(&error);
  return failure;
}

void on_secret_looked_up(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<SecretDone> done(static_cast<SecretDone*>(data));
  GError* error = nullptr;
  // Null without an error means that nothing is stored under the key; that is a success with an
  // empty optional, not a failure.
  gchar* value = secret_password_lookup_finish(result, &error);
  if (error) {
    (*done)(secret_failure(error));
    return;
  }
  std::optional<std::string> text;
  if (value) {
    text = value;
    // Memory from libsecret has its own release function, which clears the text before freeing it.
    secret_password_free(value);
  }
  (*done)(std::move(text));
}

void on_secret_stored(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<VoidDone> done(static_cast<VoidDone*>(data));
  GError* error = nullptr;
  // A store can report false without setting an error; secret_failure reads the error's fields, so
  // that case needs a message of its own.
  if (!secret_password_store_finish(result, &error) || error) {
    (*done)(error ? secret_failure(error) : Error{"Secret Service gagal: nilai tidak tersimpan"});
    return;
  }
  (*done)(Result<void>{});
}

void on_secret_cleared(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<VoidDone> done(static_cast<VoidDone*>(data));
  GError* error = nullptr;
  secret_password_clear_finish(result, &error);  // false without an error: there was nothing to remove
  if (error) {
    (*done)(secret_failure(error));
    return;
  }
  (*done)(Result<void>{});
}

// The fallback for secret requests: if the callback never ran, the page hears that the service is
// unavailable.
template <class T>
void fail_unanswered(const std::function<void(Result<T>)>& done) {
  done(secret_service_unavailable());
}

// A window that is not realized has no GdkWindow yet, and then counts as having none of the
// states.
bool has_state(GtkWindow* window, GdkWindowState state) {
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  return gdk && (gdk_window_get_state(gdk) & state);
}

// GTK measures in logical pixels and the page is given physical ones: 800 by 600 at scale 2
// becomes 1600 by 1200.
command::Json physical_size(int width, int height, int scale) {
  return command::Json{{"width", width * scale}, {"height", height * scale}};
}

}  // namespace

// Makes the filter match in either case: "mp3" gives "*.[mM][pP]3", which also finds "A.MP3". The
// extension is expected without its dot, and "*" stands for all files.
std::string extension_pattern(std::string_view extension) {
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    // Upper and lower case ASCII letters lie 32 apart ('P' is 80, 'p' is 112). Digits and other
    // bytes come out equal in both and are added as they are.
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (lower != upper) {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// GLib gives null when no documents folder is set up, and a folder that is set up may have been
// deleted; both cases end in the home folder.
std::string documents_folder() {
  const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  if (documents && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
  return g_get_home_dir();
}

void follow_window_theme(WindowTheme theme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  // Setting the value, even to the one it has, makes GTK load its theme
  // again: about 20 ms on this thread before the window first shows.
  gboolean dark = FALSE;
  // g_object_get writes a whole gboolean, which is an int, so a C++ bool could not take its place
  // here.
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  if (static_cast<bool>(dark) != (theme == WindowTheme::dark))
    g_object_set(settings, "gtk-application-prefer-dark-theme", theme == WindowTheme::dark, nullptr);
}

void GtkServices::show_message(const MessageRequest& request, std::function<void(bool)> done) {
  // The message is passed as an argument to "%s", so a percent sign in it is shown and not read as
  // a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      host_.parent_window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(request.kind), GTK_BUTTONS_NONE, "%s", request.message.c_str());
  add_buttons(GTK_DIALOG(dialog), request.buttons);
  gtk_window_set_title(GTK_WINDOW(dialog), request.title ? request.title->c_str() : "Bukira");
  // If the parent window takes the dialog down with it, no response arrives and the completion
  // gets false, the same as declining.
  auto* state = new MessageDone(std::move(done), [](const std::function<void(bool)>& d) { d(false); });
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_message_response), state, &delete_data<MessageDone>,
                        static_cast<GConnectFlags>(0));
  gtk_widget_show(dialog);
}

void GtkServices::choose_files(const FileDialogRequest& request, std::function<void(std::vector<std::string>)> done) {
  // Saving takes precedence over `directory`, which chooses a folder only when opening.
  const GtkFileChooserAction action = request.action == FileAction::save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : request.directory                ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                         : GTK_FILE_CHOOSER_ACTION_OPEN;
  const bool save = request.action == FileAction::save;
  const char* title = request.title ? request.title->c_str() : save ? "Simpan File" : "Pilih File";
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title, host_.parent_window(), action, save ? "Simpan" : "Pilih", "Batal");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  // The answer is read as file names, so places without a local path are kept out.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (request.action == FileAction::open) gtk_file_chooser_set_select_multiple(chooser, request.multiple);
  if (!request.directory) {
    for (const auto& filter : request.filters) {
      // A new filter has a floating reference that the chooser takes over, so it is not released
      // here.
      GtkFileFilter* file_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(file_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions)
        gtk_file_filter_add_pattern(file_filter, extension_pattern(extension).c_str());
      gtk_file_chooser_add_filter(chooser, file_filter);
    }
  }
  if (request.action == FileAction::save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // A proposed full path opens in its folder; a proposed name (what the
    // page sends) in the user's documents, never the process's working folder.
    std::string folder = documents_folder();
    // For "/data/out/x.csv", with that folder present, the dialog opens in "/data/out" and
    // proposes "x.csv". For a bare "x.csv" the folder part is ".", which does exist as a
    // directory, so the test for an absolute path is what keeps the documents folder.
    if (request.default_path && !request.default_path->empty()) {
      gchar* named = g_path_get_dirname(request.default_path->c_str());
      gchar* name = g_path_get_basename(request.default_path->c_str());
      if (g_path_is_absolute(request.default_path->c_str()) && g_file_test(named, G_FILE_TEST_IS_DIR)) folder = named;
      gtk_file_chooser_set_current_name(chooser, name);
      g_free(named);
      g_free(name);
    }
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
  }
  // Without a response the completion gets an empty list, as for a cancelled dialog.
  auto* state = new FilesDone(std::move(done), [](const std::function<void(std::vector<std::string>)>& d) { d({}); });
  g_signal_connect_data(dialog, "response", G_CALLBACK(on_file_response), state, &delete_data<FilesDone>,
                        static_cast<GConnectFlags>(0));
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void GtkServices::open_uri(const std::string& uri, std::function<void(Result<void>)> done) {
  // GIO hands the address to the desktop's handler for its scheme as one
  // argument: no shell sees it.
  auto* state = new VoidDone(
      std::move(done), [](const std::function<void(Result<void>)>& d) { d(Error{"Alamat tidak dapat dibuka."}); });
  // From here on_uri_launched owns `state`; it must not be touched or deleted after this call.
  g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, &on_uri_launched, state);
}

void GtkServices::lookup_secret(const std::string& key, std::function<void(Result<std::optional<std::string>>)> done) {
  auto* state = new SecretDone(std::move(done), &fail_unanswered<std::optional<std::string>>);
  // The attributes are given as name and value pairs, and the last nullptr ends them; without it
  // the call would read past its arguments.
  secret_password_lookup(secret_schema(), nullptr, &on_secret_looked_up, state, "key", key.c_str(), nullptr);
}

void GtkServices::store_secret(const std::string& key, const std::string& value,
                               std::function<void(Result<void>)> done) {
  auto* state = new VoidDone(std::move(done), &fail_unanswered<void>);
  const std::string label = "Bukira: " + key;
  // A secret already stored under the same key is replaced. The label is what keyring programs
  // show to the user, while lookups go by the attribute.
  secret_password_store(secret_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value.c_str(), nullptr,
                        &on_secret_stored, state, "key", key.c_str(), nullptr);
}

void GtkServices::clear_secret(const std::string& key, std::function<void(Result<void>)> done) {
  auto* state = new VoidDone(std::move(done), &fail_unanswered<void>);
  secret_password_clear(secret_schema(), nullptr, &on_secret_cleared, state, "key", key.c_str(), nullptr);
}

// nullopt means that no answer can be given: there is no window, the name is not handled here, or
// the size asked for is not known yet.
std::optional<command::Json> GtkServices::window_operation(std::string_view operation) {
  GtkWindow* window = host_.parent_window();
  if (!window) return std::nullopt;
  GtkWidget* widget = GTK_WIDGET(window);
  // "plugin:window|title" becomes "title". Without a '|' find returns npos, npos + 1 wraps to 0,
  // and the whole text is taken as the name.
  const std::string_view name = operation.substr(operation.find('|') + 1);
  const int scale = gtk_widget_get_scale_factor(widget);
  if (name == "title") {
    const char* title = gtk_window_get_title(window);
    return command::Json(title ? title : "");
  }
  if (name == "is_maximized") return command::Json(static_cast<bool>(gtk_window_is_maximized(window)));
  if (name == "is_minimized") return command::Json(has_state(window, GDK_WINDOW_STATE_ICONIFIED));
  if (name == "is_fullscreen") return command::Json(has_state(window, GDK_WINDOW_STATE_FULLSCREEN));
  if (name == "is_always_on_top") return command::Json(has_state(window, GDK_WINDOW_STATE_ABOVE));
  if (name == "is_focused") return command::Json(static_cast<bool>(gtk_window_is_active(window)));
  if (name == "is_visible") return command::Json(static_cast<bool>(gtk_widget_get_visible(widget)));
  if (name == "is_decorated") return command::Json(static_cast<bool>(gtk_window_get_decorated(window)));
  // GTK has one switch for both: a window that cannot be resized cannot be maximized by the user
  // either.
  if (name == "is_resizable" || name == "is_maximizable")
    return command::Json(static_cast<bool>(gtk_window_get_resizable(window)));
  if (name == "is_minimizable") return command::Json(true);
  if (name == "is_closable") return command::Json(static_cast<bool>(gtk_window_get_deletable(window)));
  if (name == "is_enabled") return command::Json(static_cast<bool>(gtk_widget_get_sensitive(widget)));
  if (name == "scale_factor") return command::Json(static_cast<double>(scale));
  if (name == "inner_size") {
    int width = 0, height = 0;
    // This size leaves out the window manager's frame, which outer_size includes.
    gtk_window_get_size(window, &width, &height);
    return physical_size(width, height, scale);
  }
  if (name == "outer_size") {
    GdkWindow* gdk = gtk_widget_get_window(widget);
    // The frame is known only once the window is realized.
    if (!gdk) return std::nullopt;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdk, &frame);
    return physical_size(frame.width, frame.height, scale);
  }
  if (name == "internal_toggle_maximize") {
    // A window of fixed size is left as it is, and the page still gets its normal answer.
    if (gtk_window_get_resizable(window)) {
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
    }
    // A JSON null is an answer, for an operation that returns no value; nullopt would say that it
    // was not handled.
    return command::Json(nullptr);
  }
  return std::nullopt;
}

}  // namespace bukira::shell
