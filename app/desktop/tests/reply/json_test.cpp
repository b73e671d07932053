#include "reply/json.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

// The plain reading of a text: its value, or nullopt when it is refused.
std::optional<Json> read_plainly(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception&) {
    return std::nullopt;
  }
}

// A whole book's records, cut here into runs of a few dozen bytes, read
// apart on several threads and put back where the array stood.
std::string records(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += i % 3 == 0 ? " , " : ",";
    text += R"({"id":")" + std::to_string(i) + R"(","note":"a, [b] {c} \"d\" \\",)" +
            R"("lines":[{"debit":1.5,"name":"Kas ke \u00e9 — Toko"},[],{}],"n":null,"ok":true})";
  }
  return text + "]";
}

TEST(ParseJson, ALargeArrayReadInRunsGivesTheValueOfThePlainReading) {
  const std::string book = records(40);
  const std::vector<std::string> texts = {
      book,
      "  " + book + "\n",
      // Among other arrays before, after and around it, as a pull's arguments hold it.
      R"({"before":[[1],[2,[3]]],"input":{"entities":)" + book + R"(,"organization_id":"o","after":[4,[5]]}})",
      R"([[0],)" + book + R"(,[6]])",
      // A later member of the same name takes the array's place, or the array takes an earlier one's.
      R"({"entities":)" + book + R"(,"entities":[7],"n":1})",
      R"({"entities":[7],"entities":)" + book + R"(,"n":1})",
      "[" + std::string(200, ' ') + R"("x", 1, 2.5, -0, 1e3, "]", "\"", {"k": [1, 2]}, [[[]]] ])",
  };
  for (const auto& text : texts) {
    for (std::size_t run_bytes : {std::size_t{1}, std::size_t{40}, std::size_t{500}, kJsonRunBytes}) {
      const auto plain = read_plainly(text);
      ASSERT_TRUE(plain) << text;
      EXPECT_EQ(parse_json(text, kMaxArgumentDepth, run_bytes), *plain) << run_bytes << " " << text;
    }
  }
}

TEST(ParseJson, ATextTheReaderRefusesIsRefusedHoweverItIsCut) {
  const std::string book = records(12);
  const std::string items = book.substr(1, book.size() - 2);
  const std::vector<std::string> texts = {
      "[" + items + ",]",                           // a trailing comma: an empty last run
      "[" + items + ",," + items + "]",             // an empty item
      "[" + items + " " + items + "]",              // a missing comma
      "[" + items + "}",                            // the wrong closing bracket
      "{\"a\":[" + items + "]",                     // an object left open
      "[" + items + "] x",                          // text after the value
      "[" + items + ",\"open]",                     // a string left open
      "[" + items + ", {\"k\" 1}]",                  // an item that is no JSON
      R"({"a":[)" + items + R"(],"b":[1,}])",       // the text around the array is no JSON
  };
  for (const auto& text : texts) {
    ASSERT_FALSE(read_plainly(text)) << text;
    for (std::size_t run_bytes : {std::size_t{1}, std::size_t{40}, std::size_t{500}}) {
      EXPECT_THROW(parse_json(text, kMaxArgumentDepth, run_bytes), Json::exception) << run_bytes << " " << text;
    }
  }
  // Too deep is told before any run is read.
  EXPECT_THROW(parse_json("[" + items + "," + nested(300) + "]", kMaxArgumentDepth, 1), JsonTooDeep);
}

}  // namespace
}  // namespace bukira::command
