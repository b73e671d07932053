#include <cstdio>

#include "command/app_state.h"
#include "lib/setup.h"

int main() {
  bukira::command::AppState state;
  auto dir = bukira::app::app_data_dir();
  if (!dir) {
    std::fprintf(stderr, "%s\n", dir.error().message.c_str());
    return 1;
  }
  if (auto ready = bukira::app::setup_state(state, *dir); !ready) {
    std::fprintf(stderr, "%s\n", ready.error().message.c_str());
    return 1;
  }
  return 0;
}
