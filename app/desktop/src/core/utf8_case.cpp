/*
 * Lower-cases UTF-8 text without the locale, using sorted tables from the included data file. Pure
 * ASCII is handled in one pass. Other text is first decoded into a list of code points, because
 * the lower case of a capital sigma depends on the letters around it, and is then mapped and
 * encoded again in order. Invalid bytes travel through as placeholders, with their values in a
 * side list that is read back in the same order.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/utf8.h"

namespace bukira {

namespace {

// Code points first, first + stride and so on up to last, each lowered by adding delta, which may
// be negative.
struct LowerRun {
  char32_t first;
  char32_t last;
  uint32_t stride;
  int32_t delta;
};

// Both ends belong to the range.
struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "core/unicode_case_data.inc"

// The table must be sorted by first and its ranges must not overlap: the search finds the first
// range that starts after cp, so only the one before it can hold cp.
template <size_t N>
bool in_ranges(const CodeRange (&table)[N], char32_t cp) {
  const auto* it =
      std::upper_bound(std::begin(table), std::end(table), cp, [](char32_t c, const CodeRange& r) { return c < r.first; });
  return it != std::begin(table) && cp <= (it - 1)->last;
}

char32_t simple_lower(char32_t cp) {
  const auto* it = std::upper_bound(std::begin(kLowerRuns), std::end(kLowerRuns), cp,
                                    [](char32_t c, const LowerRun& r) { return c < r.first; });
  if (it == std::begin(kLowerRuns)) return cp;
  const LowerRun& run = *(it - 1);
  // Code points between the strides are not part of the run. With first 0x100, stride 2 and delta
  // 1, 0x102 becomes 0x103 while 0x101 stays as it is.
  if (cp > run.last || (cp - run.first) % run.stride != 0) return cp;
  return static_cast<char32_t>(static_cast<int64_t>(cp) + run.delta);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

// Relies on a length that utf8_sequence_length has just returned for this i; the bytes are not
// validated again.
char32_t decode(std::string_view text, size_t i, size_t length) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  switch (length) {
    case 1: return b(0);
    case 2: return ((b(0) & 0x1fu) << 6) | (b(1) & 0x3fu);
    case 3: return ((b(0) & 0x0fu) << 12) | ((b(1) & 0x3fu) << 6) | (b(2) & 0x3fu);
    default: return ((b(0) & 0x07u) << 18) | ((b(1) & 0x3fu) << 12) | ((b(2) & 0x3fu) << 6) | (b(3) & 0x3fu);
  }
}

constexpr char32_t kInvalid = 0xffffffff;  // a byte copied as it is
constexpr char32_t kCapitalSigma = 0x3a3;

// Capital sigma at the end of a word becomes final sigma: a cased letter
// before it and none after it, case-ignorable characters skipped both ways.
bool is_final_sigma(const std::vector<char32_t>& cps, size_t at) {
  const auto cased = [](char32_t c) { return c != kInvalid && in_ranges(kCased, c); };
  const auto ignorable = [](char32_t c) { return c != kInvalid && in_ranges(kCaseIgnorable, c); };
  size_t i = at;
  bool before = false;
  while (i > 0) {
    const char32_t c = cps[--i];
    if (ignorable(c)) continue;
    before = cased(c);
    break;
  }
  // A sigma with no cased letter before it, such as one standing alone, takes the ordinary form.
  if (!before) return false;
  for (size_t k = at + 1; k < cps.size(); ++k) {
    if (ignorable(cps[k])) continue;
    return !cased(cps[k]);
  }
  // Only ignorable characters, or nothing, follow up to the end of the text, so the word ends
  // here.
  return true;
}

}  // namespace

std::string utf8_to_lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Plain ASCII needs no context: the common case stays a single pass.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    for (char c : text) out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return out;
  }
  std::vector<char32_t> cps;
  std::vector<unsigned char> raw;  // the byte of each kInvalid entry
  cps.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t length = utf8_sequence_length(text, i);
    if (length == 0) {
      // Each placeholder goes in together with one raw byte; the output loop depends on this
      // pairing to restore the right bytes.
      cps.push_back(kInvalid);
      raw.push_back(static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      cps.push_back(decode(text, i, length));
      i += length;
    }
  }
  size_t next_raw = 0;
  for (size_t k = 0; k < cps.size(); ++k) {
    const char32_t cp = cps[k];
    if (cp == kInvalid) {
      out += static_cast<char>(raw[next_raw++]);
    } else if (cp == 0x130) {  // capital I with dot above: i and a combining dot
      // One code point becomes two here, so the output can be longer than the input: two bytes
      // turn into three.
      out += 'i';
      append_utf8(out, 0x307);
    } else if (cp == kCapitalSigma) {
      append_utf8(out, is_final_sigma(cps, k) ? 0x3c2 : 0x3c3);
    } else {
      append_utf8(out, simple_lower(cp));
    }
  }
  return out;
}

}  // namespace bukira
