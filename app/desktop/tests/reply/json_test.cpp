#include "reply/json.h"

#include <gtest/gtest.h>

#include <string>

namespace bukira::command {
namespace {

std::string nested(int depth, const std::string& open = "[", const std::string& close = "]") {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += "1";
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

// A document nested 55,000 deep overflowed the stack when its value was
// copied; it is now refused before any value is built.
TEST(ParseJson, RefusesNestingDeeperThanTheLimitBeforeBuildingAnything) {
  for (const auto& text : {nested(257), nested(55000), "{\"a\":" + nested(300) + "}"}) {
    try {
      parse_json(text);
      ADD_FAILURE() << "accepted a document " << text.size() << " bytes long";
    } catch (const JsonTooDeep& e) {
      EXPECT_STREQ(e.what(), "Argumen bersarang terlalu dalam: lebih dari 256 tingkat.");
    }
  }
  EXPECT_EQ(parse_json(nested(256)).dump().size(), nested(256).size());
  EXPECT_NO_THROW(parse_json(nested(257), 257));
}

TEST(ParseJson, BracketsInsideStringsDoNotCount) {
  const std::string text = "{\"note\":\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"}";
  EXPECT_EQ(parse_json(text)["note"].get<std::string>().size(), 2001u);
}

}  // namespace
}  // namespace bukira::command
