#include "db/engine.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  // Before the toolkit starts: the web engine uses SQLite in this process too.
  bukira::db::configure_engine();
  return bukira::shell::run(argc, argv);
}
