/*
 * Turns a request path of the page into an entry of the embedded table, names its content type and
 * unpacks its bytes. A path is first normalised into a key, then tried in a few spellings by
 * binary search, which finds entries only while the table stays sorted. The entry found points
 * into the table, so it lives no longer than the table's array. Type detection and unpacking are
 * separate steps, and the type is judged from unpacked bytes, since the stored ones are a brotli
 * stream. Nothing here keeps state between calls.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <memory>

namespace bukira::shell {

namespace {

// Gives -1 for a character that is no hexadecimal digit, which percent_decode tests before it
// combines two digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Content shorter than offset plus magic is no match, so the comparison never reads past its end.
// The cast matters where char is signed: there '\x89' would be -119 and never equal the byte 137.
bool starts_with(std::span<const unsigned char> content, std::string_view magic, size_t offset = 0) {
  if (content.size() < offset + magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), content.begin() + static_cast<std::ptrdiff_t>(offset),
                    [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

struct Extension {
  std::string_view suffix;
  std::string_view type;
};

// Each suffix includes its dot, so none is the ending of another (".woff2" does not end with
// ".woff") and the order is free. Matching is case-sensitive.
constexpr std::array kExtensions{
    Extension{".html", "text/html"},
    Extension{".htm", "text/html"},
    Extension{".js", "text/javascript"},
    Extension{".mjs", "text/javascript"},
    Extension{".css", "text/css"},
    Extension{".json", "application/json"},
    Extension{".map", "application/json"},
    Extension{".svg", "image/svg+xml"},
    Extension{".png", "image/png"},
    Extension{".jpg", "image/jpeg"},
    Extension{".jpeg", "image/jpeg"},
    Extension{".gif", "image/gif"},
    Extension{".webp", "image/webp"},
    Extension{".ico", "image/x-icon"},
    Extension{".woff", "font/woff"},
    Extension{".woff2", "font/woff2"},
    Extension{".ttf", "font/ttf"},
    Extension{".otf", "font/otf"},
    Extension{".txt", "text/plain"},
    Extension{".csv", "text/csv"},
    Extension{".xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    Extension{".wasm", "application/wasm"},
};

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

const Asset* find_asset(const AssetTable& table, std::string_view key) {
  // lower_bound gives the first key not less than the wanted one, which may be a different key or
  // the end; hence both checks below.
  const auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                                   [](const Asset& a, std::string_view k) { return a.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::string percent_decode(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 && hex_value(path[i + 2]) >= 0) {
      // "%2F" becomes 2 * 16 + 15 = 47, a "/". The decoded character is not scanned again, so
      // "%2541" yields "%41", not "A".
      out += static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

const Asset* resolve_asset(const AssetTable& table, std::string_view request_path) {
  // Done before decoding, so an escaped slash at the end ("%2F") is kept.
  if (ends_with(request_path, "/")) request_path.remove_suffix(1);
  std::string path = percent_decode(request_path);
  // Runs after decoding, so escaped leading slashes go too. A path of slashes alone gives npos and
  // is erased whole.
  const auto first = path.find_first_not_of('/');
  path.erase(0, first == std::string::npos ? path.size() : first);
  if (path.empty()) path = "index.html";
  const std::string key = "/" + path;
  // For "/docs/" the candidates are "/docs", "/docs.html" and "/docs/index.html"; the first one
  // present wins.
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (const Asset* asset = find_asset(table, candidate)) return asset;
  }
  return find_asset(table, kPageDocument);
}

std::string_view content_type(std::string_view key, std::span<const unsigned char> content) {
  // An SVG is text without a fixed signature, so its extension decides.
  if (!ends_with(key, ".svg")) {
    if (starts_with(content, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (starts_with(content, "\xff\xd8\xff")) return "image/jpeg";
    if (starts_with(content, "GIF87a") || starts_with(content, "GIF89a")) return "image/gif";
    // RIFF is a container shared by other formats; the four bytes after its size field, at offset
    // 8, tell WebP apart.
    if (starts_with(content, "RIFF") && starts_with(content, "WEBP", 8)) return "image/webp";
    if (starts_with(content, "wOFF")) return "font/woff";
    if (starts_with(content, "wOF2")) return "font/woff2";
    if (starts_with(content, "%PDF-")) return "application/pdf";
  }
  for (const auto& extension : kExtensions) {
    if (ends_with(key, extension.suffix)) return extension.type;
  }
  return "application/octet-stream";
}

Result<std::string> decompress_asset(const Asset& asset) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return Error{"brotli decoder could not be created"};
  std::string out;
  size_t available_in = asset.compressed.size();
  const uint8_t* next_in = asset.compressed.data();
  std::array<uint8_t, 64 * 1024> buffer;
  for (;;) {
    size_t available_out = buffer.size();
    uint8_t* next_out = buffer.data();
    const auto status =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the status is looked at, because the last round also leaves output in the
    // buffer.
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
    if (status == BROTLI_DECODER_RESULT_SUCCESS) {
      if (available_in != 0) return Error{"embedded file " + std::string(asset.key) + " has trailing bytes"};
      return out;
    }
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole stream was handed over at the start, so a call for more input means that it ends
    // early; an empty entry ends here too.
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT)
      return Error{"embedded file " + std::string(asset.key) + " is truncated"};
    return Error{"embedded file " + std::string(asset.key) +
                 " is damaged: " + BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))};
  }
}

}  // namespace bukira::shell
