#pragma once
// Large texts cross the bridge in parts, so that the window's thread never
// converts and copies a whole book's text in one piece while the page waits
// for its other answers. A reply above kPartBytes is held here and the page
// fetches it part by part; arguments above about as many arrive part by part
// ahead of their call and are joined here. Either way the far side still
// parses one JSON text once.
//
// Main thread only. Each store keeps at most kHeldTexts texts: a new one drops
// the oldest, so a page that never comes back for a text holds no memory long.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bukira::shell {

inline constexpr std::size_t kPartBytes = std::size_t{1} << 20;
inline constexpr std::size_t kHeldTexts = 4;

inline constexpr std::string_view kUnknownReplyPart = "Bagian jawaban tidak dikenal atau sudah diambil.";
inline constexpr std::string_view kUnknownArgumentParts = "Bagian argumen tidak dikenal atau sudah dipakai.";

// Where each part of `text` (valid UTF-8) begins: every part at most
// `part_bytes` long (at least 4) and none cutting a character in two.
std::vector<std::size_t> part_starts(std::string_view text, std::size_t part_bytes = kPartBytes);

// Replies held for the page to fetch.
class HeldReplies {
 public:
  struct Held {
    std::uint64_t id;
    std::size_t parts;
  };
  // `starts` as part_starts gave them for `text`.
  Held hold(std::string text, std::vector<std::size_t> starts);
  // Hands part `index` of reply `id` to `use`; the reply is let go with its
  // last part. False, and `use` not called, when there is no such part.
  bool use_part(std::uint64_t id, std::size_t index, const std::function<void(std::string_view)>& use);
  void clear() { replies_.clear(); }

 private:
  struct Reply {
    std::uint64_t id;
    std::string text;
    std::vector<std::size_t> starts;
  };
  std::deque<Reply> replies_;
  std::uint64_t last_id_ = 0;
};

// Arguments arriving part by part ahead of their call.
class ArgumentParts {
 public:
  // Appends `part` to the text `id`, or begins a new text when `id` is 0.
  // The text's id; nullopt when there is no text `id`.
  std::optional<std::uint64_t> add(std::uint64_t id, std::string_view part);
  // The whole text `id`, let go; nullopt when there is none.
  std::optional<std::string> take(std::uint64_t id);
  void clear() { texts_.clear(); }

 private:
  struct Text {
    std::uint64_t id;
    std::string text;
  };
  std::deque<Text> texts_;
  std::uint64_t last_id_ = 0;
};

}  // namespace bukira::shell
