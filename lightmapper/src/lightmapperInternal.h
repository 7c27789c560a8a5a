// Text conversions of the lightmapping library, shared with its tests.
#pragma once

#include <string>

namespace platform::lightmapper {

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(const char16_t* text);
// UTF-8 to UTF-16; ill-formed sequences become U+FFFD.
std::u16string ToUtf16(const std::string& text);

}  // namespace platform::lightmapper
