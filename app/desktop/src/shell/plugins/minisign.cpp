/*
 * Reads minisign keys and signatures from their Base64 settings and checks a package against them
 * with libsodium. Both parsers undo two layers: the setting decodes to a text of several lines,
 * and some of those lines are Base64 again. The package goes through MinisignHash, and
 * verify_minisign_hash then checks the resulting hash, the key id and the signed comment.
 * verify_minisign runs the whole path for data already in memory.
 */
#include "shell/plugins/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

#include "core/sodium.h"

namespace bukira::shell {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
// The trailing space belongs to the prefix: what follows it is taken as the signed comment, and
// one extra character there would break the global signature.
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The lines of a key or signature text, without their line ends; empty lines at the end dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  // The views point into the caller's text, which must outlive them. For example, "a\r\nb\n"
  // splits into "a", "b" and an empty last line, which is then dropped.
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  init_sodium();
  // The length counts the terminating NUL: 3 bytes need 5 characters here, and the string is cut
  // to 4 afterwards.
  const size_t size = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');
  sodium_bin2base64(out.data(), size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(size - 1);  // the terminating NUL
  return out;
}

Result<std::string> base64_decode(std::string_view text) {
  init_sodium();
  text = trim(text);
  // Four characters give at most three bytes, so 8 characters need 6 and get 9; the extra 3 cover
  // the rounding down.
  std::string out(text.size() * 3 / 4 + 3, '\0');
  size_t size = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at the first foreign character and still reports
  // success, so the comparison with the end of the text is what refuses trailing garbage. No
  // characters are set to be ignored, so a line break inside the text fails too.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return Error{"bukan Base64 yang sah"};
  out.resize(size);
  return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_key_text) {
  // A blank setting gets its own message, so that a key not yet configured is told apart from a
  // damaged one.
  if (trim(base64_key_text).empty()) return Error{"kunci publik pembaruan belum diatur"};
  auto text = base64_decode(base64_key_text);
  if (!text) return Error{"kunci publik pembaruan bukan Base64 yang sah"};
  auto lines = lines_of(*text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix))
    return Error{"kunci publik pembaruan bukan kunci publik minisign"};
  auto raw = base64_decode(lines[1]);
  // 42 bytes in all: 2 for the algorithm, 8 for the key id and 32 for the key, hence the copies
  // from offsets 2 and 10 below.
  if (!raw || raw->size() != 2 + 8 + 32 || raw->compare(0, 2, "Ed") != 0)
    return Error{"kunci publik pembaruan bukan kunci Ed25519 minisign"};
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view base64_signature_text) {
  auto text = base64_decode(base64_signature_text);
  if (!text) return Error{"tanda tangan bukan Base64 yang sah"};
  auto lines = lines_of(*text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return Error{"tanda tangan bukan tanda tangan minisign"};
  auto raw = base64_decode(lines[1]);
  // 74 bytes: 2 for the algorithm, 8 for the key id and 64 for the signature. The size must be
  // checked before the view and the copies below read from raw.
  if (!raw || raw->size() != 2 + 8 + crypto_sign_BYTES) return Error{"tanda tangan bukan tanda tangan minisign"};
  const std::string_view algorithm(raw->data(), 2);
  if (algorithm == "Ed") return Error{"tanda tangan memakai algoritma lama (Ed) yang tidak diterima"};
  if (algorithm != "ED") return Error{"tanda tangan memakai algoritma yang tidak dikenal"};
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return Error{"tanda tangan global rusak"};

  MinisignSignature signature;
  std::copy_n(raw->begin() + 2, 8, signature.key_id.begin());
  std::copy_n(raw->begin() + 10, crypto_sign_BYTES, signature.signature.begin());
  // Copied into a string because the line is a view into the decoded text, which is gone after the
  // return.
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::copy_n(global->begin(), crypto_sign_BYTES, signature.global_signature.begin());
  return signature;
}

MinisignHash::MinisignHash() {
  init_sodium();
  // No key, and the full 64 bytes of output; finish() must ask for the same length.
  crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

// Only the order of the bytes counts, not how they are divided among the calls.
void MinisignHash::update(std::string_view bytes) {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Ends the hash: call it once, after the last update, and use a new object for the next package.
std::array<uint8_t, 64> MinisignHash::finish() {
  std::array<uint8_t, 64> hash{};
  crypto_generichash_final(&state_, hash.data(), hash.size());
  return hash;
}

Result<std::string> verify_minisign_hash(const std::array<uint8_t, 64>& hash, const MinisignSignature& signature,
                                         const MinisignPublicKey& key) {
  init_sodium();
  // Comparing the ids first gives a clearer error for another key; the signature checks below are
  // what prove the package.
  if (signature.key_id != key.key_id) return Error{"paket ditandatangani dengan kunci lain (ID kunci berbeda)"};
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0)
    return Error{"tanda tangan tidak cocok dengan paket"};
  // The global signature covers the 64 raw signature bytes followed by the comment, so a 10-byte
  // comment makes a 74-byte message. This ties the comment to this very signature.
  std::string signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  key.key.data()) != 0)
    return Error{"tanda tangan atas komentar tepercaya tidak cocok"};
  // Reached only after both signatures match, so a caller never receives an unverified comment
  // from here.
  return signature.trusted_comment;
}

Result<std::string> verify_minisign(std::string_view data, std::string_view base64_signature_text,
                                    const MinisignPublicKey& key) {
  // Parsed before hashing, so a malformed signature fails without reading the package data.
  BUKIRA_TRY_ASSIGN(auto signature, parse_minisign_signature(base64_signature_text));
  MinisignHash hash;
  hash.update(data);
  return verify_minisign_hash(hash.finish(), signature, key);
}

}  // namespace bukira::shell
