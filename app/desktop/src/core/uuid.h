#pragma once

#include <string>

namespace bukira {

// A random version 4 UUID as 36 lower-case hyphenated characters.
std::string new_uuid();

}  // namespace bukira
