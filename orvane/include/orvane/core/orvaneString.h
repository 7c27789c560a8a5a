// The engine's strings: stringc (narrow, UTF-8 or bytes) and stringw (wide,
// wchar_t in memory; files carry UTF-16LE), with the engine's in-place case
// helpers and number-to-text helpers. Number texts are always C-locale.
#pragma once

#include <string>

#include "orvane/core/orvaneTypes.h"

namespace orvane::core {

using stringc = std::string;
using stringw = std::wstring;

// ASCII letters only; every other byte stays.
inline void makeLower(stringc& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}
inline void makeUpper(stringc& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}
inline void makeLower(stringw& text) {
  for (wchar_t& c : text)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
}
inline void makeUpper(stringw& text) {
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
}
inline void toLower(stringc& text) { makeLower(text); }

// Character by character, without a code page: widening takes each byte as
// unsigned, narrowing keeps the low byte. ASCII survives both ways.
inline stringw widen(const stringc& text) {
  stringw result(text.size(), L'\0');
  for (size_t i = 0; i < text.size(); ++i)
    result[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
  return result;
}
inline stringc narrow(const stringw& text) {
  stringc result(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) result[i] = static_cast<char>(static_cast<u32>(text[i]) & 0xFF);
  return result;
}

// "%d".
stringc toString(s32 value);
// "%f": fixed notation with six decimals (0.5 gives "0.500000").
stringc toString(f32 value);
stringw toWString(s32 value);

}  // namespace orvane::core
