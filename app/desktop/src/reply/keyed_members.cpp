#include "reply/keyed_members.h"

#include <bit>
#include <random>

namespace bukira::command {

namespace {

struct SipKey {
  uint64_t k0;
  uint64_t k1;
};

// Drawn once per run: which names share a place in an index is then
// unknown to whoever wrote the text.
const SipKey& run_key() {
  static const SipKey key = [] {
    std::random_device device;
    auto draw = [&device] { return (static_cast<uint64_t>(device()) << 32) | device(); };
    return SipKey{draw(), draw()};
  }();
  return key;
}

struct SipState {
  uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void absorb(uint64_t word) {
    v3 ^= word;
    round();
    v0 ^= word;
  }
};

uint64_t little_endian_word(const unsigned char* bytes, size_t count) {
  uint64_t word = 0;
  for (size_t i = 0; i < count; ++i) word |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return word;
}

}  // namespace

uint64_t member_hash(std::string_view name) {
  const SipKey& key = run_key();
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
             key.k1 ^ 0x7465646279746573ULL};
  const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
  const size_t whole = name.size() / 8 * 8;
  for (size_t i = 0; i < whole; i += 8) s.absorb(little_endian_word(bytes + i, 8));
  s.absorb(little_endian_word(bytes + whole, name.size() - whole) | (static_cast<uint64_t>(name.size()) << 56));
  s.v2 ^= 0xff;
  s.round();
  s.round();
  s.round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace bukira::command
