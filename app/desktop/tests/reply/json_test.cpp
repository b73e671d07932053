#include "reply/json.h"

#include <gtest/gtest.h>

#include <iterator>

#include "core/values.h"
#include "reply/decode.h"
#include "reply/describe.h"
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
// copied; it is now refused before anything deeper than the limit is built.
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

// The arguments read as the library reads them: the same value, members in
// the order written (a later member of the same name takes the earlier one's
// place), numbers of the same kinds; and refused where it refuses them.
TEST(ParseJson, ReadsAndRefusesAsTheLibraryDoes) {
  const std::vector<std::string> read = {
      R"({"input":{"entities":[{"id":"a","lines":[{"debit":1.5,"n":null},[],{}]}],"organization_id":"o"}})",
      R"(  [1, -2, 2.5, -0, 1e3, 18446744073709551615, "a, [b] {c} \"d\" \\ \u00e9", true, false, null]  )",
      R"({"b":1,"a":[2],"b":{"c":3},"a":4})",
      R"("just a text")",
      "0",
      // Read by the library where the first, faster reader refuses them.
      "\xEF\xBB\xBF{\"after a byte order mark\":1}",
      "[123456789012345678901234, -9223372036854775809, 18446744073709551616]",
      "-9223372036854775808",
  };
  for (const auto& text : read) {
    const Json value = parse_json(text);
    const Json plain = Json::parse(text);
    EXPECT_EQ(value, plain) << text;
    EXPECT_EQ(to_json_text(value), to_json_text(plain)) << text;
    EXPECT_EQ(value.type(), plain.type()) << text;
  }
  EXPECT_EQ(to_json_text(parse_json(R"({"b":1,"a":[2],"b":{"c":3}})")), R"({"b":{"c":3},"a":[2]})");
  EXPECT_EQ(parse_json("[18446744073709551615,-1]")[0].type(), Json::value_t::number_unsigned);

  const std::vector<std::string> refused = {
      "",
      "  ",
      "[1,]",
      "[1 2]",
      "[1}",
      R"({"a":[1])",
      "[1] x",
      R"(["open])",
      R"({"k" 1})",
      "1e400",  // beyond a double
      "[1,\"\x01\"]",
      "[\"\\ud800\"]",  // half of a surrogate pair
      "[\"\xC0\x80\"]",  // not UTF-8
      "\xEF\xBB\xBF",
  };
  for (const auto& text : refused) {
    EXPECT_THROW({ [[maybe_unused]] const Json parsed = Json::parse(text); }, Json::exception) << text;
    EXPECT_THROW(parse_json(text), Json::exception) << text;
  }
}

// A number whose text says a digit finer than a sen that its double cannot
// hold is kept as that text: read as the number it is, written back as it
// came, and handed with its text to the money reader. Every other number,
// a price's or a quantity's many decimals included, is the library's own.
TEST(ParseJson, KeepsTheTextOfANumberWhoseDoubleHidesItsSen) {
  const Json value = parse_json(
      R"({"kept":[9999999999999.995,9999999999999.991,5.0000000000000000001,-0.30000000000000000001],)"
      R"("plain":[0.005,150000.004,0.30000000000000004,9999999999999.99,150000.500,1.5e-3,2.5]})");
  const std::vector<std::string> kept = {"9999999999999.995", "9999999999999.991", "5.0000000000000000001",
                                         "-0.30000000000000000001"};
  ASSERT_EQ(value["kept"].size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    const Json& number = value["kept"][i];
    EXPECT_TRUE(number.is_binary());
    EXPECT_EQ(kept_number_text(number), kept[i]);
    EXPECT_EQ(number_value(number), std::stod(kept[i]));
    EXPECT_EQ(describe_value(number), "floating point `" + describe_double(std::stod(kept[i])) + "`");
  }
  for (const Json& number : value["plain"]) {
    EXPECT_TRUE(number.is_number_float()) << number;
    EXPECT_EQ(kept_number_text(number), "");
  }
  // A waiting record's data is written as it came.
  EXPECT_EQ(to_json_text(value["kept"]), "[9999999999999.995,9999999999999.991,5.0000000000000000001,"
                                         "-0.30000000000000000001]");
  EXPECT_EQ(parse_json(to_json_text(value)), value);

  const auto amount = decode<EnteredAmount>(value["kept"][0]);
  ASSERT_TRUE(amount.ok());
  EXPECT_EQ(amount->written, "9999999999999.995");
  EXPECT_EQ(decode<EnteredAmount>(value["plain"][0])->written, "");
  EXPECT_EQ(*decode<double>(value["kept"][2]), 5.0);
  EXPECT_EQ(decode<int64_t>(value["kept"][2]).error().message,
            "invalid type: floating point `5.0`, expected i64");
  EXPECT_EQ(decode<std::string>(value["kept"][0]).error().message,
            "invalid type: floating point `9999999999999.994`, expected a string");
}

// An object's members were found by walking them, so reading one of 80,000
// members took 12 s and one of 2,000,000 (25 MB, which a pull may carry) ran
// past 11 minutes on the book's thread. Each member is now read once and
// found by name at once: a million read in about a second.
TEST(ParseJson, ReadsAnObjectOfAMillionMembersAndFindsEachByName) {
  constexpr size_t kMembers = 1'000'000;
  std::string text = "{";
  for (size_t i = 0; i < kMembers; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // A later member of a name already read takes the earlier one's place.
  text += "\"k0\":\"again\"}";

  const Json value = parse_json(text);
  ASSERT_EQ(value.size(), kMembers);
  EXPECT_EQ(value.begin().key(), "k0");
  EXPECT_EQ(value.at("k0"), "again");
  EXPECT_EQ(std::next(value.begin(), 654321).key(), "k654321");
  for (size_t i = 1; i < kMembers; ++i) {
    auto member = value.find("k" + std::to_string(i));
    ASSERT_NE(member, value.end()) << i;
    ASSERT_EQ(*member, i);
  }
  EXPECT_FALSE(value.contains("k1000000"));
}

}  // namespace
}  // namespace bukira::command
