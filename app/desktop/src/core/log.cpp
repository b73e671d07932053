/*
 * Hands each message to a single process-wide sink, with one mutex guarding both its replacement
 * and its use.
 */
#include "core/log.h"

#include <mutex>

namespace bukira::log {

namespace {
std::mutex& sink_mutex() {
  static std::mutex m;
  return m;
}
Sink& current_sink() {
  static Sink sink;
  return sink;
}
}  // namespace

void set_sink(Sink sink) {
  std::lock_guard<std::mutex> guard(sink_mutex());
  current_sink() = std::move(sink);
}

void info(std::string_view target, std::string_view message) {
  std::lock_guard<std::mutex> guard(sink_mutex());
  // Runs under the lock, so a sink must not call info or set_sink.
  if (current_sink()) current_sink()(target, message);
}

}  // namespace bukira::log
