#include "core/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace bukira {
namespace {

TEST(NewUuid, IsVersion4InLowerCaseHyphenatedForm) {
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_uuid();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(std::regex_match(id, form)) << id;
  }
}

TEST(NewUuid, DoesNotRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 10000; ++i) EXPECT_TRUE(seen.insert(new_uuid()).second);
}

}  // namespace
}  // namespace bukira
