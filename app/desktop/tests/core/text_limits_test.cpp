/*
 * Checks that a text's length is judged by the limit belonging to its key, counted in characters
 * rather than bytes, and what the refusal says.
 */
#include "core/text_limits.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/texts.h"

namespace bukira {
namespace {

using testing::repeated;

TEST(TextLimits, CountCharactersAgainstTheLimitOfTheTextsKey) {
  struct Case {
    const char* name;
    const char* key;
    std::string text;
    bool refused;
  };
  // A thousand two-byte letters are 2000 bytes and still fit a name, whose limit is 1000. The last
  // two keys get no refusal here even far above the other limits: 1 << 20 is 1048576 characters.
  const Case cases[] = {
      {"name at the limit", "name", repeated("a", 1000), false},
      {"name one over", "name", repeated("a", 1001), true},
      {"two-byte letters count once", "name", repeated("\xC3\xA9", 1000), false},
      {"four-byte signs count once", "description", repeated("\xF0\x9F\x92\xB0", 1000), false},
      {"notes at their larger limit", "notes", repeated("a", 10000), false},
      {"notes one over", "notes", repeated("a", 10001), true},
      {"an address", "address", repeated("a", 10001), true},
      {"imported file contents are bounded by their reader", "csv_content", repeated("a", 1 << 20), false},
      {"paths are bounded by their reader", "filePath", repeated("a", 5000), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(overlong(c.key, c.text).has_value(), c.refused);
  }
  // The message carries the key as given and the limit with its thousands grouped by a dot.
  EXPECT_EQ(overlong("notes", repeated("a", 10001))->message,
            "Teks notes terlalu panjang (paling banyak 10.000 karakter)");
}

}  // namespace
}  // namespace bukira
