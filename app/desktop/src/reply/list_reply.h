#pragma once
// A reply of many records written as JSON text while its rows are read: the
// text the list of records would give, without keeping the list. The caller
// fills one record from each row (reusing its strings' memory) and adds it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "reply/encode.h"
#include "reply/json.h"

namespace bukira::command {

// An array of records, of one kind or of several, as JSON text.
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
    if (!empty_) text_ += ',';
    empty_ = false;
    write_json(text_, record);
  }

  JsonText finish() && {
    text_ += ']';
    return JsonText{std::move(text_)};
  }

 private:
  std::string text_;
  bool empty_ = true;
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
