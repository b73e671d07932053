#include "shell/text_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bukira::shell {
namespace {

// The parts of `text` as the page receives them.
std::vector<std::string> parts_of(HeldReplies& held, const std::string& text, std::size_t part_bytes) {
  const auto reply = held.hold(text, part_starts(text, part_bytes));
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < reply.parts; ++i)
    EXPECT_TRUE(held.use_part(reply.id, i, [&](std::string_view part) { parts.emplace_back(part); }));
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
    EXPECT_EQ(part_starts(text, 64), std::vector<std::size_t>{0});
  }
  EXPECT_EQ(part_starts(std::string(65, 'x'), 64), (std::vector<std::size_t>{0, 64}));
}

TEST(ReplyParts, AreRefusedWhenUnknownFinishedOrDropped) {
  HeldReplies held;
  const auto first = held.hold("abcdef", part_starts("abcdef", 4));
  int used = 0;
  const auto use = [&](std::string_view) { ++used; };
  EXPECT_FALSE(held.use_part(first.id + 1, 0, use));
  EXPECT_FALSE(held.use_part(first.id, 2, use));
  EXPECT_TRUE(held.use_part(first.id, 0, use));
  EXPECT_TRUE(held.use_part(first.id, 1, use));
  // The last part given, the reply is gone.
  EXPECT_FALSE(held.use_part(first.id, 0, use));
  EXPECT_EQ(used, 2);

  // Unfetched replies are kept only up to the bound: the oldest goes first.
  std::vector<HeldReplies::Held> kept;
  for (std::size_t i = 0; i <= kHeldTexts; ++i) kept.push_back(held.hold("abcdef", part_starts("abcdef", 4)));
  EXPECT_FALSE(held.use_part(kept.front().id, 0, use));
  for (std::size_t i = 1; i < kept.size(); ++i) EXPECT_TRUE(held.use_part(kept[i].id, 0, use)) << i;
  held.clear();
  EXPECT_FALSE(held.use_part(kept.back().id, 1, use));
}

TEST(ArgumentParts, JoinInOrderOncePerText) {
  ArgumentParts arguments;
  const auto one = arguments.add(0, R"({"nama":"Ka)");
  const auto two = arguments.add(0, "[1,");
  ASSERT_TRUE(one && two);
  EXPECT_NE(*one, *two);
  EXPECT_EQ(arguments.add(*one, "fé 🍜\"}"), one);
  EXPECT_EQ(arguments.add(*two, "2]"), two);
  EXPECT_EQ(arguments.take(*one), R"({"nama":"Kafé 🍜"})");
  EXPECT_EQ(arguments.take(*two), "[1,2]");
  EXPECT_EQ(arguments.take(*one), std::nullopt);
  EXPECT_EQ(arguments.add(*one, "x"), std::nullopt);
  EXPECT_EQ(arguments.take(12345), std::nullopt);

  std::vector<std::uint64_t> begun;
  for (std::size_t i = 0; i <= kHeldTexts; ++i) begun.push_back(*arguments.add(0, "{}"));
  EXPECT_EQ(arguments.take(begun.front()), std::nullopt);
  EXPECT_EQ(arguments.take(begun.back()), "{}");
  arguments.clear();
  EXPECT_EQ(arguments.take(begun[1]), std::nullopt);
}

}  // namespace
}  // namespace bukira::shell
