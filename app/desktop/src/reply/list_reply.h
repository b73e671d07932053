#pragma once
// A reply of many records written as JSON text while its rows are read: the
// text the list of records would give, without keeping the list. The caller
// fills one record from each row (reusing its strings' memory) and adds it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reply/encode.h"
#include "reply/json.h"

namespace bukira::command {

// An array of records, of one kind or of several, as JSON text, with where
// each item ends (JsonText::item_ends): a large one crosses the bridge in
// parts cut between its items.
class RecordsText {
 public:
  // Room for about `bytes` of text, so that it is not copied again and again
  // as it grows.
  explicit RecordsText(size_t bytes) {
    text_.reserve(bytes + 2);
    text_ += '[';
  }

  template <class R>
  void add(const R& record) {
    if (!item_ends_.empty()) text_ += ',';
    write_json(text_, record);
    item_ends_.push_back(text_.size());
  }

  JsonText finish() && {
    text_ += ']';
    return JsonText{std::move(text_), std::move(item_ends_)};
  }

 private:
  std::string text_;
  std::vector<size_t> item_ends_;
};

// A list of records of one kind.
template <class T>
class ListReply {
 public:
  // Room for `rows` records of about `row_bytes` each.
  ListReply(int64_t rows, size_t row_bytes) : text_(static_cast<size_t>(rows > 0 ? rows : 0) * row_bytes) {}

  void add(const T& record) { text_.add(record); }

  JsonText finish() && { return std::move(text_).finish(); }

 private:
  RecordsText text_;
};

}  // namespace bukira::command
