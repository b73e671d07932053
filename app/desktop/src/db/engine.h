#pragma once
// SQLite's process-wide settings, made once before the first connection.

namespace bukira::db {

// Turns off SQLite's memory statistics. The library is built without its
// small-allocation pool, so a statement's run allocates and frees often, and
// with the statistics on every one of those takes a process-wide lock to
// count itself. Nothing here reads the statistics.
//
// Must run before any SQLite connection of the process is opened (in the
// application, first thing in main, before the toolkit starts threads that
// may use SQLite); a later call changes nothing.
void configure_engine();

}  // namespace bukira::db
