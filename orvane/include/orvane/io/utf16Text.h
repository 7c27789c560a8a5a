// UTF-8 text to the UTF-16 code units that the XML writer takes (one unit in
// each wchar_t) and back, for callers outside the engine that write XML.
#pragma once

#include <string>

namespace orvane::io {

// Valid UTF-8 becomes UTF-16 code units; a byte that starts no valid sequence
// becomes the character of the same value.
std::wstring utf8ToUtf16(const std::string& text);
// UTF-16 code units to UTF-8.
std::string utf16ToUtf8(const std::wstring& text);

}  // namespace orvane::io
