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

// Published name-based ids: an empty name, one of a single block, and one
// whose hash runs over three blocks.
TEST(NameUuid, IsTheVersion5IdOfTheNameInItsNamespace) {
  struct Case {
    const char* ns;
    std::string name;
    const char* id;
  };
  const std::string dns = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  const std::string url = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";
  const Case cases[] = {
      {dns.c_str(), "", "4ebd0208-8328-5d69-8c44-ec50939c0967"},
      {dns.c_str(), "python.org", "886313e1-3b8a-5372-9b90-0c9aee199e5d"},
      {url.c_str(), "https://example.invalid/" + std::string(100, 'x'), "b64a82c4-9e6e-54b3-9cf0-5a5ec05bb2a2"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_uuid(c.ns, c.name), c.id) << c.name;
  // The application's own namespace, which installations must never see change.
  EXPECT_EQ(name_uuid("org-1\n5-4000"), "922947b5-d77c-521b-b913-58978d93200b");
  EXPECT_NE(name_uuid("org-1\n5-4000"), name_uuid("org-2\n5-4000"));
}

}  // namespace
}  // namespace bukira
