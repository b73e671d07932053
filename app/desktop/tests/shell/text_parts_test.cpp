#include "shell/text_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reply/list_reply.h"

namespace bukira::shell {
namespace {

// The parts of `text` as the page receives them.
std::vector<std::string> parts_of(HeldReplies& held, const std::string& text, std::size_t part_bytes) {
  const auto reply = held.hold(text, character_parts(text, part_bytes));
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < reply.parts; ++i) {
    auto part = held.take_part(reply.id, i);
    EXPECT_TRUE(part);
    if (part) parts.emplace_back(part->view());
  }
  return parts;
}

TEST(ReplyParts, JoinToTheSameBytesWithNoCharacterCutInTwo) {
  // "é" is two bytes, "€" three, "🍜" four: at part sizes 4 to 9 every kind
  // of character lands on a border somewhere.
  const std::string text = R"({"nama":"Kafé 🍜 €5","catatan":"a€é🍜b"})";
  for (std::size_t size = 4; size <= 9; ++size) {
    HeldReplies held;
    const auto parts = parts_of(held, text, size);
    std::string joined;
    for (const auto& part : parts) {
      EXPECT_LE(part.size(), size);
      EXPECT_FALSE(part.empty());
      // A part begins with a character's first byte.
      EXPECT_NE(static_cast<unsigned char>(part[0]) & 0xC0, 0x80) << size;
      joined += part;
    }
    EXPECT_EQ(joined, text) << size;
  }
}

TEST(ReplyParts, ATextWithinOnePartIsOnePart) {
  for (const std::string& text : {std::string(), std::string("null"), std::string(64, 'x')}) {
    EXPECT_EQ(character_parts(text, 64), (std::vector<TextPart>{{0, text.size()}}));
  }
  EXPECT_EQ(character_parts(std::string(65, 'x'), 64), (std::vector<TextPart>{{0, 64}, {64, 65}}));
}

// An array as the engine's writer makes it, with where each item ends.
command::JsonText written(const std::vector<command::Json>& items) {
  command::RecordsText text(0);
  for (const auto& item : items) text.add(item);
  return std::move(text).finish();
}

// The parts' texts of an array cut between its items.
std::vector<std::string> item_texts(const command::JsonText& json, std::size_t part_bytes) {
  std::vector<std::string> texts;
  for (const auto& part : item_parts(json.item_ends, part_bytes))
    texts.push_back(json.text.substr(part.begin, part.end - part.begin));
  return texts;
}

TEST(ReplyParts, AnArrayIsCutBetweenTheItemsItsWriterMarked) {
  // Commas, brackets and quotes inside strings, nested arrays and objects and
  // escaped quotes never end an item.
  const auto items = written({command::Json::parse(R"({"a":"x,]}\"y","b":[1,[2,3]]})"), "k\\", 7,
                              command::Json::parse(R"({"c":{"d":"é,🍜"}})"), command::Json::array(), nullptr});
  EXPECT_EQ(items.text, R"([{"a":"x,]}\"y","b":[1,[2,3]]},"k\\",7,{"c":{"d":"é,🍜"}},[],null])");
  EXPECT_EQ(item_texts(items, 1), (std::vector<std::string>{R"({"a":"x,]}\"y","b":[1,[2,3]]})", R"("k\\")", "7",
                                                             R"({"c":{"d":"é,🍜"}})", "[]", "null"}));
  // Items are gathered until a part reaches the size.
  const auto numbers = written({1, 22, 333, 4444, 5});
  EXPECT_EQ(item_texts(numbers, 4), (std::vector<std::string>{"1,22", "333,4444", "5"}));
  EXPECT_EQ(item_texts(numbers, 3), (std::vector<std::string>{"1,22", "333", "4444", "5"}));
  EXPECT_EQ(item_texts(numbers, 100), (std::vector<std::string>{"1,22,333,4444,5"}));
  EXPECT_EQ(item_texts(written({1}), 1), (std::vector<std::string>{"1"}));
  EXPECT_TRUE(item_texts(written({}), 1).empty());
}

TEST(ReplyParts, AreRefusedWhenUnknownFinishedOrDropped) {
  HeldReplies held;
  const auto first = held.hold("abcdef", character_parts("abcdef", 4));
  EXPECT_FALSE(held.take_part(first.id + 1, 0));
  EXPECT_FALSE(held.take_part(first.id, 2));
  EXPECT_EQ(held.take_part(first.id, 0)->view(), "abcd");
  EXPECT_EQ(held.take_part(first.id, 1)->view(), "ef");
  // The last part given, the reply is gone.
  EXPECT_FALSE(held.take_part(first.id, 0));

  // Unfetched replies are kept only up to the bound: the oldest goes first.
  std::vector<HeldReplies::Held> kept;
  for (std::size_t i = 0; i <= kHeldTexts; ++i) kept.push_back(held.hold("abcdef", character_parts("abcdef", 4)));
  EXPECT_FALSE(held.take_part(kept.front().id, 0));
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_TRUE(held.take_part(kept[i].id, 0)) << i;
  held.clear();
  EXPECT_FALSE(held.take_part(kept.back().id, 1));
}

// The page's string may keep a part's bytes after the window has let the
// reply go: with its last part taken, dropped for a newer one, or cleared
// by a new page.
TEST(ReplyParts, APartStaysReadableAfterItsReplyIsLetGo) {
  const std::string text = "Kafé 🍜 " + std::string(64, 'x');
  HeldReplies held;
  const auto last_taken = held.hold(text, character_parts(text, 40));
  auto first = held.take_part(last_taken.id, 0);
  auto last = held.take_part(last_taken.id, 1);
  ASSERT_TRUE(first && last);
  EXPECT_FALSE(held.take_part(last_taken.id, 0));
  EXPECT_EQ(std::string(first->view()) + std::string(last->view()), text);

  const auto dropped = held.hold(text, character_parts(text, 40));
  auto kept = held.take_part(dropped.id, 0);
  ASSERT_TRUE(kept);
  for (std::size_t i = 0; i < kHeldTexts; ++i) held.hold(std::string(100, 'y'), character_parts(std::string(100, 'y'), 40));
  held.clear();
  EXPECT_FALSE(held.take_part(dropped.id, 1));
  EXPECT_EQ(kept->view(), first->view());
}

TEST(ArgumentParts, JoinInOrderOncePerText) {
  ArgumentParts arguments;
  const auto one = arguments.add(0, 0, R"({"nama":"Ka)");
  const auto two = arguments.add(0, 0, "[1,");
  ASSERT_TRUE(one && two);
  EXPECT_NE(*one, *two);
  EXPECT_EQ(*arguments.add(*one, 1, "fé 🍜"), *one);
  EXPECT_EQ(*arguments.add(*two, 1, "2]"), *two);
  EXPECT_EQ(*arguments.add(*one, 2, "\"}"), *one);
  EXPECT_EQ(arguments.take(*one), R"({"nama":"Kafé 🍜"})");
  EXPECT_EQ(arguments.take(*two), "[1,2]");
  EXPECT_EQ(arguments.take(*one), std::nullopt);
  EXPECT_EQ(arguments.take(12345), std::nullopt);

  // The length the page announces makes room ahead.
  const auto ahead = arguments.add(0, 0, "[1,", 5);
  EXPECT_EQ(*arguments.add(*ahead, 1, "2]"), *ahead);
  EXPECT_EQ(arguments.take(*ahead), "[1,2]");
  // The page tells the length in UTF-16 units, fewer than the bytes of
  // text that is not ASCII: the text grows past its room and stays whole.
  std::string many;
  while (many.size() < (std::size_t{70} << 20)) many += "Kafé 🍜 €5 — ";
  const std::size_t units = many.size() / 2;
  const auto grown = arguments.add(0, 0, std::string_view(many).substr(0, 7), units);
  std::size_t index = 1;
  for (std::size_t at = 7; at < many.size(); at += kPartBytes) {
    EXPECT_EQ(*arguments.add(*grown, index++, std::string_view(many).substr(at, kPartBytes)), *grown);
  }
  EXPECT_EQ(arguments.take(*grown), many);

  std::vector<std::uint64_t> begun;
  for (std::size_t i = 0; i <= kHeldTexts; ++i) begun.push_back(*arguments.add(0, 0, "{}"));
  EXPECT_EQ(arguments.take(begun.front()), std::nullopt);
  EXPECT_EQ(arguments.take(begun.back()), "{}");
  arguments.clear();
  EXPECT_EQ(arguments.take(begun[1]), std::nullopt);
}

// A whole book's pull under the cloud's body cap, with the call's members
// around it, is the largest text a page sends; the bound holds it.
TEST(ArgumentParts, TheBoundHoldsAWholeBooksPull) {
  EXPECT_GE(kMostArgumentBytes, net::kCloudLimits.max_body_bytes + 1024);
  EXPECT_LT(kMostArgumentBytes, net::kCloudLimits.max_body_bytes + (std::size_t{1} << 20));
}

// Parts sent out of their place, or twice, or past the bound are refused in
// the user's words and their text let go, whatever the page sends after.
TEST(ArgumentParts, RefuseAPartOutOfPlaceOrPastTheBoundAndLetTheTextGo) {
  struct Part {
    std::size_t index;
    std::string text;
  };
  struct Case {
    const char* name;
    std::size_t length;
    std::vector<Part> parts;
    std::string refusal;
  };
  const std::string out_of_place(kArgumentPartOutOfPlace);
  const std::string too_long(kArgumentsTooLong);
  const std::vector<Case> cases{
      {"a part skipped", 0, {{0, "[1,"}, {2, "3]"}}, out_of_place},
      {"a part sent twice", 0, {{0, "[1,"}, {1, "2,"}, {1, "2,"}}, out_of_place},
      {"parts swapped", 0, {{0, "[1,"}, {2, "3]"}, {1, "2,"}}, out_of_place},
      {"a first part that is not the first", 0, {{1, "[1,"}}, out_of_place},
      {"a length past the bound", 17, {{0, "[1,"}}, too_long},
      {"a first part past the bound", 0, {{0, std::string(17, '1')}}, too_long},
      {"parts that grow past the bound", 4, {{0, "[1,2,"}, {1, "3,4,5,"}, {2, "6,7,8]"}}, too_long},
  };
  for (const auto& c : cases) {
    ArgumentParts arguments(16);
    std::uint64_t id = 0;
    std::optional<std::string> refused;
    for (const auto& part : c.parts) {
      auto added = arguments.add(id, part.index, part.text, part.index == 0 ? c.length : 0);
      if (!added) {
        refused = added.error().message;
        break;
      }
      id = *added;
    }
    EXPECT_EQ(refused, c.refusal) << c.name;
    if (id == 0) continue;
    // The text is gone: its next part and its call find nothing.
    auto after = arguments.add(id, c.parts.size(), "]");
    EXPECT_FALSE(after.ok()) << c.name;
    if (!after.ok()) {
      EXPECT_EQ(after.error().message, kUnknownArgumentParts) << c.name;
    }
    EXPECT_EQ(arguments.take(id), std::nullopt) << c.name;
  }

  // Up to the bound itself a text is whole.
  ArgumentParts arguments(16);
  const auto full = arguments.add(0, 0, "[1,2,3,4,", 16);
  ASSERT_TRUE(full);
  EXPECT_TRUE(arguments.add(*full, 1, "5,6,78]"));
  EXPECT_EQ(arguments.take(*full), "[1,2,3,4,5,6,78]");
}

}  // namespace
}  // namespace bukira::shell
