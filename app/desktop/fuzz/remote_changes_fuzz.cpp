// The decoding of `apply_remote_changes` input over arbitrary JSON texts: a
// record list is read whole or refused with a reason, never half-read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "command/decode.h"
#include "command/remote_changes.h"
#include "commands/sync/sync.h"
#include "reply/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using bukira::command::Json;
  Json value = Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, false);
  if (value.is_discarded()) return 0;
  auto input = bukira::command::decode<bukira::commands::ApplyRemoteInput>(value);
  if (!input && input.error().message.empty()) __builtin_trap();
  return 0;
}
