#include "shell/run.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "lib/setup.h"
#include "shell/app_context.h"
#include "shell/app_shell.h"
#include "shell/compositing.h"
#include "shell/config.h"

namespace bukira::shell {

namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;
constexpr int kContextFailure = 101;

struct ContextJob {
  AssetTable assets;
  std::optional<Result<AppContext>> result;
};

void* build_context(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  try {
    job->result = build_app_context(job->assets);
  } catch (const std::exception& e) {
    job->result = Error{e.what()};
  }
  return nullptr;
}

// Builds the context on a thread of its own with an 8 MiB stack and waits.
Result<AppContext> build_context_on_own_thread(AssetTable assets) {
  ContextJob job{assets, std::nullopt};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kContextStackSize);
  pthread_t thread;
  const int created = pthread_create(&thread, &attributes, &build_context, &job);
  pthread_attr_destroy(&attributes);
  if (created != 0) {
    return Error{std::string("unable to create thread with 8MiB stack: ") + std::strerror(created)};
  }
  pthread_setname_np(thread, "gen-app-context");
  pthread_join(thread, nullptr);
  if (!job.result || !*job.result) {
    return Error{"the generated application context failed during its creation: " +
                 (job.result ? job.result->error().message : std::string("no result"))};
  }
  return std::move(*job.result);
}

std::optional<std::string> read_env(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

// One running application per data folder: two windows on one book would
// let two processes act on each other's stale screens. The name is derived
// from the folder, so applications on different folders (the end-to-end
// tests' among them) run side by side.
std::string instance_name(const std::filesystem::path& data_dir) {
  gchar* digest = g_compute_checksum_for_string(G_CHECKSUM_SHA256, data_dir.c_str(), -1);
  std::string name = std::string(app::kAppIdentifier) + ".d" + std::string(digest, 16);
  g_free(digest);
  return name;
}

// Starts connecting to the session bus on GIO's own thread, so that the
// connection is made while the context is built and GTK starts, and the
// instance check finds it ready. The bus connection is shared: the check's
// synchronous request waits for this one instead of making its own. Only
// with the bus's address in the environment: finding the bus otherwise
// starts a helper program, which the check does itself where it is needed.
void connect_session_bus_early() {
  if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer) {
        // The instance check holds the connection by now; without a bus, nothing to keep.
        if (GDBusConnection* bus = g_bus_get_finish(result, nullptr)) g_object_unref(bus);
      },
      nullptr);
}

// Registers this process as the folder's one instance. When another process
// already is, asks it to bring its window to the front and returns nothing:
// this process then ends. Without a session bus every process runs on its own.
std::optional<GApplication*> claim_instance() {
  auto data_dir = app::app_data_dir();
  if (!data_dir) return nullptr;  // the setup hook reports the folder
  GApplication* application = g_application_new(instance_name(*data_dir).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (!g_application_register(application, nullptr, &error)) {
    g_clear_error(&error);
    return application;
  }
  if (g_application_get_is_remote(application)) {
    g_application_activate(application);
    // The request is sent asynchronously; it must leave before this process ends.
    if (GDBusConnection* bus = g_application_get_dbus_connection(application))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(application);
    return std::nullopt;
  }
  return application;
}

}  // namespace

int run(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") automation = true;
  }
  install_effective_config(resolve_config(automation ? RunMode::automation : RunMode::normal, read_env));
  connect_session_bus_early();

  auto context = build_context_on_own_thread(generated::embedded_assets());
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().message.c_str());
    return kContextFailure;
  }

  choose_compositing();
  g_set_prgname("bukira");
  g_set_application_name(context->config.product_name.c_str());
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "error while running the application: cannot open the display\n");
    return 1;
  }
  // GTK has set the locale from the environment; numbers are never written
  // with the locale's decimal sign.
  std::setlocale(LC_NUMERIC, "C");
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) != "--automation") {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return 2;
    }
  }

  auto instance = claim_instance();
  if (!instance) return 0;

  // The shell lives until the process ends; nothing of it runs at exit.
  auto* shell = new AppShell(std::move(context).value(), automation ? Automation::on : Automation::off);
  if (*instance) {
    g_signal_connect(
        *instance, "activate",
        G_CALLBACK(+[](GApplication*, gpointer data) { static_cast<AppShell*>(data)->present_main_window(); }), shell);
  }
  // Asked to end by a signal (the session ending, kill, Ctrl+C in a
  // terminal), the application ends as when its window is closed.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        +[](gpointer data) -> gboolean {
          static_cast<AppShell*>(data)->end(0);
          return G_SOURCE_CONTINUE;
        },
        shell);
  }
  shell->open_main_window();
  // The window exists before the setup hook runs; the bridge serves once it has.
  shell->start_setup();
  gtk_main();
  shell->wait_for_setup();
  // Gives the folder's name back at once, so a start that follows this one
  // becomes the folder's instance rather than asking this ending one.
  if (*instance) g_object_unref(*instance);
  // The window is gone; a command under way on the book still ends with its
  // commit before the book closes, and the book before the process ends;
  // then the page's storage, which the book's end may have added to.
  shell->close_book();
  shell->close_page_storage();
  return shell->exit_code();
}

}  // namespace bukira::shell
