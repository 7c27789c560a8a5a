// The public face of the attribute texts' UTF-8 and UTF-16 conversions.
#include "orvane/io/utf16Text.h"

#include "attributeText.h"

namespace orvane::io {

std::wstring utf8ToUtf16(const std::string& text) { return attribute_text::widen(text); }

std::string utf16ToUtf8(const std::wstring& text) { return attribute_text::narrow(text); }

}  // namespace orvane::io
