// Text conversions shared by the attribute kinds and the attribute set.
#include "attributeText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "tbx/core/numberFormat.h"

namespace orvane::io::attribute_text {
namespace {

// Converts text between UTF-8 and UTF-16 and between numbers and their decimal form. widen decodes
// UTF-8 into code points and hands them to appendUtf16; narrow joins surrogate pairs and hands the
// result to appendUtf8. Malformed text is carried through or replaced, not reported, and the
// number parsers return 0 for a null pointer. The functions share no state, so they can be called
// in any order.
void appendUtf16(std::wstring& out, u32 codePoint) {
  if (codePoint > 0xFFFF) {
    // Splits the 20 bits above 0x10000 into two halves: 0x1F600 leaves 0xF600, giving 0xD83D and
    // 0xDE00.
    codePoint -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (codePoint >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (codePoint & 0x3FF)));
  } else {
    out.push_back(static_cast<wchar_t>(codePoint));
  }
}

// The lead byte tells the sequence length and each following byte carries six bits: 0xE9 becomes
// C3 A9.
void appendUtf8(std::string& out, u32 codePoint) {
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// A null pointer gives an empty string.
std::wstring widen(const char* text) {
  std::wstring out;
  if (!text) return out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char c = *p;
    u32 codePoint = 0;
    int length = 0;
    if (c < 0x80) {
      codePoint = c;
      length = 1;
    } else if (c >= 0xC2 && c <= 0xDF && isContinuation(p[1])) {
      codePoint = ((c & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF && isContinuation(p[1]) && isContinuation(p[2])) {
      codePoint = ((c & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
      // A value below 0x800 is an overlong form and is refused. Surrogate values pass, which lets
      // the three-byte form written by narrow come back.
      length = codePoint >= 0x800 ? 3 : 0;
    } else if (c >= 0xF0 && c <= 0xF4 && isContinuation(p[1]) && isContinuation(p[2]) &&
               isContinuation(p[3])) {
      codePoint = ((c & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      length = (codePoint >= 0x10000 && codePoint <= 0x10FFFF) ? 4 : 0;
    }
    // Only the one bad byte is consumed, so decoding resumes at the very next byte.
    if (length == 0) {
      codePoint = c;
      length = 1;
    }
    appendUtf16(out, codePoint);
    p += length;
  }
  return out;
}

// Goes through c_str, so the text ends at the first embedded null.
std::wstring widen(const std::string& text) { return widen(text.c_str()); }

std::string narrow(const wchar_t* text) {
  std::string out;
  if (!text) return out;
  // Exact for ASCII, the usual text; longer forms grow the string as needed.
  out.reserve(std::wcslen(text));
  for (const wchar_t* p = text; *p; ++p) {
    u32 unit = static_cast<u32>(*p);
    // Reading p[1] is within bounds because *p is not the terminator.
    if (unit >= 0xD800 && unit <= 0xDBFF && static_cast<u32>(p[1]) >= 0xDC00 &&
        static_cast<u32>(p[1]) <= 0xDFFF) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<u32>(p[1]) - 0xDC00);
      ++p;
    }
    // Units beyond the Unicode range, possible where wchar_t has 32 bits, become the replacement
    // character.
    appendUtf8(out, unit <= 0x10FFFF ? unit : 0xFFFD);
  }
  return out;
}

std::string narrow(const std::wstring& text) { return narrow(text.c_str()); }

s32 parseInt(const char* text) {
  if (!text) return 0;
  while (isSpace(*text)) ++text;
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  s64 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Clamping at each digit keeps the next multiplication inside 64 bits. The limit is one above
    // INT_MAX so that -2147483648 can still be reached; a positive value is cut back to INT_MAX
    // below.
    if (value > static_cast<s64>(INT_MAX) + 1) value = static_cast<s64>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<s32>(value);
}

f32 parseFloat(const char* text) {
  if (!text) return 0.0f;
  return static_cast<f32>(tbx::ParseDouble(text));
}

std::string formatInt(s32 value) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%d", value);
  return buffer;
}

std::string formatFloat(f32 value) { return tbx::FormatG(value, 6); }

std::string formatFloatPrecise(f32 value) { return tbx::FormatG(value, 10); }

s32 truncateToInt(f64 value) {
  // The negated test also catches NaN, for which both comparisons are false. Values such as
  // -2147483648.5 pass, as they truncate into range.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT_MIN;
  return static_cast<s32>(value);
}

// Bytes outside A to Z must match exactly, so accented UTF-8 letters stay case-sensitive.
bool equalsIgnoreCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace orvane::io::attribute_text
