#pragma once
// The application's run routine: builds the context, opens the window, runs
// the setup hook and the main loop. Returns the process's exit status.

namespace bukira::shell {

// Accepts one option of its own, --automation (the end-to-end test mode),
// besides GTK's options. Fatal start-up failures write one line to standard
// error and return non-zero: 101 when the context cannot be built.
int run(int argc, char** argv);

}  // namespace bukira::shell
