/*
 * Makes UUID text from 16 bytes that are either random or the start of a SHA-256 digest. Both
 * paths end in the same formatter, which overwrites the version and variant bits, so the remaining
 * 122 bits come from the source. The name-based path keeps no state and gives equal ids for equal
 * input.
 */
#include "core/uuid.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "core/sodium.h"

namespace bukira {

namespace {

using Bytes = std::array<uint8_t, 16>;

std::string format_uuid(Bytes bytes, uint8_t version) {
  // The version replaces the high four bits: with version 4, 0xAB becomes 0x4B.
  bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0f) | (version << 4));
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3f) | 0x80);  // the RFC 9562 variant
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0x0f];
  }
  return out;
}

// The namespace of this application's name-based ids; never to change, or
// installations of one organisation would derive different ids.
constexpr std::string_view kNamespace = "3c8f1a52-6d0b-4e7a-9b25-e4410c6fd397";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string new_uuid() {
  // Each thread has its own device, so concurrent calls share none.
  thread_local std::random_device device;
  Bytes bytes{};
  for (size_t i = 0; i < bytes.size(); i += 4) {
    const uint32_t r = device();
    for (size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<uint8_t>(r >> (8 * j));
  }
  return format_uuid(bytes, 4);
}

std::string name_uuid(std::string_view namespace_id, std::string_view name) {
  std::vector<uint8_t> message;
  int high = -1;
  for (char c : namespace_id) {
    const int v = hex_value(c);
    // Skips the hyphens, so the namespace is hashed as its bytes and not as its text; the case of
    // its digits makes no difference.
    if (v < 0) continue;
    if (high < 0) {
      high = v;
    } else {
      message.push_back(static_cast<uint8_t>(high << 4 | v));
      high = -1;
    }
  }
  message.insert(message.end(), name.begin(), name.end());
  // Must come before the first libsodium call, and passes on its exception if the library cannot
  // start.
  init_sodium();
  std::array<uint8_t, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), message.data(), message.size());
  Bytes bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = digest[i];
  return format_uuid(bytes, 8);
}

std::string name_uuid(std::string_view name) {
  return name_uuid(kNamespace, name);
}

}  // namespace bukira
