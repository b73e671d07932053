#include "db/engine.h"

#include <sqlite3.h>

#include <mutex>

namespace bukira::db {

void configure_engine() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Fails once SQLite is initialised: the process then keeps the statistics.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  });
}

}  // namespace bukira::db
