#pragma once
// The machine's time zone set for one test, as a user's machine sets it: TZ
// while the object lives, then what it was (unset if it was unset). The test
// processes run with TZ=UTC; a test's own zone ends with the test.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace bukira::testing {

class MachineZone {
 public:
  explicit MachineZone(const char* zone) {
    if (const char* was = std::getenv("TZ")) before_ = was;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~MachineZone() {
    if (before_) {
      ::setenv("TZ", before_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  MachineZone(const MachineZone&) = delete;
  MachineZone& operator=(const MachineZone&) = delete;

 private:
  std::optional<std::string> before_;
};

}  // namespace bukira::testing
