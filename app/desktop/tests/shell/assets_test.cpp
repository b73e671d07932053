/*
 * Runs the lookup, decompression and content type of embedded files against small tables packed in
 * memory. A fixture compresses each file with brotli and offers the result as an asset table; the
 * tests resolve request paths in it, unpack what they find and compare it with the text the
 * fixture kept. The streams for the failure cases are made by cutting or overwriting a good one.
 */
#include "shell/assets.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bukira::shell {
namespace {

// The size variable goes into the encoder as the room available and comes back as the number of
// bytes written, so the buffer is cut to it afterwards. Without that the stream would carry
// trailing zero bytes.
std::vector<unsigned char> brotli(const std::string& text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// Only the eight signature bytes are those of a PNG; what follows is plain text, which is enough
// for a check that looks at the start of the content.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of the image";

// A small front-end build, compressed as the build tool stores it.
class AssetTableFixture {
 public:
  // Everything is packed before the first Asset is made, so packed_ no longer grows, and its
  // elements no longer move, while entries are built on them. Both loops walk the same map in the
  // same order, which is why a running index pairs each key with its own stream: "/a b.txt" sorts
  // first and gets packed_[0].
  explicit AssetTableFixture(std::map<std::string, std::string> files) : files_(std::move(files)) {
    for (const auto& [key, content] : files_) packed_.push_back(brotli(content));
    size_t i = 0;
    for (const auto& [key, content] : files_) entries_.push_back(Asset{key, packed_[i++]});
  }
  // Each call makes a new table over entries_. The tests go on using an asset pointer after that
  // temporary table is gone, so the pointer has to lead into entries_, and the fixture must
  // outlive it.
  AssetTable table() const { return AssetTable{entries_}; }
  const std::string& content(const std::string& key) const { return files_.at(key); }

 private:
  std::map<std::string, std::string> files_;  // sorted by key, as the build tool writes them
  std::vector<std::vector<unsigned char>> packed_;
  std::vector<Asset> entries_;
};

AssetTableFixture front_end() {
  return AssetTableFixture({
      {"/index.html", "<!doctype html><div id=root></div>"},
      {"/assets/index-CxXE1zmy.js", "export const a = 1;"},
      {"/assets/index-BqUA8KAC.css", ":root{}"},
      {"/docs.html", "<p>docs</p>"},
      {"/guide/index.html", "<p>guide</p>"},
      {"/sample-data/toko-perdagangan.json", "{}"},
      {"/icons/icon.png", kPng},
      {"/favicon.svg", "<svg/>"},
      {"/a b.txt", "spaced"},
  });
}

TEST(AssetLookup, ServesTheFirstMatchOfTheLookupOrder) {
  const auto files = front_end();
  struct Case {
    const char* request;
    const char* served;
  };
  // The variants are tried from the most exact to the least: "/guide" is no key, "/guide.html" is
  // none either, and "/guide/index.html" is served. The page document comes last, so that an
  // unknown path still opens the application.
  const Case cases[] = {
      {"", "/index.html"},   // empty path: the page document
      {"/", "/index.html"},  // root
      {"/index.html", "/index.html"},
      {"/assets/index-CxXE1zmy.js", "/assets/index-CxXE1zmy.js"},   // exact key
      {"/assets/index-CxXE1zmy.js/", "/assets/index-CxXE1zmy.js"},  // one trailing "/" removed
      {"//assets/index-CxXE1zmy.js", "/assets/index-CxXE1zmy.js"},  // exactly one leading "/"
      {"/docs", "/docs.html"},                                      // + ".html"
      {"/guide", "/guide/index.html"},                              // + "/index.html"
      {"/guide/", "/guide/index.html"},
      {"/a%20b.txt", "/a b.txt"},                        // percent escapes decoded
      {"/sample-data/toko-perdagangan", "/index.html"},  // no variant matches: the page
      {"/Favicon.svg", "/index.html"},                   // keys keep their case
      {"/favicon.ico", "/index.html"},                   // what the web view asks by itself
      {"/docs//", "/index.html"},                        // only one trailing "/" goes
      {"/%zz", "/index.html"},                           // a broken escape stays as written
      {"/../etc/passwd", "/index.html"},                 // never a file of the disk
  };
  for (const auto& c : cases) {
    const Asset* asset = resolve_asset(files.table(), c.request);
    ASSERT_NE(asset, nullptr) << c.request;
    EXPECT_EQ(asset->key, c.served) << "request " << c.request;
  }
}

// The page document is itself looked up in the table, so without one the last fallback finds
// nothing and the caller gets a null pointer to deal with.
TEST(AssetLookup, TableWithoutPageDocumentAnswersUnknownPathsWithNothing) {
  AssetTableFixture files(std::map<std::string, std::string>{{"/app.js", "1"}});
  EXPECT_EQ(resolve_asset(files.table(), "/missing"), nullptr);
  ASSERT_NE(resolve_asset(files.table(), "/app.js"), nullptr);
}

TEST(AssetLookup, PercentDecodingLeavesBrokenEscapes) {
  EXPECT_EQ(percent_decode("/a%20b%2Fc"), "/a b/c");
  EXPECT_EQ(percent_decode("/100%"), "/100%");
  EXPECT_EQ(percent_decode("/%4"), "/%4");
  // The "%" before "g1" is kept and reading goes on behind it, so the valid "%41" further along
  // still becomes "A".
  EXPECT_EQ(percent_decode("/%g1%41"), "/%g1A");
}

TEST(AssetContent, DecompressesToTheOriginalBytes) {
  const auto files = front_end();
  for (const char* key : {"/index.html", "/assets/index-CxXE1zmy.js", "/icons/icon.png"}) {
    const Asset* asset = find_asset(files.table(), key);
    ASSERT_NE(asset, nullptr);
    auto content = decompress_asset(*asset);
    ASSERT_TRUE(content) << content.error().message;
    EXPECT_EQ(*content, files.content(key));
  }
}

TEST(AssetContent, DamagedOrTruncatedStreamsFailWithTheirKey) {
  const auto packed = brotli(std::string(5000, 'x') + "tail");
  // The first half of a valid stream: the decoder meets no wrong byte, it just runs out of input,
  // which has to be told apart from damage.
  const std::vector<unsigned char> truncated(packed.begin(), packed.begin() + packed.size() / 2);
  std::vector<unsigned char> damaged = packed;
  // The stream's header sits in its first bytes, so overwriting them makes the decoder refuse the
  // data itself instead of asking for more.
  damaged[0] = 0xff;
  damaged[1] = 0xff;
  auto a = decompress_asset(Asset{"/truncated.js", truncated});
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().message, "embedded file /truncated.js is truncated");
  auto b = decompress_asset(Asset{"/damaged.js", damaged});
  ASSERT_FALSE(b);
  EXPECT_NE(b.error().message.find("embedded file /damaged.js is damaged"), std::string::npos);
}

TEST(AssetContent, ContentTypeFromTheBytesThenTheExtension) {
  struct Case {
    const char* key;
    std::string content;
    const char* type;
  };
  // The length is given because the text holds zero bytes; without it the string would end after
  // "wOF2".
  const std::string woff2("wOF2\0\1\0\0", 8);
  // The ".svg" extension decides before the bytes do, a known signature decides before other
  // extensions, and "application/octet-stream" is left when neither tells. So WOFF2 bytes named
  // "font.bin" are still served as a font.
  const Case cases[] = {
      {"/index.html", "<!doctype html>", "text/html"},
      {"/assets/index-CxXE1zmy.js", "import x from './y.js'", "text/javascript"},
      {"/assets/worker.mjs", "export {}", "text/javascript"},
      {"/assets/index-BqUA8KAC.css", ":root{}", "text/css"},
      {"/sample-data/jasa-konsultan.json", "{}", "application/json"},
      {"/favicon.svg", "<svg/>", "image/svg+xml"},
      {"/odd.svg", kPng, "image/svg+xml"},  // ".svg" always follows the extension
      {"/icons/icon.png", kPng, "image/png"},
      {"/icons/icon", kPng, "image/png"},  // recognised from the content
      {"/assets/inter-latin-400-normal.woff2", woff2, "font/woff2"},
      {"/assets/inter-latin-400-normal.woff", "wOFF....", "font/woff"},
      {"/assets/font.bin", woff2, "font/woff2"},
      {"/notes.txt", "plain", "text/plain"},
      {"/data.unknown", "plain", "application/octet-stream"},
  };
  for (const auto& c : cases) {
    const auto bytes = std::span(reinterpret_cast<const unsigned char*>(c.content.data()), c.content.size());
    EXPECT_EQ(content_type(c.key, bytes), c.type) << c.key;
  }
}

}  // namespace
}  // namespace bukira::shell
