#pragma once
// Large texts cross the bridge in parts, so that the window's thread never
// converts and copies a whole book's text in one piece while the page waits
// for its other answers. A reply above kPartBytes is held here and the page
// fetches it part by part; arguments above about as many arrive part by part
// ahead of their call, each naming its place, and are joined here, in their
// places and within a bound, whatever the page sends.
//
// A reply that is a JSON array written item by item (a whole book's records,
// a long list), whose writer told where each item ends, is cut between its
// items, so that the page reads each part as it comes: it never builds the
// whole text, which for a hundred megabytes stops the page for longer than a
// part takes. Any other reply is cut between characters and the page joins
// the parts and reads the text once.
//
// Main thread only. Each store keeps at most kHeldTexts texts: a new one drops
// the oldest, so a page that never comes back for a text holds no memory long.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "net/http.h"

namespace bukira::shell {

inline constexpr std::size_t kPartBytes = std::size_t{1} << 20;
inline constexpr std::size_t kHeldTexts = 4;

inline constexpr std::string_view kUnknownReplyPart = "Bagian jawaban tidak dikenal atau sudah diambil.";
inline constexpr std::string_view kUnknownArgumentParts = "Bagian argumen tidak dikenal atau sudah dipakai.";

// The largest arguments a page sends: a whole book's pull, which the cloud
// service sends within its body cap, handed on with the call's own members
// around it.
inline constexpr std::size_t kMostArgumentBytes = net::kCloudLimits.max_body_bytes + (std::size_t{64} << 10);
static_assert(net::kCloudLimits.max_body_bytes == std::size_t{256} << 20, "the refusal below names the cap");
inline constexpr std::string_view kArgumentsTooLong = "Argumen perintah melebihi batas 256 MB.";
inline constexpr std::string_view kArgumentPartOutOfPlace = "Bagian argumen tidak pada urutannya.";

// Where a part lies in its text: [begin, end).
struct TextPart {
  std::size_t begin;
  std::size_t end;
  bool operator==(const TextPart&) const = default;
};

// `text` (valid UTF-8) in parts of at most `part_bytes` (at least 4), none
// cutting a character in two; joined they give the text.
std::vector<TextPart> character_parts(std::string_view text, std::size_t part_bytes = kPartBytes);

// The items of a JSON array in parts, from where its writer said each item
// ends (`item_ends`, as command::JsonText gives them: each item begins just
// past the '[' or the ',' before it): each part the text of whole items with
// the commas between them, without the array's brackets, closed at the first
// item that brings it to `part_bytes` or more (an item longer than that is a
// part of its own). An empty array has no part.
std::vector<TextPart> item_parts(std::span<const std::size_t> item_ends, std::size_t part_bytes = kPartBytes);

// A part of a held reply, with a share of the reply's text: it stays
// readable for as long as it is kept, whatever becomes of the reply.
struct HeldPart {
  std::shared_ptr<const std::string> text;
  TextPart part;
  std::string_view view() const { return std::string_view(*text).substr(part.begin, part.end - part.begin); }
};

// Replies held for the page to fetch.
class HeldReplies {
 public:
  struct Held {
    std::uint64_t id;
    std::size_t parts;
  };
  // `parts` as character_parts or item_parts gave them for `text`.
  Held hold(std::string text, std::vector<TextPart> parts);
  // Part `index` of reply `id`; the reply is let go with its last part.
  // Nullopt when there is no such part.
  std::optional<HeldPart> take_part(std::uint64_t id, std::size_t index);
  void clear() { replies_.clear(); }

 private:
  struct Reply {
    std::uint64_t id;
    std::shared_ptr<const std::string> text;
    std::vector<TextPart> parts;
  };
  std::deque<Reply> replies_;
  std::uint64_t last_id_ = 0;
};

// Arguments arriving part by part ahead of their call, each text at most
// `most_bytes` long.
class ArgumentParts {
 public:
  explicit ArgumentParts(std::size_t most_bytes = kMostArgumentBytes) : most_bytes_(most_bytes) {}

  // Appends `part`, the text's part number `index`, to the text `id`, or
  // begins a new text with it when `id` is 0 (and `index` 0), with room for
  // the `length` the page gave for the whole (the text then grows without
  // being copied again as its parts come). The text's id, or the refusal:
  // no text `id` (kUnknownArgumentParts); a part not the next of its text
  // (kArgumentPartOutOfPlace); a text past the bound, or a `length` that
  // says it will be (kArgumentsTooLong). A refused part lets its text go.
  Result<std::uint64_t> add(std::uint64_t id, std::size_t index, std::string_view part, std::size_t length = 0);
  // The whole text `id`, let go; nullopt when there is none.
  std::optional<std::string> take(std::uint64_t id);
  void clear() { texts_.clear(); }

 private:
  struct Text {
    std::uint64_t id;
    std::string text;
    std::size_t next_index;
  };
  void drop(std::uint64_t id);
  std::size_t most_bytes_;
  std::deque<Text> texts_;
  std::uint64_t last_id_ = 0;
};

}  // namespace bukira::shell
