#pragma once
// UTF-8 checks for text that comes from outside (environment, plug-in
// arguments, imported files).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bukira {

// The length of the valid UTF-8 sequence that starts at text[i] (1 to 4), or 0
// when none does (a stray byte, an overlong form, a surrogate, beyond U+10FFFF).
size_t utf8_sequence_length(std::string_view text, size_t i);

bool is_valid_utf8(std::string_view text);

// Valid UTF-8 stays as it is; every byte that does not begin a valid sequence becomes U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// Text in Windows-1252, the code page of files Windows programs write, as
// UTF-8 ("\xE9" is "é", "\xA0" the no-break space, "\x80" the euro sign).
// Nothing when a byte is one of the five the code page leaves undefined.
std::optional<std::string> windows_1252_to_utf8(std::string_view bytes);

// Text in UTF-16, little- or big-endian, as UTF-8. Nothing for an odd
// number of bytes or a surrogate without its pair.
std::optional<std::string> utf16_to_utf8(std::string_view bytes, bool big_endian);

// The full Unicode lower-case mapping (final sigma included), whatever the
// process locale. Bytes that are not valid UTF-8 are copied unchanged.
std::string utf8_to_lower(std::string_view text);

// The text without leading and trailing Unicode white space (the White_Space
// property: the tab, the no-break space, the ideographic space, ...). Bytes
// that are not valid UTF-8 are never white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace bukira
