#pragma once
// Minisign signatures (Ed25519) over update packages, with libsodium.
//
// The public key setting is the Base64 form of the two-line key text
// ("untrusted comment: ...", then Base64 of "Ed" + key id + key); a signature
// is the Base64 form of the four-line signature text (untrusted comment,
// Base64 of algorithm + key id + signature, "trusted comment: ...", Base64 of
// the global signature over the signature and the trusted comment).
//
// Only the prehashed algorithm ("ED": the signature is over the package's
// BLAKE2b-512 hash) is accepted, so a package is verified as it streams to
// disk and never held whole; the legacy one ("Ed", over the package itself)
// is refused.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.h"

namespace bukira::shell {

struct MinisignPublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

// Reads the public key setting; fails on an empty or malformed key.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_key_text);

// A signature as read, not yet verified.
struct MinisignSignature {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};
};

// Reads a signature setting; fails on a malformed one and on any algorithm
// but the prehashed "ED".
Result<MinisignSignature> parse_minisign_signature(std::string_view base64_signature_text);

// The BLAKE2b-512 hash that a prehashed signature signs, fed in pieces.
class MinisignHash {
 public:
  MinisignHash();
  void update(std::string_view bytes);
  std::array<uint8_t, 64> finish();

 private:
  crypto_generichash_state state_;
};

// Verifies a package by its hash: the key id must be the key's, the signature
// must verify over the hash, and the global signature over the signature
// followed by the trusted comment. Returns the trusted comment.
Result<std::string> verify_minisign_hash(const std::array<uint8_t, 64>& hash, const MinisignSignature& signature,
                                         const MinisignPublicKey& key);

// The same for a package held whole.
Result<std::string> verify_minisign(std::string_view data, std::string_view base64_signature_text,
                                    const MinisignPublicKey& key);

// Standard Base64 with padding, and its reading (surrounding blanks and line
// breaks are ignored; anything else that is not Base64 fails).
std::string base64_encode(std::string_view bytes);
Result<std::string> base64_decode(std::string_view text);

}  // namespace bukira::shell
