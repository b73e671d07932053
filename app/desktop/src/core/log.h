#pragma once
// The logging facade. No sink is installed in the application, so its lines
// go nowhere unless a tool or test installs one.

#include <functional>
#include <string_view>

namespace bukira::log {

using Sink = std::function<void(std::string_view target, std::string_view message)>;

void set_sink(Sink sink);
void info(std::string_view target, std::string_view message);

}  // namespace bukira::log
