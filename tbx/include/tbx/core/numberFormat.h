// Numbers as text, the way the original Windows runtime printed them and
// independent of the process locale: "%g", "%f" and "%e" conversions with
// the exponent in at least three digits ("1e-005", "1.5e+010"), and parsing
// with "." as the decimal point. Everything written to or read from files
// goes through here.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace tbx {

// Formats one floating-point value by one printf conversion: flags "-", "+",
// " ", "0", "#", an optional width and precision, and one of f F e E g G.
// Answers an empty text (after an assertion) for any other conversion.
std::string FormatNumber(const char* conversion, double value);
// The same into a buffer, cut to size - 1 characters; answers the length of
// the whole text (as snprintf does), or -1 for an unsupported conversion.
int FormatNumber(char* buffer, size_t size, const char* conversion, double value);

// Shorthands for "%.<precision>g", "%.<precision>f" and "%.<precision>e".
std::string FormatG(double value, int precision = 6);
std::string FormatF(double value, int precision = 6);
std::string FormatE(double value, int precision = 6);

// printf with the same guarantees for every floating-point conversion; the
// other conversions (d i u o x X c s p %, with their length modifiers) are
// those of the C library, which no locale changes for them.
std::string FormatC(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatCV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// C strtod in the C locale: leading white space, an optional sign, decimal
// or "0x" hexadecimal digits with an optional exponent, "inf", "infinity",
// "nan". Answers 0 (and end = text) when no number starts there; a value
// out of range gives +-HUGE_VAL or a signed 0. end, when given, receives the
// position after the number.
double ParseDouble(const char* text, const char** end = nullptr);
// ParseDouble rounded to float.
float ParseFloat(const char* text, const char** end = nullptr);

}  // namespace tbx
