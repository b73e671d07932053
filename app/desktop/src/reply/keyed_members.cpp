#include "reply/keyed_members.h"

#include <sodium.h>

#include <array>
#include <cstring>

#include "core/sodium.h"

namespace bukira::command {

namespace {

// Drawn once per run: which names share a place in an index is then
// unknown to whoever wrote the text.
const unsigned char* run_key() {
  static const auto key = [] {
    init_sodium();
    std::array<unsigned char, crypto_shorthash_KEYBYTES> drawn{};
    randombytes_buf(drawn.data(), drawn.size());
    return drawn;
  }();
  return key.data();
}

}  // namespace

uint64_t member_hash(std::string_view name) {
  unsigned char out[crypto_shorthash_BYTES];
  crypto_shorthash(out, reinterpret_cast<const unsigned char*>(name.data()), name.size(), run_key());
  uint64_t hash = 0;
  std::memcpy(&hash, out, sizeof hash);
  return hash;
}

}  // namespace bukira::command
