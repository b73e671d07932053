#pragma once
// The cloud service's base address for the back end's own requests.
//
// The desktop shell sets it once at start-up from its build settings; command
// bodies read it without depending on the shell. An empty address means no
// cloud service is configured.

#include <string>

namespace bukira {

void set_cloud_base_url(std::string url);
std::string cloud_base_url();

}  // namespace bukira
