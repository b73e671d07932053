#pragma once
// The front-end files embedded in the executable, and how a request path of
// the page finds one. Engine- and window-free: the tests link it alone.

#include <span>
#include <string>
#include <string_view>

#include "core/result.h"

namespace bukira::shell {

// One file: its key ("/" and the path inside the front-end build, "/" as
// separator) and its bytes as one brotli stream.
struct Asset {
  std::string_view key;
  std::span<const unsigned char> compressed;
};

// The table of every file, sorted by key (byte order).
struct AssetTable {
  std::span<const Asset> entries;
};

inline constexpr std::string_view kPageDocument = "/index.html";
// The page's start-up scripts, run in this order by the window once the
// document's first frame is drawn (the first one gives the page back the
// storage the window kept, the last one loads the page's entry).
inline constexpr std::string_view kPageStartScripts[] = {"/kept-storage.js", "/theme.js", "/startup-calls.js",
                                                         "/first-screen.js"};

// The entry with exactly this key, or null.
const Asset* find_asset(const AssetTable& table, std::string_view key);

// The entry that serves a request path: one trailing "/" removed, percent
// escapes decoded, "index.html" for an empty path, exactly one leading "/";
// then that key, the key + ".html", the key + "/index.html", and finally the
// page document. Null only when the table has no page document.
const Asset* resolve_asset(const AssetTable& table, std::string_view request_path);

// The path with its percent escapes decoded; a "%" not followed by two
// hexadecimal digits stays as it is.
std::string percent_decode(std::string_view path);

// The content type of a file: recognised from its first bytes where they tell
// (images, fonts), otherwise from the key's extension.
std::string_view content_type(std::string_view key, std::span<const unsigned char> content);

// The unpacked bytes of an entry, in a fresh buffer.
Result<std::string> decompress_asset(const Asset& asset);

namespace generated {
// The front-end build output; generated at build time, linked into the executable only.
AssetTable embedded_assets();
}  // namespace generated

}  // namespace bukira::shell
