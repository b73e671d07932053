#pragma once
// The members of a JSON object of the command layer's document (reply/json.h):
// kept in the order they were written, and found by name in time that does
// not grow with their number, so that reading an object of a million members
// takes a million steps, not half a million million. An object of up to
// kIndexedFrom members is searched member by member; a larger one also keeps
// an index of positions, hashed under a key drawn once per run, so that no
// text can choose names that all land in one place.
//
// It offers what nlohmann::basic_json asks of the container of its objects
// (the interface of nlohmann::ordered_map): a later member under a name
// already present does not replace it (the document's reader makes a later
// member take the earlier one's place, see parse_json). The order of the
// members can only grow at the end or close up after an erase, so the index
// never goes stale: the members' vector is not reachable for writing.

#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace bukira::command {

// The hash of a member's name under the run's key (libsodium's keyed
// crypto_shorthash, SipHash-2-4).
uint64_t member_hash(std::string_view name);

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
class KeyedMembers : private std::vector<std::pair<const Key, T>, Allocator> {
  using Container = std::vector<std::pair<const Key, T>, Allocator>;

 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = typename Container::value_type;
  using allocator_type = typename Container::allocator_type;
  using size_type = typename Container::size_type;
  using difference_type = typename Container::difference_type;
  using reference = typename Container::reference;
  using const_reference = typename Container::const_reference;
  using pointer = typename Container::pointer;
  using const_pointer = typename Container::const_pointer;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using key_compare = std::equal_to<>;

  // Objects this small are searched without an index.
  static constexpr size_t kIndexedFrom = 16;

  KeyedMembers() = default;
  explicit KeyedMembers(const Allocator& alloc) : Container(alloc) {}
  template <class It>
  KeyedMembers(It first, It last, const Allocator& alloc = Allocator()) : Container(alloc) {
    insert(first, last);
  }
  KeyedMembers(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : Container(alloc) {
    insert(init.begin(), init.end());
  }

  using Container::begin;
  using Container::capacity;
  using Container::cbegin;
  using Container::cend;
  using Container::crbegin;
  using Container::crend;
  using Container::empty;
  using Container::end;
  using Container::get_allocator;
  using Container::max_size;
  using Container::rbegin;
  using Container::rend;
  using Container::reserve;
  using Container::size;

  // The members in order, for reading.
  const Container& members() const { return *this; }

  template <class K>
  iterator find(const K& name) {
    const size_t at = position_of(name);
    return at == npos ? end() : begin() + static_cast<difference_type>(at);
  }
  template <class K>
  const_iterator find(const K& name) const {
    const size_t at = position_of(name);
    return at == npos ? end() : begin() + static_cast<difference_type>(at);
  }
  template <class K>
  size_type count(const K& name) const {
    return position_of(name) == npos ? 0 : 1;
  }

  template <class K>
  T& at(const K& name) {
    const size_t at = position_of(name);
    if (at == npos) throw std::out_of_range("key not found");
    return Container::operator[](at).second;
  }
  template <class K>
  const T& at(const K& name) const {
    const size_t at = position_of(name);
    if (at == npos) throw std::out_of_range("key not found");
    return Container::operator[](at).second;
  }

  // Adds a member at the end unless one of that name is there; the member
  // under the name, and whether it was added.
  template <class K>
  std::pair<iterator, bool> emplace(K&& name, T&& value) {
    if (const size_t at = position_of(name); at != npos)
      return {begin() + static_cast<difference_type>(at), false};
    Container::emplace_back(std::forward<K>(name), std::move(value));
    added_last();
    return {std::prev(end()), true};
  }

  template <class K>
  T& operator[](K&& name) {
    return emplace(std::forward<K>(name), T{}).first->second;
  }
  template <class K>
  const T& operator[](const K& name) const {
    return at(name);
  }

  std::pair<iterator, bool> insert(value_type&& member) { return emplace(member.first, std::move(member.second)); }
  std::pair<iterator, bool> insert(const value_type& member) { return emplace(member.first, T(member.second)); }
  template <class InputIt>
    requires std::input_iterator<InputIt>
  void insert(InputIt first, InputIt last) {
    for (; first != last; ++first) emplace(first->first, T(first->second));
  }

  template <class K>
    requires(!std::is_convertible_v<const K&, const_iterator>)
  size_type erase(const K& name) {
    const size_t at = position_of(name);
    if (at == npos) return 0;
    erase(begin() + static_cast<difference_type>(at));
    return 1;
  }
  iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
  // The names are constant, so the members after the gap are made anew in
  // place rather than assigned.
  iterator erase(iterator first, iterator last) {
    if (first == last) return first;
    const auto gap = std::distance(first, last);
    const auto offset = std::distance(begin(), first);
    for (auto it = first; std::next(it, gap) != end(); ++it) {
      it->~value_type();
      new (&*it) value_type{std::move(*std::next(it, gap))};
    }
    Container::resize(size() - static_cast<size_type>(gap));
    reindex();
    return begin() + offset;
  }

  void clear() noexcept {
    Container::clear();
    slots_.clear();
  }

  friend bool operator==(const KeyedMembers& a, const KeyedMembers& b) { return a.members() == b.members(); }
  friend auto operator<=>(const KeyedMembers& a, const KeyedMembers& b) { return a.members() <=> b.members(); }

 private:
  static constexpr size_t npos = static_cast<size_t>(-1);

  template <class K>
  size_t position_of(const K& name) const {
    const std::string_view wanted(name);
    if (slots_.empty()) {
      for (size_t i = 0; i < size(); ++i) {
        if (std::string_view(Container::operator[](i).first) == wanted) return i;
      }
      return npos;
    }
    const size_t mask = slots_.size() - 1;
    for (size_t slot = member_hash(wanted) & mask;; slot = (slot + 1) & mask) {
      const uint32_t held = slots_[slot];
      if (held == 0) return npos;
      if (std::string_view(Container::operator[](held - 1).first) == wanted) return held - 1;
    }
  }

  // Slots hold a member's position plus one (0 is an empty slot), in a table
  // at most half full.
  void put(size_t position) {
    const size_t mask = slots_.size() - 1;
    size_t slot = member_hash(std::string_view(Container::operator[](position).first)) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<uint32_t>(position + 1);
  }

  void reindex() {
    slots_.clear();
    if (size() < kIndexedFrom) return;
    if (size() >= UINT32_MAX / 4) throw std::length_error("a JSON object with too many members");
    slots_.assign(std::bit_ceil(size() * 4), 0);
    for (size_t i = 0; i < size(); ++i) put(i);
  }

  void added_last() {
    if (size() < kIndexedFrom) return;
    if (slots_.size() < size() * 2) {
      reindex();
    } else {
      put(size() - 1);
    }
  }

  std::vector<uint32_t> slots_;  // empty while the object is small
};

}  // namespace bukira::command
