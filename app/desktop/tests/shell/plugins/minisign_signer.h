#pragma once
// A minisign signer for tests: key pairs and signatures in the formats the
// updater reads (the Base64 form of the key and signature texts).

#include <sodium.h>

#include <array>
#include <stdexcept>
#include <string>

#include "shell/plugins/minisign.h"

namespace bukira::shell::testing {

struct SigningKey {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  std::array<unsigned char, 8> key_id{};
};

inline SigningKey make_signing_key() {
  if (sodium_init() < 0) throw std::runtime_error("sodium_init");
  SigningKey key;
  crypto_sign_keypair(key.public_key.data(), key.secret_key.data());
  randombytes_buf(key.key_id.data(), key.key_id.size());
  return key;
}

inline std::string bytes(const unsigned char* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// The updater's public key setting: Base64 of the two-line minisign key text.
inline std::string public_key_setting(const SigningKey& key) {
  const std::string raw = "Ed" + bytes(key.key_id.data(), 8) + bytes(key.public_key.data(), 32);
  return base64_encode("untrusted comment: minisign public key: test\n" + base64_encode(raw) + "\n");
}

struct SignOptions {
  std::string algorithm = "ED";  // "ED" prehashed with BLAKE2b-512, "Ed" legacy
  std::string trusted_comment = "timestamp:1700000000\tfile:bukira-0.3.0-linux-x86_64";
  const SigningKey* claimed_key = nullptr;  // whose key id the signature names (default: the signer's)
  std::string shown_comment;                // when set, replaces the signed trusted comment in the text
};

// The signature setting of a package: Base64 of the four-line signature text.
inline std::string sign_package(const SigningKey& key, const std::string& data, const SignOptions& options = {}) {
  std::string message = data;
  if (options.algorithm == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    message = bytes(digest, sizeof digest);
  }
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       key.secret_key.data());
  const std::string signed_comment = bytes(signature, sizeof signature) + options.trusted_comment;
  unsigned char global[crypto_sign_BYTES];
  crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(signed_comment.data()),
                       signed_comment.size(), key.secret_key.data());
  const SigningKey& named = options.claimed_key ? *options.claimed_key : key;
  const std::string line = options.algorithm + bytes(named.key_id.data(), 8) + bytes(signature, sizeof signature);
  const std::string comment = options.shown_comment.empty() ? options.trusted_comment : options.shown_comment;
  return base64_encode("untrusted comment: signature from minisign secret key\n" + base64_encode(line) +
                       "\ntrusted comment: " + comment + "\n" + base64_encode(bytes(global, sizeof global)) + "\n");
}

// A stand-in for an executable package: the ELF magic and some payload.
inline std::string fake_executable(const std::string& payload) {
  return std::string(
             "\x7f"
             "ELF",
             4) +
         payload;
}

}  // namespace bukira::shell::testing
