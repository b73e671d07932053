#include "db/page_cache.h"

#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <set>

namespace bukira::db {
namespace {

// SQLite's own cache, as it was before the wrapper replaced it.
sqlite3_pcache_methods2 inner_methods{};
bool installed = false;

// One wrapped cache. Every page number the inner cache can hold is either at
// most `highest_fetched` or in `moved_above`: pages only come into a cache by
// a fetch or a move to a new number.
struct Cache {
  sqlite3_pcache* inner = nullptr;
  unsigned highest_fetched = 0;
  // Numbers that pages were moved to above `highest_fetched`; a number leaves
  // when its page moves on, or when a truncation passed on drops it.
  std::set<unsigned> moved_above;
};

Cache* wrapped(sqlite3_pcache* cache) { return reinterpret_cast<Cache*>(cache); }

int init(void* arg) { return inner_methods.xInit ? inner_methods.xInit(arg) : SQLITE_OK; }

void shutdown(void* arg) {
  if (inner_methods.xShutdown) inner_methods.xShutdown(arg);
}

sqlite3_pcache* create(int page_size, int extra_size, int purgeable) {
  auto* cache = new (std::nothrow) Cache;
  if (!cache) return nullptr;
  cache->inner = inner_methods.xCreate(page_size, extra_size, purgeable);
  if (!cache->inner) {
    delete cache;
    return nullptr;
  }
  return reinterpret_cast<sqlite3_pcache*>(cache);
}

void cache_size(sqlite3_pcache* cache, int pages) { inner_methods.xCachesize(wrapped(cache)->inner, pages); }

int page_count(sqlite3_pcache* cache) { return inner_methods.xPagecount(wrapped(cache)->inner); }

sqlite3_pcache_page* fetch(sqlite3_pcache* cache, unsigned key, int create_flag) {
  auto* c = wrapped(cache);
  sqlite3_pcache_page* page = inner_methods.xFetch(c->inner, key, create_flag);
  if (page && key > c->highest_fetched) c->highest_fetched = key;
  return page;
}

void unpin(sqlite3_pcache* cache, sqlite3_pcache_page* page, int discard) {
  inner_methods.xUnpin(wrapped(cache)->inner, page, discard);
}

void rekey(sqlite3_pcache* cache, sqlite3_pcache_page* page, unsigned old_key, unsigned new_key) {
  auto* c = wrapped(cache);
  inner_methods.xRekey(c->inner, page, old_key, new_key);
  if (!c->moved_above.empty()) c->moved_above.erase(old_key);
  if (new_key > c->highest_fetched) c->moved_above.insert(new_key);
}

void truncate(sqlite3_pcache* cache, unsigned limit) {
  auto* c = wrapped(cache);
  const bool may_hold = c->highest_fetched >= limit || (!c->moved_above.empty() && *c->moved_above.rbegin() >= limit);
  if (!may_hold) return;
  inner_methods.xTruncate(c->inner, limit);
  if (limit > 0) c->highest_fetched = std::min(c->highest_fetched, limit - 1);
  c->moved_above.erase(c->moved_above.lower_bound(limit), c->moved_above.end());
}

void destroy(sqlite3_pcache* cache) {
  auto* c = wrapped(cache);
  inner_methods.xDestroy(c->inner);
  delete c;
}

void shrink(sqlite3_pcache* cache) {
  if (inner_methods.xShrink) inner_methods.xShrink(wrapped(cache)->inner);
}

}  // namespace

bool install_page_cache() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_pcache_methods2 current{};
    if (sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &current) != SQLITE_OK || !current.xCreate) return;
    sqlite3_pcache_methods2 methods = current;
    methods.xInit = init;
    methods.xShutdown = shutdown;
    methods.xCreate = create;
    methods.xCachesize = cache_size;
    methods.xPagecount = page_count;
    methods.xFetch = fetch;
    methods.xUnpin = unpin;
    methods.xRekey = rekey;
    methods.xTruncate = truncate;
    methods.xDestroy = destroy;
    methods.xShrink = current.xShrink ? shrink : nullptr;
    inner_methods = current;
    // Fails once SQLite is initialised: the process then keeps SQLite's cache as it is.
    installed = sqlite3_config(SQLITE_CONFIG_PCACHE2, &methods) == SQLITE_OK;
  });
  return installed;
}

}  // namespace bukira::db
