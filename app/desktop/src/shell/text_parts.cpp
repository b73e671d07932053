#include "shell/text_parts.h"

#include <algorithm>

namespace bukira::shell {

namespace {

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

std::vector<std::size_t> part_starts(std::string_view text, std::size_t part_bytes) {
  part_bytes = std::max<std::size_t>(part_bytes, 4);
  std::vector<std::size_t> starts{0};
  std::size_t start = 0;
  while (text.size() - start > part_bytes) {
    std::size_t next = start + part_bytes;
    while (next > start + 1 && continues_character(text[next])) --next;
    starts.push_back(next);
    start = next;
  }
  return starts;
}

HeldReplies::Held HeldReplies::hold(std::string text, std::vector<std::size_t> starts) {
  make_room(replies_);
  const Held held{++last_id_, starts.size()};
  replies_.push_back({held.id, std::move(text), std::move(starts)});
  return held;
}

bool HeldReplies::use_part(std::uint64_t id, std::size_t index, const std::function<void(std::string_view)>& use) {
  Reply* reply = find(replies_, id);
  if (!reply || index >= reply->starts.size()) return false;
  const std::size_t end = index + 1 < reply->starts.size() ? reply->starts[index + 1] : reply->text.size();
  use(std::string_view(reply->text).substr(reply->starts[index], end - reply->starts[index]));
  if (index + 1 == reply->starts.size()) std::erase_if(replies_, [id](const Reply& r) { return r.id == id; });
  return true;
}

std::optional<std::uint64_t> ArgumentParts::add(std::uint64_t id, std::string_view part) {
  if (id == 0) {
    make_room(texts_);
    texts_.push_back({++last_id_, std::string(part)});
    return last_id_;
  }
  Text* text = find(texts_, id);
  if (!text) return std::nullopt;
  text->text.append(part);
  return id;
}

std::optional<std::string> ArgumentParts::take(std::uint64_t id) {
  Text* text = find(texts_, id);
  if (!text) return std::nullopt;
  std::string whole = std::move(text->text);
  std::erase_if(texts_, [id](const Text& t) { return t.id == id; });
  return whole;
}

}  // namespace bukira::shell
