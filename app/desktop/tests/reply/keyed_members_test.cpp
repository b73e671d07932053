#include "reply/keyed_members.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "reply/json.h"

namespace bukira::command {
namespace {

std::string name_of(int i) { return "m" + std::to_string(i); }

// What an object must still answer after members were added, refused as
// repeated, erased, copied and cleared: each name present finds its own
// member, in the order written, and each erased name finds none. Sizes
// either side of the point where the index begins.
TEST(KeyedMembers, FindsEachMemberByNameAcrossAddsErasesAndCopies) {
  for (int count : {0, 1, 15, 16, 17, 40, 1000}) {
    Json object = Json::object();
    for (int i = 0; i < count; ++i) object[name_of(i)] = i;
    auto& members = object.get_ref<Json::object_t&>();
    for (int i = 0; i < count; ++i) {
      auto [at, added] = members.emplace(name_of(i), Json(-1));
      EXPECT_FALSE(added) << count;
      EXPECT_EQ(at->second, i) << count;
    }
    for (int i = 0; i < count; i += 3) EXPECT_EQ(object.erase(name_of(i)), 1u) << count;
    // An erase from the middle by position closes the gap as well.
    if (count > 4) object.erase(std::next(object.begin(), 2));

    std::vector<int> expected;
    for (int i = 0; i < count; ++i)
      if (i % 3 != 0) expected.push_back(i);
    if (count > 4) expected.erase(expected.begin() + 2);

    const Json copy = object;
    Json moved = copy;
    const Json taken = std::move(moved);
    for (const Json* seen : std::vector<const Json*>{&object, &copy, &taken}) {
      ASSERT_EQ(seen->size(), expected.size()) << count;
      size_t place = 0;
      for (const auto& [key, value] : seen->items()) EXPECT_EQ(key, name_of(expected[place++])) << count;
      for (int i = 0; i < count; ++i) {
        const bool kept = std::find(expected.begin(), expected.end(), i) != expected.end();
        auto found = seen->find(name_of(i));
        ASSERT_EQ(found != seen->end(), kept) << count << " " << i;
        if (kept) {
          EXPECT_EQ(*found, i) << count << " " << i;
        }
      }
      EXPECT_FALSE(seen->contains("absent")) << count;
    }

    object.clear();
    EXPECT_FALSE(object.contains(name_of(1))) << count;
    for (int i = 0; i < count; ++i) object[name_of(count - i)] = i;
    for (int i = 0; i < count; ++i) EXPECT_EQ(object.at(name_of(count - i)), i) << count;
  }
}

}  // namespace
}  // namespace bukira::command
