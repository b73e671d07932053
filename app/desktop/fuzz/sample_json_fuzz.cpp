// The sample-data reader over arbitrary bytes: it must answer every text with
// a value or a positioned message, never crash or run away.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commands/samples/sample_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto read = bukira::commands::sample::read_sample_data(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read && read.error().message.find(" at line ") == std::string::npos) __builtin_trap();
  return 0;
}
