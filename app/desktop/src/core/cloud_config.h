#pragma once
// The cloud service the back end's own requests go to.
//
// The desktop shell fills it in the application state once at start-up from
// its build settings; command bodies receive it like the other shared state,
// without depending on the shell. An empty address means no cloud service is
// configured.

#include <string>

namespace bukira {

struct CloudService {
  std::string base_url;
};

}  // namespace bukira
