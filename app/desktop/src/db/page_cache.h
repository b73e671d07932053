#pragma once
// SQLite's page cache, wrapped so that the end of every write transaction does
// not walk the whole cache.
//
// At the end of each write transaction SQLite drops the cached pages beyond
// the end of the file. Its cache remembers the highest page number it has
// held, and when an index page split swaps two pages it parks one of them
// for a moment under a page number near the 1 GB mark. That leaves the
// highest number far above the file's size, so the next truncation walks
// every slot of the cache's hash table: on a book of many years, with the
// cache full, that walk is a third of the cost of posting one entry. The
// wrapper remembers which page numbers can still be held, and passes a
// truncation on only when a page at or above its limit may be cached.

namespace bukira::db {

// Installs the wrapper around SQLite's own page cache. Must run before any
// SQLite connection of the process is opened (in the application, first thing
// in main, before the toolkit starts threads that may use SQLite); a later
// call changes nothing. Returns whether the wrapper is in place.
bool install_page_cache();

}  // namespace bukira::db
