#include "shell/run.h"

#include <gtk/gtk.h>
#include <pthread.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/cloud_config.h"
#include "shell/app_context.h"
#include "shell/app_shell.h"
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

gboolean run_setup_hook(gpointer data) {
  auto* shell = static_cast<AppShell*>(data);
  if (auto ready = shell->setup(); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().message.c_str());
    shell->stop(1);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace

int run(int argc, char** argv) {
  bool automation = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--automation") automation = true;
  }
  install_effective_config(resolve_config(automation ? RunMode::automation : RunMode::normal, read_env));
  bukira::set_cloud_base_url(effective_config().cloud_url);

  auto context = build_context_on_own_thread(generated::embedded_assets());
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().message.c_str());
    return kContextFailure;
  }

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

  // The shell lives until the process ends; nothing of it runs at exit.
  auto* shell = new AppShell(std::move(context).value(), automation ? Automation::on : Automation::off);
  shell->open_main_window();
  // The window exists before the setup hook runs; the bridge serves once it has.
  g_idle_add(&run_setup_hook, shell);
  gtk_main();
  return shell->exit_code();
}

}  // namespace bukira::shell
