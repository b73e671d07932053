/*
 * Runs sodium_init once per process; if it throws, the once_flag stays unset and a later call
 * tries again.
 */
#include "core/sodium.h"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace bukira {

void init_sodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

}  // namespace bukira
