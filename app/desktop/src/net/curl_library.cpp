// libcurl, loaded when it is first called instead of when the program starts.
//
// Loading libcurl at start costs about ten milliseconds of every start (the
// library and the TLS, LDAP and SASL libraries it pulls in, with their
// initialisers), before the window can open, for a client that most starts
// use late or never. The program is therefore not linked against libcurl:
// this file (and curl_values.c, for the two calls whose value travels
// through "...") defines the libcurl functions that the HTTP client and the
// URL scopes call, each forwarding to the library opened on the first call.
// The callers keep using libcurl's own interface and need not know.
//
// Without the library every call fails as libcurl's own would on a failed
// allocation: no handle, no URL, CURLE_FAILED_INIT.

#include <curl/curl.h>
#include <dlfcn.h>

namespace {

constexpr const char* kLibraryName = "libcurl.so.4";

// The library's own functions, typed as its header declares them.
struct Library {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_free) free;
};

template <typename Function>
bool bind(void* handle, const char* name, Function& out) {
  out = reinterpret_cast<Function>(dlsym(handle, name));
  return out != nullptr;
}

Library load() {
  Library library{};
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) return library;
  Library found{};
  const bool complete =
      bind(handle, "curl_global_init", found.global_init) && bind(handle, "curl_easy_init", found.easy_init) &&
      bind(handle, "curl_easy_setopt", found.easy_setopt) && bind(handle, "curl_easy_perform", found.easy_perform) &&
      bind(handle, "curl_easy_getinfo", found.easy_getinfo) && bind(handle, "curl_easy_cleanup", found.easy_cleanup) &&
      bind(handle, "curl_easy_strerror", found.easy_strerror) &&
      bind(handle, "curl_slist_append", found.slist_append) &&
      bind(handle, "curl_slist_free_all", found.slist_free_all) && bind(handle, "curl_url", found.url) &&
      bind(handle, "curl_url_set", found.url_set) && bind(handle, "curl_url_get", found.url_get) &&
      bind(handle, "curl_url_cleanup", found.url_cleanup) && bind(handle, "curl_free", found.free);
  // The library stays loaded for the rest of the process.
  return complete ? found : library;
}

// Loaded once, by whichever thread calls first.
const Library& library() {
  static const Library loaded = load();
  return loaded;
}

}  // namespace

// Kept inside the program: the libcurl loaded later binds its own calls to
// these names within itself, never to the ones here.
#pragma GCC visibility push(hidden)
extern "C" {

CURLcode curl_global_init(long flags) {
  return library().global_init ? library().global_init(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
  return library().easy_init ? library().easy_init() : nullptr;
}

CURLcode curl_easy_perform(CURL* handle) {
  return library().easy_perform ? library().easy_perform(handle) : CURLE_FAILED_INIT;
}

// The two calls whose value travels through "..." are in curl_values.c;
// these hand them the library's own functions.
decltype(&::curl_easy_setopt) bukira_loaded_easy_setopt() {
  return library().easy_setopt;
}

decltype(&::curl_easy_getinfo) bukira_loaded_easy_getinfo() {
  return library().easy_getinfo;
}

void curl_easy_cleanup(CURL* handle) {
  if (library().easy_cleanup) library().easy_cleanup(handle);
}

const char* curl_easy_strerror(CURLcode code) {
  return library().easy_strerror ? library().easy_strerror(code) : "libcurl could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return library().slist_append ? library().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (library().slist_free_all) library().slist_free_all(list);
}

CURLU* curl_url() {
  return library().url ? library().url() : nullptr;
}

CURLUcode curl_url_set(CURLU* handle, CURLUPart what, const char* part, unsigned int flags) {
  return library().url_set ? library().url_set(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU* handle, CURLUPart what, char** part, unsigned int flags) {
  return library().url_get ? library().url_get(handle, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_url_cleanup(CURLU* handle) {
  if (library().url_cleanup) library().url_cleanup(handle);
}

void curl_free(void* pointer) {
  if (library().free) library().free(pointer);
}

}  // extern "C"
#pragma GCC visibility pop
