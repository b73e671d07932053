// The updater's minisign readers over arbitrary texts, each input read as a
// public key setting and as a package signature. A key read writes back to
// the same key; a signature that verifies holds for its package only, under
// its key only, and is of the prehashed algorithm; an honest prehashed
// signature over any bytes verifies, hashed whole or in pieces, and an honest
// legacy one never does.
//
// The seeds hold the key setting of kKeySeed/kKeyId ("key.txt") and its
// signatures of kPackage ("signature_prehashed.txt", "signature_legacy.txt"),
// written with the test signer below.
#include <sodium.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "shell/plugins/minisign.h"
#include "shell/plugins/minisign_signer.h"

namespace {

using namespace bukira::shell;
using testing::SigningKey;

constexpr std::string_view kPackage =
    "\x7f"
    "ELF package of version 1.0.0";
constexpr unsigned char kKeySeed[crypto_sign_SEEDBYTES] = "bukira fuzz signing key seed 32";
constexpr unsigned char kKeyId[8] = {'f', 'u', 'z', 'z', 'k', 'e', 'y', '1'};

SigningKey key_from(const unsigned char* seed) {
  SigningKey key;
  crypto_sign_seed_keypair(key.public_key.data(), key.secret_key.data(), seed);
  std::copy_n(kKeyId, 8, key.key_id.begin());
  return key;
}

struct Keys {
  SigningKey signer = key_from(kKeySeed);
  // Another key that claims the same key id.
  SigningKey impostor = key_from(reinterpret_cast<const unsigned char*>("another fuzz signing key seed 32"));
  MinisignPublicKey trusted;
  MinisignPublicKey other;
  Keys() {
    if (sodium_init() < 0) __builtin_trap();
    trusted = *parse_minisign_public_key(testing::public_key_setting(signer));
    other = *parse_minisign_public_key(testing::public_key_setting(impostor));
  }
};

const Keys& keys() {
  static const Keys k;
  return k;
}

void read_as_key(std::string_view text) {
  const auto key = parse_minisign_public_key(text);
  if (!key) {
    if (key.error().message.empty()) __builtin_trap();
    return;
  }
  const std::string raw =
      "Ed" + std::string(key->key_id.begin(), key->key_id.end()) + std::string(key->key.begin(), key->key.end());
  const auto again = parse_minisign_public_key(base64_encode("untrusted comment: again\n" + base64_encode(raw) + "\n"));
  if (!again || again->key_id != key->key_id || again->key != key->key) __builtin_trap();
}

void read_as_signature(std::string_view text) {
  const auto comment = verify_minisign(kPackage, text, keys().trusted);
  if (!comment) {
    if (comment.error().message.empty()) __builtin_trap();
    return;
  }
  if (comment->find('\n') != std::string::npos) __builtin_trap();
  const auto signature = parse_minisign_signature(text);
  if (!signature || signature->trusted_comment != *comment) __builtin_trap();
  std::string changed(kPackage);
  changed.back() ^= 1;
  if (verify_minisign(changed, text, keys().trusted)) __builtin_trap();
  if (verify_minisign(kPackage, text, keys().other)) __builtin_trap();
}

// The input as a package, signed honestly by either algorithm.
void sign_and_verify(std::string_view package) {
  const testing::SignOptions options;
  const std::string signature = testing::sign_package(keys().signer, std::string(package), options);
  const auto comment = verify_minisign(package, signature, keys().trusted);
  if (!comment || *comment != options.trusted_comment) __builtin_trap();
  if (verify_minisign(std::string(package) + '\0', signature, keys().trusted)) __builtin_trap();

  // As it streams in: cut where the package's first byte says.
  const size_t piece = package.empty() ? 1 : 1 + static_cast<unsigned char>(package.front()) % 64;
  MinisignHash hash;
  for (size_t at = 0; at < package.size(); at += piece) hash.update(package.substr(at, piece));
  if (!verify_minisign_hash(hash.finish(), *parse_minisign_signature(signature), keys().trusted)) __builtin_trap();

  testing::SignOptions legacy;
  legacy.algorithm = "Ed";
  if (verify_minisign(package, testing::sign_package(keys().signer, std::string(package), legacy), keys().trusted))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto decoded = base64_decode(base64_encode(input));
  if (!decoded || *decoded != input) __builtin_trap();
  read_as_key(input);
  read_as_signature(input);
  sign_and_verify(input);
  return 0;
}
