#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace bukira {
namespace {

TEST(Utf8Valid, AFaultyByteIsFoundWhereverItLies) {
  // Plain text is read eight bytes at a time: a faulty or multi-byte
  // sequence at every place in and across those runs, and at the end.
  const std::string plain = "Kas masuk dari penjualan tunai";
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"two-byte", "\xc3\xa9", true},           {"three-byte", "\xe2\x82\xac", true},
      {"four-byte", "\xf0\x9f\x8d\x9c", true},  {"lone continuation", "\x80", false},
      {"cut two-byte", "\xc3", false},          {"overlong", "\xc0\xaf", false},
      {"surrogate", "\xed\xa0\x80", false},     {"beyond U+10FFFF", "\xf4\x90\x80\x80", false},
      {"never a byte", "\xff", false},
  };
  for (const auto& c : cases) {
    for (size_t at = 0; at <= plain.size(); ++at) {
      const std::string text = plain.substr(0, at) + c.bytes + plain.substr(at);
      EXPECT_EQ(is_valid_utf8(text), c.valid) << c.name << " at " << at;
      // Cut short just after the sequence's first byte: never valid.
      if (c.bytes.size() > 1) {
        EXPECT_FALSE(is_valid_utf8(plain.substr(0, at) + c.bytes.substr(0, 1))) << c.name;
      }
    }
  }
  for (size_t length = 0; length <= plain.size(); ++length) EXPECT_TRUE(is_valid_utf8(plain.substr(0, length)));
}

TEST(TrimWhiteSpace, TrimsUnicodeWhiteSpaceButNeverBrokenBytes) {
  EXPECT_EQ(trim_white_space(" \t\xC2\x85x y\xE2\x80\x89\n"), "x y");
  EXPECT_EQ(trim_white_space("\xC2\xA0\xE3\x80\x80" "A\xE2\x80\xA8"), "A");  // no-break, ideographic, line separator
  EXPECT_EQ(trim_white_space("\xE2\x80"), "\xE2\x80");  // a cut sequence is not white space
  EXPECT_EQ(trim_white_space("\x80 "), "\x80");
  EXPECT_EQ(trim_white_space("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero-width space is not White_Space
  EXPECT_EQ(trim_white_space("   "), "");
}

TEST(Windows1252ToUtf8, MapsEveryDefinedByteAndRefusesTheFiveUndefined) {
  EXPECT_EQ(windows_1252_to_utf8("Caf\xE9 \xA0\xFF"), "Caf\xC3\xA9 \xC2\xA0\xC3\xBF");
  // The printable characters the code page puts where Latin-1 has controls.
  EXPECT_EQ(windows_1252_to_utf8("\x80\x85\x92\x96\x9F"), "\xE2\x82\xAC\xE2\x80\xA6\xE2\x80\x99\xE2\x80\x93\xC5\xB8");
  EXPECT_EQ(windows_1252_to_utf8(std::string("a\0b", 3)), std::string("a\0b", 3));
  EXPECT_EQ(windows_1252_to_utf8(""), "");
  for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
    EXPECT_EQ(windows_1252_to_utf8(std::string("ok") + undefined), std::nullopt) << int(undefined);
  }
  // Every other byte decodes, to valid UTF-8.
  for (int byte = 0; byte < 256; ++byte) {
    const auto text = windows_1252_to_utf8(std::string(1, static_cast<char>(byte)));
    if (text) {
      EXPECT_TRUE(is_valid_utf8(*text)) << byte;
    }
  }
}

// A Windows program's "Unicode" text, in either byte order, its pairs of
// surrogates joined; a half pair or an odd byte is no UTF-16.
TEST(Utf16ToUtf8, DecodesEitherByteOrderAndRefusesBrokenText) {
  EXPECT_EQ(utf16_to_utf8(std::string("C\0a\0f\0\xE9\0", 8), false), "Caf\xC3\xA9");
  EXPECT_EQ(utf16_to_utf8(std::string("\0C\0a\0f\0\xE9", 8), true), "Caf\xC3\xA9");
  EXPECT_EQ(utf16_to_utf8(std::string("\x3D\xD8\x00\xDE", 4), false), "\xF0\x9F\x98\x80");
  EXPECT_EQ(utf16_to_utf8(std::string("\x3D\xD8", 2), false), std::nullopt);
  EXPECT_EQ(utf16_to_utf8(std::string("\x00\xDE", 2), false), std::nullopt);
  EXPECT_EQ(utf16_to_utf8(std::string("C\0a", 3), false), std::nullopt);
}

}  // namespace
}  // namespace bukira
