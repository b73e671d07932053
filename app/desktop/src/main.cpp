#include "db/page_cache.h"
#include "shell/run.h"

int main(int argc, char** argv) {
  // Before the toolkit starts: the web engine uses SQLite in this process too.
  bukira::db::install_page_cache();
  return bukira::shell::run(argc, argv);
}
