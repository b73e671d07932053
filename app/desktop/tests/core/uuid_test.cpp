#include "core/uuid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "db/chart.h"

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

// Name-based ids: RFC 9562's own SHA-256 example, an empty name, and a name
// whose hash runs over three blocks; the expected ids were computed apart
// from this code (Python's hashlib over the namespace's bytes and the name).
TEST(NameUuid, IsTheVersion8Sha256IdOfTheNameInItsNamespace) {
  struct Case {
    std::string ns;
    std::string name;
    const char* id;
  };
  const std::string dns = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  const std::string url = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";
  const Case cases[] = {
      {dns, "www.example.com", "5c146b14-3c52-8afd-938a-375d0df1fbf6"},
      {dns, "", "4ebc3bf9-4458-8d83-baae-f9d9dc2ad979"},
      {url, "https://example.invalid/" + std::string(100, 'x'), "6be81a7f-1407-81de-87e9-89ad40800da5"},
  };
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const auto& c : cases) {
    const std::string id = name_uuid(c.ns, c.name);
    EXPECT_EQ(id, c.id) << c.name;
    EXPECT_TRUE(std::regex_match(id, form)) << id;
  }
}

// The application's own namespace, which installations must never see
// change: each derives the same id from the same organisation and code.
TEST(NameUuid, GivesEveryInstallationTheSameAccountIdForAnOrganisationAndCode) {
  EXPECT_EQ(name_uuid("org-1\n5-4000"), "97d38169-7d25-8951-af91-4d841b06e257");
  EXPECT_EQ(db::account_id_for("org-1", "1-1100"), "50e95c62-6713-82b8-bb2f-1d90cd28ede4");
  EXPECT_EQ(db::account_id_for("org-1", "1-1100"), db::account_id_for("org-1", "1-1100"));
  EXPECT_NE(db::account_id_for("org-1", "1-1100"), db::account_id_for("org-2", "1-1100"));
  EXPECT_NE(db::account_id_for("org-1", "1-1100"), db::account_id_for("org-1", "1-1101"));
}

}  // namespace
}  // namespace bukira
