// Text conversions shared by the attribute kinds and the attribute set:
// numbers in the C locale, and narrow (UTF-8) to wide (UTF-16 code units,
// as the XML reader and writer carry them) and back.
#pragma once

#include <string>

#include "orvane/core/orvaneTypes.h"

namespace orvane::io::attribute_text {

// Valid UTF-8 becomes UTF-16 code units; a byte that starts no valid sequence
// becomes the character of the same value, so ASCII and stray bytes survive.
std::wstring widen(const char* text);
std::wstring widen(const std::string& text);
// UTF-16 code units (or whole code points above 0xFFFF) to UTF-8; a lone
// surrogate keeps its three-byte form so that widening restores it.
std::string narrow(const wchar_t* text);
std::string narrow(const std::wstring& text);

// C atoi: white space, an optional sign, decimal digits; 0 when there are
// none. Values beyond 32 bits saturate.
s32 parseInt(const char* text);
// C strtod with "." as the decimal point, rounded to float.
f32 parseFloat(const char* text);

// "%d".
std::string formatInt(s32 value);
// "%g": 6 significant digits, exponents of three digits ("1e-005").
std::string formatFloat(f32 value);
// "%.10g", the precision of the wide text of number lists.
std::string formatFloatPrecise(f32 value);

// Truncation toward zero; NaN and values outside 32 bits give the integer
// indefinite value 0x80000000, as the processor's conversion does.
s32 truncateToInt(f64 value);

// Equality ignoring the letter case of ASCII characters.
bool equalsIgnoreCase(const std::string& a, const std::string& b);

}  // namespace orvane::io::attribute_text
