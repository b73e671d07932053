/*
 * Runs a task inline when the calling thread owns the default GLib main context, and otherwise
 * queues it there to run once.
 */
#include "shell/main_thread.h"

#include <glib.h>

namespace bukira::shell {

void run_on_main_thread(std::function<void()> task) {
  if (g_main_context_is_owner(g_main_context_default())) {
    task();
    return;
  }
  using Task = std::function<void()>;
  // The heap copy outlives this call; the destroy callback frees it once the source is removed.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Task*>(data))();
        return G_SOURCE_REMOVE;
      },
      new Task(std::move(task)), [](gpointer data) { delete static_cast<Task*>(data); });
}

}  // namespace bukira::shell
