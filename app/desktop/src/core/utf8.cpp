/*
 * Checks, repairs, converts and trims text at the byte level, with UTF-8 as the common form. One
 * strict decoder step decides whether a valid sequence starts at a position and how long it is;
 * validation, repair and trimming walk the text by that length and treat 0 as a bad byte. The two
 * converters go the other way: they turn UTF-16 units or Windows-1252 bytes into code points,
 * encode them through a shared helper, and give up on the first input that has no mapping. No
 * state is kept between calls.
 */
#include "core/utf8.h"

#include <cstdint>
#include <cstring>

namespace bukira {

// The caller must pass i below text.size(), since text[i] is read before any bounds check.
size_t utf8_sequence_length(std::string_view text, size_t i) {
  const auto c = static_cast<unsigned char>(text[i]);
  size_t extra = 0;
  uint32_t cp = 0;
  if (c < 0x80) {
    return 1;
  } else if ((c & 0xe0) == 0xc0) {
    extra = 1;
    cp = c & 0x1f;
  } else if ((c & 0xf0) == 0xe0) {
    extra = 2;
    cp = c & 0x0f;
  } else if ((c & 0xf8) == 0xf0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text counts as invalid, and the loop below can read its
  // continuation bytes without further checks.
  if (i + extra >= text.size()) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(text[i + k]);
    if ((cc & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3f);
  }
  // A code point must use its shortest form: C0 AF would decode to 0x2F, which fits in one byte,
  // so it is refused.
  const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
  if (overlong || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return extra + 1;
}

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // Plain ASCII, most of any reply, eight bytes at a time.
    for (uint64_t word = 0; i + sizeof word <= text.size(); i += sizeof word) {
      std::memcpy(&word, text.data() + i, sizeof word);
      // Any byte with its high bit set ends the fast loop without advancing i; the decoder below
      // then steps over the characters up to and including the non-ASCII one.
      if ((word & 0x8080808080808080ULL) != 0) break;
    }
    // The fast loop may have consumed the whole text, and the decoder must not be called at the
    // end.
    if (i == text.size()) break;
    const size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = utf8_sequence_length(bytes, i);
    if (length == 0) {
      out += "\xef\xbf\xbd";
      // Advancing by a single byte gives the bytes after a broken lead their own check: E2 82 41
      // becomes two U+FFFD and then "A".
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

namespace {

// Expects a code point no higher than 0x10FFFF and does not check for surrogates; both callers
// rule these out first. 0x20AC comes out as E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  // Reads two bytes from i, so i + 1 must be within the input; the even-size check above
  // guarantees it for the loop's own positions.
  const auto unit = [&](size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? char32_t(first << 8 | second) : char32_t(second << 8 | first);
  };
  std::string out;
  out.reserve(bytes.size() / 2 + bytes.size() / 8);
  for (size_t i = 0; i < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    // A low surrogate is only valid right after a high one, where the branch below consumes it, so
    // meeting one here means it has no partner.
    if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      const char32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
      // Skips the low surrogate; the loop's own step skips the high one.
      i += 2;
    }
    append_utf8(out, cp);
  }
  return out;
}

std::optional<std::string> windows_1252_to_utf8(std::string_view bytes) {
  // 0x80 to 0x9F; 0 marks the bytes the code page leaves undefined. Every
  // other byte is the code point of its own value.
  static constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    char32_t cp = byte;
    if (byte >= 0x80 && byte <= 0x9F) {
      cp = kHigh[byte - 0x80];
      if (cp == 0) return std::nullopt;
    }
    append_utf8(out, cp);
  }
  return out;
}

namespace {

// The length must be the non-zero result of utf8_sequence_length at the same i, because nothing is
// checked again here and 0 would fall into the four-byte case.
char32_t decode_at(std::string_view text, size_t i, size_t length) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  switch (length) {
    case 1:
      return byte(0);
    case 2:
      return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
      return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) | (char32_t(byte(2) & 0x3F) << 6) |
             (byte(3) & 0x3F);
  }
}

// The Unicode White_Space property.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The length of the white-space character that ends the text, or 0.
size_t trailing_space_length(std::string_view text) {
  const size_t limit = text.size() < 4 ? text.size() : 4;
  for (size_t length = 1; length <= limit; ++length) {
    const size_t start = text.size() - length;
    // Tries suffixes of one to four bytes and accepts one only if a single sequence fills it
    // exactly. For a text ending in E3 80 80, the first two tries start on a continuation byte and
    // fail, and the third finds U+3000.
    if (utf8_sequence_length(text, start) == length && is_white_space(decode_at(text, start, length))) {
      return length;
    }
  }
  return 0;
}

}  // namespace

// The result is a view into the caller's bytes, so it is valid only as long as they are.
std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const size_t length = utf8_sequence_length(text, 0);
    if (length == 0 || !is_white_space(decode_at(text, 0, length))) break;
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    const size_t length = trailing_space_length(text);
    if (length == 0) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace bukira
