#pragma once

#include <string>
#include <string_view>

namespace bukira {

// A random version 4 UUID as 36 lower-case hyphenated characters.
std::string new_uuid();

// A name-based UUID of `name` in this application's own namespace, in the
// same form: the first 16 bytes of the SHA-256 of the namespace's 16 bytes
// followed by the name, marked version 8 (RFC 9562's custom UUID, as its
// name-based SHA-256 example does). Every installation derives the same id
// from the same name, so rows that each installation creates by itself (the
// accounts an organisation is given) are one row wherever they meet.
std::string name_uuid(std::string_view name);

// The same in the namespace `namespace_id` (a UUID's text).
std::string name_uuid(std::string_view namespace_id, std::string_view name);

}  // namespace bukira
