#include "shell/run.h"

int main(int argc, char** argv) {
  return bukira::shell::run(argc, argv);
}
