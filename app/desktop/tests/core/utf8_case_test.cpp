#include <gtest/gtest.h>

#include <clocale>

#include "core/utf8.h"

namespace bukira {
namespace {

TEST(Utf8ToLower, FullMappingWhateverTheLocale) {
  const struct {
    const char* text;
    const char* lower;
  } cases[] = {
      {"Bayar LISTRIK", "bayar listrik"},
      {"ÀÉÎÕÜ Ÿ", "àéîõü ÿ"},
      {"ĀĂĄ ŁŃ", "āăą łń"},
      {"İstanbul", "i\u0307stanbul"},   // capital I with dot keeps its dot
      {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},      // sigma at the end of a word
      {"ΣΑΣ", "σας"},
      {"Σ", "σ"},                        // alone: no cased letter before it
      {"ДОХОД Գ Ⓐ 𐐀", "доход գ ⓐ 𐐨"},
      {"😀 مرحبا 你好 K", "😀 مرحبا 你好 k"},  // Kelvin sign
      {"", ""},
  };
  std::setlocale(LC_ALL, "C");
  for (const auto& c : cases) EXPECT_EQ(utf8_to_lower(c.text), c.lower) << c.text;
}

TEST(Utf8ToLower, InvalidBytesAreCopied) {
  EXPECT_EQ(utf8_to_lower(std::string("A\xff" "B\xc3", 4)), std::string("a\xff" "b\xc3", 4));
}

}  // namespace
}  // namespace bukira
