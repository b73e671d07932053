/*
 * Compresses a whole string in memory into one gzip body, throwing if zlib fails.
 */
#pragma once
// Gzip-encoded bodies for the stand-in servers' answers.

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace bukira::testing {

inline std::string gzip(const std::string& data) {
  z_stream stream{};
  // Adding 16 to the 15-bit window makes zlib write a gzip header and trailer.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // Sized for the worst case, so a single Z_FINISH call can end the stream.
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int done = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (done != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  return out;
}

}  // namespace bukira::testing
