/*
 * Cuts long texts into byte ranges and keeps texts that travel in several calls. For replies, a
 * text is held with its ranges under a new id and handed out range by range. Arguments go the
 * other way: parts are appended in strict order under one id until the whole is taken. Each store
 * makes room by dropping its oldest entries, so an id can stop being known before its text is
 * complete.
 */
#include "shell/text_parts.h"

#include <algorithm>
#include <cstdint>

namespace bukira::shell {

namespace {

// UTF-8 continuation bytes have the form 10xxxxxx: in C3 A9, A9 masks to 80 and continues, C3
// masks to C0 and starts a character.
bool continues_character(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

template <typename Held>
Held* find(std::deque<Held>& held, std::uint64_t id) {
  auto found = std::find_if(held.begin(), held.end(), [id](const Held& h) { return h.id == id; });
  return found == held.end() ? nullptr : &*found;
}

template <typename Held>
void make_room(std::deque<Held>& held) {
  while (held.size() >= kHeldTexts) held.pop_front();
}

}  // namespace

std::vector<TextPart> character_parts(std::string_view text, std::size_t part_bytes) {
  // A UTF-8 character has up to four bytes, so a part of at least four always has room for a whole
  // one. With 4, "aaa€" (six bytes) is cut at 3, not 4.
  part_bytes = std::max<std::size_t>(part_bytes, 4);
  std::vector<TextPart> parts;
  std::size_t start = 0;
  while (text.size() - start > part_bytes) {
    std::size_t next = start + part_bytes;
    while (next > start + 1 && continues_character(text[next])) --next;
    parts.push_back({start, next});
    start = next;
  }
  // Even an empty text gets one part, {0, 0}.
  parts.push_back({start, text.size()});
  return parts;
}

// Cuts only between items, so a part may exceed part_bytes. For "[1,22,3]" with ends 2, 5, 7 and
// part_bytes 3, the parts are {1, 5} and {6, 7}: "1,22" and "3".
std::vector<TextPart> item_parts(std::span<const std::size_t> item_ends, std::size_t part_bytes) {
  std::vector<TextPart> parts;
  std::size_t begin = 1;  // past the '['
  for (std::size_t end : item_ends) {
    if (end - begin >= part_bytes) {
      parts.push_back({begin, end});
      begin = end + 1;  // past the ','
    }
  }
  if (!item_ends.empty() && begin < item_ends.back()) parts.push_back({begin, item_ends.back()});
  return parts;
}

HeldReplies::Held HeldReplies::hold(std::string text, std::vector<TextPart> parts) {
  make_room(replies_);
  const Held held{++last_id_, parts.size()};
  replies_.push_back({held.id, std::make_shared<const std::string>(std::move(text)), std::move(parts)});
  return held;
}

std::optional<HeldPart> HeldReplies::take_part(std::uint64_t id, std::size_t index) {
  Reply* reply = find(replies_, id);
  if (!reply || index >= reply->parts.size()) return std::nullopt;
  HeldPart part{reply->text, reply->parts[index]};
  // Asking for the last part releases the reply, whichever others were taken; the returned part
  // shares the text and stays valid.
  if (index + 1 == reply->parts.size()) std::erase_if(replies_, [id](const Reply& r) { return r.id == id; });
  return part;
}

Result<std::uint64_t> ArgumentParts::add(std::uint64_t id, std::size_t index, std::string_view part,
                                         std::size_t length) {
  if (id == 0) {
    if (index != 0) return fail(std::string(kArgumentPartOutOfPlace));
    // The page tells the length in UTF-16 units, never more than the bytes.
    if (length > most_bytes_ || part.size() > most_bytes_) return fail(std::string(kArgumentsTooLong));
    make_room(texts_);
    std::string text;
    text.reserve(std::max(length, part.size()));
    text.append(part);
    texts_.push_back({++last_id_, std::move(text), 1});
    return last_id_;
  }
  Text* text = find(texts_, id);
  if (!text) return fail(std::string(kUnknownArgumentParts));
  if (index != text->next_index) {
    // A gap or repeat discards the whole text, so the sender must begin again with id 0.
    drop(id);
    return fail(std::string(kArgumentPartOutOfPlace));
  }
  // Subtracting avoids an overflowing sum; what is held was checked against the limit before each
  // append.
  if (part.size() > most_bytes_ - text->text.size()) {
    drop(id);
    return fail(std::string(kArgumentsTooLong));
  }
  text->text.append(part);
  ++text->next_index;
  return id;
}

void ArgumentParts::drop(std::uint64_t id) {
  std::erase_if(texts_, [id](const Text& t) { return t.id == id; });
}

std::optional<std::string> ArgumentParts::take(std::uint64_t id) {
  Text* text = find(texts_, id);
  if (!text) return std::nullopt;
  std::string whole = std::move(text->text);
  drop(id);
  return whole;
}

}  // namespace bukira::shell
