#include "shell/plugins/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace bukira::shell {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

void init_sodium_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// The lines of a key or signature text, without their line ends; empty lines at the end dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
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
  init_sodium_once();
  const size_t size = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string out(size, '\0');
  sodium_bin2base64(out.data(), size, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(size - 1);  // the terminating NUL
  return out;
}

Result<std::string> base64_decode(std::string_view text) {
  init_sodium_once();
  text = trim(text);
  std::string out(text.size() * 3 / 4 + 3, '\0');
  size_t size = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &size, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return Error{"bukan Base64 yang sah"};
  out.resize(size);
  return out;
}

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view base64_key_text) {
  if (trim(base64_key_text).empty()) return Error{"kunci publik pembaruan belum diatur"};
  auto text = base64_decode(base64_key_text);
  if (!text) return Error{"kunci publik pembaruan bukan Base64 yang sah"};
  auto lines = lines_of(*text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrustedPrefix))
    return Error{"kunci publik pembaruan bukan kunci publik minisign"};
  auto raw = base64_decode(lines[1]);
  if (!raw || raw->size() != 2 + 8 + 32 || raw->compare(0, 2, "Ed") != 0)
    return Error{"kunci publik pembaruan bukan kunci Ed25519 minisign"};
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Result<std::string> verify_minisign(std::string_view data, std::string_view base64_signature_text,
                                    const MinisignPublicKey& key) {
  init_sodium_once();
  auto text = base64_decode(base64_signature_text);
  if (!text) return Error{"tanda tangan bukan Base64 yang sah"};
  auto lines = lines_of(*text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return Error{"tanda tangan bukan tanda tangan minisign"};
  auto raw = base64_decode(lines[1]);
  if (!raw || raw->size() != 2 + 8 + crypto_sign_BYTES) return Error{"tanda tangan bukan tanda tangan minisign"};
  const std::string_view algorithm(raw->data(), 2);
  if (algorithm != "ED" && algorithm != "Ed") return Error{"tanda tangan memakai algoritma yang tidak dikenal"};
  if (!std::equal(key.key_id.begin(), key.key_id.end(), reinterpret_cast<const uint8_t*>(raw->data()) + 2))
    return Error{"paket ditandatangani dengan kunci lain (ID kunci berbeda)"};
  const auto* signature = reinterpret_cast<const unsigned char*>(raw->data()) + 10;

  bool valid;
  if (algorithm == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr,
                       0);
    valid = crypto_sign_verify_detached(signature, digest, sizeof digest, key.key.data()) == 0;
  } else {
    valid = crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                        key.key.data()) == 0;
  }
  if (!valid) return Error{"tanda tangan tidak cocok dengan paket"};

  const std::string_view trusted_comment = lines[2].substr(kTrustedPrefix.size());
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != crypto_sign_BYTES) return Error{"tanda tangan global rusak"};
  std::string signed_comment(reinterpret_cast<const char*>(signature), crypto_sign_BYTES);
  signed_comment += trusted_comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()), signed_comment.size(),
                                  key.key.data()) != 0)
    return Error{"tanda tangan atas komentar tepercaya tidak cocok"};
  return std::string(trusted_comment);
}

}  // namespace bukira::shell
