#include "core/text_limits.h"

#include <array>

namespace bukira {

namespace {

constexpr std::array<std::string_view, 4> kLongKeys{"notes", "address", "question", "token"};

// Bounded by the readers of files and paths, not here.
constexpr std::array<std::string_view, 5> kUnboundedKeys{"csv_content", "jsonContent", "file_path", "filePath",
                                                         "path"};

template <size_t N>
bool listed(const std::array<std::string_view, N>& keys, std::string_view key) {
  for (auto k : keys) {
    if (k == key) return true;
  }
  return false;
}

// Characters of valid UTF-8 text (the JSON readers let no other through):
// every byte that does not continue a sequence starts one.
size_t characters(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

std::optional<TextLimit> text_limit(std::string_view key) {
  if (listed(kUnboundedKeys, key)) return std::nullopt;
  return listed(kLongKeys, key) ? kLongText : kShortText;
}

std::optional<Error> overlong(std::string_view key, std::string_view text) {
  const auto limit = text_limit(key);
  // A text of no more bytes than the limit has no more characters either.
  if (!limit || text.size() <= limit->characters || characters(text) <= limit->characters) return std::nullopt;
  return Error{"Teks " + std::string(key) + " terlalu panjang (paling banyak " + limit->written + " karakter)"};
}

}  // namespace bukira
