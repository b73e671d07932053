/* The two libcurl calls whose value travels through "...", forwarded to the
 * library that curl_library.cpp opens on the first call.
 *
 * They are written in C: va_start needs the parameter before "..." to keep
 * its type when promoted. A libcurl option or information number is an
 * enumeration; in C it stays its own integer type, in C++ it would promote
 * to int and va_start on it would be undefined. */

#include <curl/curl.h>
#include <stdarg.h>

typedef CURLcode (*easy_setopt_function)(CURL* handle, CURLoption option, ...);
typedef CURLcode (*easy_getinfo_function)(CURL* handle, CURLINFO info, ...);

#pragma GCC visibility push(hidden)

/* The library's own functions (curl_library.cpp), null without it. */
easy_setopt_function bukira_loaded_easy_setopt(void);
easy_getinfo_function bukira_loaded_easy_getinfo(void);

/* Every option takes one value, whose type its number's range names; the
 * value is passed on as that type. */
CURLcode(curl_easy_setopt)(CURL* handle, CURLoption option, ...) {
  const easy_setopt_function easy_setopt = bukira_loaded_easy_setopt();
  if (!easy_setopt) return CURLE_FAILED_INIT;
  va_list values;
  va_start(values, option);
  CURLcode result;
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    result = easy_setopt(handle, option, va_arg(values, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    result = easy_setopt(handle, option, va_arg(values, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    result = easy_setopt(handle, option, va_arg(values, void (*)(void)));
  } else if (option < CURLOPTTYPE_BLOB) {
    result = easy_setopt(handle, option, va_arg(values, curl_off_t));
  } else {
    result = easy_setopt(handle, option, va_arg(values, void*));
  }
  va_end(values);
  return result;
}

/* Every piece of information is written through a pointer. */
CURLcode(curl_easy_getinfo)(CURL* handle, CURLINFO info, ...) {
  const easy_getinfo_function easy_getinfo = bukira_loaded_easy_getinfo();
  if (!easy_getinfo) return CURLE_FAILED_INIT;
  va_list values;
  va_start(values, info);
  const CURLcode result = easy_getinfo(handle, info, va_arg(values, void*));
  va_end(values);
  return result;
}

#pragma GCC visibility pop
