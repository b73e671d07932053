#pragma once
// Paged lists read one page with LIMIT and OFFSET.

#include <cstdint>
#include <limits>
#include <optional>

namespace bukira::db {

// The OFFSET of a page counted from 1: (page - 1) x size, saturating instead
// of overflowing; the engine reads a negative offset as none. No page: 0.
inline int64_t page_offset(std::optional<int64_t> page, int64_t page_size) {
  if (!page) return 0;
  int64_t index = 0;
  if (__builtin_sub_overflow(*page, int64_t{1}, &index)) return std::numeric_limits<int64_t>::min();
  int64_t offset = 0;
  if (__builtin_mul_overflow(index, page_size, &offset)) {
    return (index < 0) != (page_size < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return offset;
}

}  // namespace bukira::db
