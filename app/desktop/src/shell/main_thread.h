#pragma once
// Work for the GTK main thread, from any thread.

#include <functional>

namespace bukira::shell {

// Runs `task` on the thread that runs the GTK main loop: at once when called
// there, otherwise from the loop's next idle turn. WebKit and GTK objects are
// touched only there.
void run_on_main_thread(std::function<void()> task);

}  // namespace bukira::shell
