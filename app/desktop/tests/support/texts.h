#pragma once
// Texts for the tests of length limits.

#include <cstddef>
#include <string>
#include <string_view>

namespace bukira::testing {

// `piece` written `times` times over.
inline std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace bukira::testing
