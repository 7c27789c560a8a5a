// Locale-independent number texts: printf conversions built on std::to_chars
// and std::from_chars, which never consult the process locale, with the
// exponent widened to the three digits the original runtime wrote.
#include "tbx/core/numberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <system_error>
#include <vector>

#include "tbx/core/assert.h"

namespace tbx {
namespace {

// One parsed printf conversion. The parsers fill it from text, the FormatG, FormatF and FormatE
// helpers set it directly, and FormatWithSpec turns it and a value into text.
struct ConversionSpec {
  bool mLeft = false;       // '-'
  bool mPlus = false;       // '+'
  bool mSpace = false;      // ' '
  bool mZero = false;       // '0'
  bool mAlternate = false;  // '#'
  int mWidth = 0;
  int mPrecision = -1;  // -1: none given
  char mConversion = 0;
};

bool IsFloatConversion(char c) {
  return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G' || c == 'a' || c == 'A';
}

// Reads digits into value, saturating far above any sensible width.
const char* ReadNumber(const char* p, int& value) {
  // Starts from 0 even when no digit follows, so "%.f" means precision 0 and not "none given".
  value = 0;
  while (*p >= '0' && *p <= '9') {
    // Further digits are skipped but still consumed, so the result stays below 1000000 and cannot
    // overflow: "1234567" gives 123456.
    if (value < 100000) value = value * 10 + (*p - '0');
    ++p;
  }
  return p;
}

const char* ReadFlags(const char* p, ConversionSpec& conv) {
  // Flags may come in any order and repeat. A '0' here is always the flag, so "%08d" yields zero
  // padding and leaves "8" for the width.
  for (;; ++p) {
    switch (*p) {
      case '-':
        conv.mLeft = true;
        break;
      case '+':
        conv.mPlus = true;
        break;
      case ' ':
        conv.mSpace = true;
        break;
      case '0':
        conv.mZero = true;
        break;
      case '#':
        conv.mAlternate = true;
        break;
      default:
        return p;
    }
  }
}

// Writes the digits of a non-negative finite value with to_chars.
std::string ToChars(double magnitude, std::chars_format format, int precision) {
  // Fixed notation of the largest double has 309 digits before the point.
  // The usual precisions fit on the stack.
  const size_t size = static_cast<size_t>(precision) + 400;
  // With 400 characters of reserve, precisions up to 112 use this array and larger ones the
  // vector. The precision must not be negative; callers replace -1 by a default first.
  char small[512];
  std::vector<char> large;
  char* const buffer = size <= sizeof small ? small : (large.resize(size), large.data());
  const std::to_chars_result result = std::to_chars(buffer, buffer + size, magnitude, format, precision);
  if (result.ec != std::errc()) return std::string();
  return std::string(buffer, result.ptr);
}

// The exponent of the value in scientific notation after rounding to
// `precision` digits after the point.
int DecimalExponent(const std::string& scientific) {
  // Taking the exponent from the rounded text matters near powers of ten: 999.9996 with five
  // digits after the point is "1.00000e+03", so the result is 3 and not 2.
  const size_t e = scientific.find('e');
  if (e == std::string::npos) return 0;
  return std::atoi(scientific.c_str() + e + 1);
}

void StripTrailingZeros(std::string& digits) {
  // Without a point the zeros are part of the number, so "100" stays whole. "1.500" becomes "1.5",
  // and "2.000" loses its point as well and becomes "2".
  const size_t point = digits.find('.');
  if (point == std::string::npos) return;
  size_t last = digits.size();
  while (last > point + 1 && digits[last - 1] == '0') --last;
  if (last == point + 1) --last;
  digits.erase(last);
}

// "e-05" becomes "e-005"; a longer exponent stays as it is.
void WidenExponent(std::string& digits) {
  const size_t e = digits.find_first_of("eE");
  if (e == std::string::npos) return;
  const size_t first = e + 2;  // after the sign, which to_chars always writes
  // For "1e-05" the digits start at index 3 and count is 2, so one zero goes in after the sign.
  const size_t count = digits.size() - first;
  if (count < 3) digits.insert(first, 3 - count, '0');
}

// The magnitude part of a finite value for one conversion.
std::string FormatMagnitude(double magnitude, const ConversionSpec& conv) {
  const char conversion = static_cast<char>(conv.mConversion | 0x20);  // lower case
  std::string digits;
  if (conversion == 'f') {
    const int precision = conv.mPrecision < 0 ? 6 : conv.mPrecision;
    digits = ToChars(magnitude, std::chars_format::fixed, precision);
    // The '#' flag asks for a point even when no digits follow it.
    if (conv.mAlternate && precision == 0) digits += '.';
  } else if (conversion == 'e') {
    const int precision = conv.mPrecision < 0 ? 6 : conv.mPrecision;
    digits = ToChars(magnitude, std::chars_format::scientific, precision);
    // The mantissa has exactly one digit before the point, so index 1 turns "3e+00" into "3.e+00".
    if (conv.mAlternate && precision == 0) digits.insert(1, 1, '.');
  } else if (conversion == 'g') {
    // The C rule: with P significant digits and X the exponent after
    // rounding, fixed notation when P > X >= -4, otherwise scientific.
    int precision = conv.mPrecision < 0 ? 6 : conv.mPrecision;
    // C treats precision 0 as 1 here; it also keeps the precision - 1 below from going negative.
    if (precision == 0) precision = 1;
    const std::string scientific = ToChars(magnitude, std::chars_format::scientific, precision - 1);
    const int exponent = DecimalExponent(scientific);
    // With P = 6, 1234567 rounds to "1.23457e+06"; 6 > 6 is false, so it stays scientific. 0.0001
    // has exponent -4 and is written in fixed notation.
    if (precision > exponent && exponent >= -4) {
      // Leaves P significant digits in total: 1234.5 has exponent 3, so P = 6 gives two digits
      // after the point, "1234.50".
      digits = ToChars(magnitude, std::chars_format::fixed, precision - 1 - exponent);
    } else {
      digits = scientific;
    }
    if (!conv.mAlternate) {
      // The exponent is set aside while zeros are stripped; otherwise the 0 of "1.50000e+10" would
      // be removed and the zeros of the mantissa kept.
      const size_t e = digits.find('e');
      std::string exponentPart;
      if (e != std::string::npos) {
        exponentPart = digits.substr(e);
        digits.erase(e);
      }
      StripTrailingZeros(digits);
      digits += exponentPart;
    } else if (digits.find('.') == std::string::npos) {
      // With '#' the zeros stay and only a missing point is added, before the exponent if there is
      // one: "1e+02" becomes "1.e+02".
      const size_t e = digits.find('e');
      digits.insert(e == std::string::npos ? digits.size() : e, 1, '.');
    }
  } else {  // 'a': hexadecimal, whose binary exponent keeps its own width
    // Without a precision to_chars writes the shortest exact form, which fits in the 64 spare
    // characters.
    std::vector<char> buffer(static_cast<size_t>(conv.mPrecision < 0 ? 0 : conv.mPrecision) + 64);
    char* const first = buffer.data();
    char* const last = first + buffer.size();
    const std::to_chars_result result =
        conv.mPrecision < 0 ? std::to_chars(first, last, magnitude, std::chars_format::hex)
                            : std::to_chars(first, last, magnitude, std::chars_format::hex, conv.mPrecision);
    // to_chars writes no "0x" for hexadecimal, while printf does.
    digits = "0x" + std::string(first, result.ptr);
    if (conv.mConversion == 'A') {
      for (char& c : digits) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Returns before the exponent is widened, because WidenExponent searches for 'e', which is an
    // ordinary digit in hexadecimal.
    return digits;
  }
  WidenExponent(digits);
  if (conv.mConversion == 'E' || conv.mConversion == 'G') {
    for (char& c : digits)
      if (c == 'e') c = 'E';
  }
  return digits;
}

std::string FormatWithSpec(const ConversionSpec& conv, double value) {
  std::string sign;
  // signbit rather than a comparison with 0, so that negative zero prints as "-0". The rest then
  // works on the magnitude alone.
  if (std::signbit(value)) {
    sign = "-";
  } else if (conv.mPlus) {
    sign = "+";
  } else if (conv.mSpace) {
    sign = " ";
  }
  const bool upper = conv.mConversion >= 'A' && conv.mConversion <= 'Z';
  const bool finite = std::isfinite(value);
  std::string body;
  if (std::isnan(value)) {
    body = upper ? "NAN" : "nan";
  } else if (std::isinf(value)) {
    body = upper ? "INF" : "inf";
  } else {
    body = FormatMagnitude(std::fabs(value), conv);
  }
  const size_t length = sign.size() + body.size();
  // The width is a minimum: longer text is never cut.
  if (static_cast<size_t>(conv.mWidth) <= length) return sign + body;
  const size_t padding = static_cast<size_t>(conv.mWidth) - length;
  // Tested before the zero flag, so '-' wins when both are given.
  if (conv.mLeft) return sign + body + std::string(padding, ' ');
  // Infinity and nan are padded with spaces even if '0' is given. For "%08.2f" and -3.14159 the
  // sign and "3.14" take 5 characters, so three zeros go between them: "-0003.14".
  if (conv.mZero && finite) {
    // Zeros go after the sign and after a hexadecimal prefix.
    if (body.size() >= 2 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X'))
      return sign + body.substr(0, 2) + std::string(padding, '0') + body.substr(2);
    return sign + std::string(padding, '0') + body;
  }
  return std::string(padding, ' ') + sign + body;
}

// Parses "%[flags][width][.precision]conv" of one float conversion; false
// for anything else (also for trailing text).
bool ParseSingleConversion(const char* conversion, ConversionSpec& conv) {
  // On failure conv may already be partly filled, so callers must not use it then.
  if (conversion == nullptr || conversion[0] != '%') return false;
  const char* p = ReadFlags(conversion + 1, conv);
  p = ReadNumber(p, conv.mWidth);
  if (*p == '.') {
    p = ReadNumber(p + 1, conv.mPrecision);
  }
  if (*p == 'l' || *p == 'L') ++p;  // "%lf" and "%Lf" print the same
  if (!IsFloatConversion(*p) || p[1] != '\0') return false;
  conv.mConversion = *p;
  return true;
}

template <typename T>
void AppendPrintf(std::string& out, const std::string& chunk, T value) {
  char small[128];
  // chunk must hold exactly one conversion, and T must be the type that conversion reads. snprintf
  // returns the full length even if small cannot hold it, which gives the exact size for a second
  // pass.
  const int count = std::snprintf(small, sizeof(small), chunk.c_str(), value);
  // A conversion the C library reports as failed, such as a wide character it cannot encode, adds
  // nothing.
  if (count < 0) return;
  if (static_cast<size_t>(count) < sizeof(small)) {
    out.append(small, static_cast<size_t>(count));
    return;
  }
  // One more than count, for the terminating zero that is not appended to out.
  std::vector<char> large(static_cast<size_t>(count) + 1);
  std::snprintf(large.data(), large.size(), chunk.c_str(), value);
  out.append(large.data(), static_cast<size_t>(count));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// For a text from_chars found out of range: whether its magnitude is large
// (overflow) rather than tiny (underflow).
bool IsOverflow(const char* first, const char* last, bool hex) {
  long exponent = 0;
  long leading = 0;  // position of the first non-zero digit relative to the point
  bool seenPoint = false;
  bool seenNonZero = false;
  long integerDigits = 0;
  const char* p = first;
  // Hexadecimal texts mark the exponent with 'p', since 'e' is one of their digits.
  const char exponentMark = hex ? 'p' : 'e';
  for (; p < last && (*p | 0x20) != exponentMark; ++p) {
    if (*p == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenNonZero && *p != '0') {
      seenNonZero = true;
      leading = seenPoint ? -1 : 0;
    }
    // Counts digits before the point from the first non-zero one on, so "00123" counts 3.
    if (!seenPoint && seenNonZero) ++integerDigits;
    if (seenPoint && !seenNonZero) --leading;
  }
  if (p < last) {
    ++p;
    bool negative = false;
    if (p < last && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Stops growing below 1000000000, which fits even a 32-bit long, while all digits are still
    // consumed.
    for (; p < last && *p >= '0' && *p <= '9'; ++p)
      if (exponent < 100000000) exponent = exponent * 10 + (*p - '0');
    if (negative) exponent = -exponent;
  }
  // The exponent of a hexadecimal text is a power of two and each digit is worth four bits, hence
  // the factor 4.
  const long magnitude = (integerDigits > 0 ? integerDigits : leading) * (hex ? 4 : 1) + exponent;
  // "1e400" has one integer digit and exponent 400, giving 401: overflow. "1e-400" gives -399:
  // underflow.
  return magnitude > 0;
}

}  // namespace

std::string FormatNumber(const char* conversion, double value) {
  ConversionSpec conv;
  if (!ParseSingleConversion(conversion, conv)) {
    // A bad conversion asserts and, where assertions do nothing, yields an empty text.
    TBX_ASSERT_MSG(false, "unsupported number conversion \"%s\"", conversion ? conversion : "(null)");
    return std::string();
  }
  return FormatWithSpec(conv, value);
}

// Follows snprintf: the text is cut to fit and always terminated, and the return value is the full
// length. A null buffer or size 0 only measures.
int FormatNumber(char* buffer, size_t size, const char* conversion, double value) {
  ConversionSpec conv;
  if (!ParseSingleConversion(conversion, conv)) {
    TBX_ASSERT_MSG(false, "unsupported number conversion \"%s\"", conversion ? conversion : "(null)");
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
    return -1;
  }
  const std::string text = FormatWithSpec(conv, value);
  if (buffer != nullptr && size > 0) {
    // One byte is kept for the terminator: "3.14159" into 4 bytes stores "3.1" and still returns
    // 7.
    const size_t count = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
  }
  return static_cast<int>(text.size());
}

std::string FormatG(double value, int precision) {
  ConversionSpec conv;
  conv.mConversion = 'g';
  // A negative precision means the default of 6, and 0 counts as 1. 0.00001 with precision 6 gives
  // "1e-005".
  conv.mPrecision = precision;
  return FormatWithSpec(conv, value);
}

std::string FormatF(double value, int precision) {
  ConversionSpec conv;
  conv.mConversion = 'f';
  conv.mPrecision = precision;
  return FormatWithSpec(conv, value);
}

std::string FormatE(double value, int precision) {
  ConversionSpec conv;
  conv.mConversion = 'e';
  // 1234.5 with precision 2 gives "1.23e+003", with the three-digit exponent.
  conv.mPrecision = precision;
  return FormatWithSpec(conv, value);
}

std::string FormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatCV(format, args);
  va_end(args);
  return text;
}

std::string FormatCV(const char* format, va_list args) {
  std::string out;
  if (format == nullptr) return out;
  va_list ap;
  // Works on a copy, so the caller's list is not advanced. Every return after this point has to
  // end the copy.
  va_copy(ap, args);
  const char* p = format;
  while (*p != '\0') {
    if (*p != '%') {
      // Text up to the next '%' is copied in one piece.
      const char* next = std::strchr(p, '%');
      const size_t count = next ? static_cast<size_t>(next - p) : std::strlen(p);
      out.append(p, count);
      p += count;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      p += 2;
      continue;
    }
    const char* start = p;
    ConversionSpec conv;
    p = ReadFlags(p + 1, conv);
    // The thousands-grouping flag depends on the locale: it is dropped.
    while (*p == '\'') ++p;
    if (*p == '*') {
      conv.mWidth = va_arg(ap, int);
      // As in C, a negative star width means '-' plus the positive width. The smallest int has no
      // positive counterpart and counts as no width.
      if (conv.mWidth < 0) {
        conv.mLeft = true;
        conv.mWidth = conv.mWidth == std::numeric_limits<int>::min() ? 0 : -conv.mWidth;
      }
      ++p;
    } else {
      p = ReadNumber(p, conv.mWidth);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        conv.mPrecision = va_arg(ap, int);
        // A negative star precision counts as if none had been given.
        if (conv.mPrecision < 0) conv.mPrecision = -1;
        ++p;
      } else {
        p = ReadNumber(p, conv.mPrecision);
      }
    }
    std::string length;
    while (*p == 'h' || *p == 'l' || *p == 'L' || *p == 'q' || *p == 'j' || *p == 'z' || *p == 't') {
      length += *p;
      ++p;
    }
    const char conversion = *p;
    if (conversion == '\0') {
      // A lone '%' at the end is written as it stands.
      out.append(start);
      break;
    }
    ++p;
    conv.mConversion = conversion;
    if (IsFloatConversion(conversion)) {
      // The argument must be fetched with the type the caller passed, or the later ones would be
      // read from the wrong place. A float arrives as double by promotion; a long double is
      // narrowed to double for formatting.
      const double value = (length == "L" || length == "q") ? static_cast<double>(va_arg(ap, long double))
                                                            : va_arg(ap, double);
      out += FormatWithSpec(conv, value);
      continue;
    }
    // The rest goes to the C library one conversion at a time, with the
    // star arguments already resolved.
    std::string chunk = "%";
    if (conv.mLeft) chunk += '-';
    if (conv.mPlus) chunk += '+';
    if (conv.mSpace) chunk += ' ';
    if (conv.mZero) chunk += '0';
    if (conv.mAlternate) chunk += '#';
    // A width of 0 is left out, since a '0' in this place would be read as the zero flag.
    // Precision 0 is written, because it differs from none.
    if (conv.mWidth > 0) chunk += std::to_string(conv.mWidth);
    if (conv.mPrecision >= 0) chunk += '.' + std::to_string(conv.mPrecision);
    chunk += length;
    chunk += conversion;
    switch (conversion) {
      case 'd':
      case 'i':
        if (length == "l") {
          AppendPrintf(out, chunk, va_arg(ap, long));
        } else if (length == "ll" || length == "q" || length == "L") {
          AppendPrintf(out, chunk, va_arg(ap, long long));
        } else if (length == "j") {
          AppendPrintf(out, chunk, va_arg(ap, intmax_t));
        } else if (length == "z" || length == "t") {
          AppendPrintf(out, chunk, va_arg(ap, ptrdiff_t));
        } else {
          // "h" and "hh" values also arrive as int through promotion. The length stays in chunk,
          // so snprintf narrows them.
          AppendPrintf(out, chunk, va_arg(ap, int));
        }
        break;
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        if (length == "l") {
          AppendPrintf(out, chunk, va_arg(ap, unsigned long));
        } else if (length == "ll" || length == "q" || length == "L") {
          AppendPrintf(out, chunk, va_arg(ap, unsigned long long));
        } else if (length == "j") {
          AppendPrintf(out, chunk, va_arg(ap, uintmax_t));
        } else if (length == "z" || length == "t") {
          AppendPrintf(out, chunk, va_arg(ap, size_t));
        } else {
          AppendPrintf(out, chunk, va_arg(ap, unsigned int));
        }
        break;
      case 'c':
        if (length == "l") {
          AppendPrintf(out, chunk, va_arg(ap, wint_t));
        } else {
          AppendPrintf(out, chunk, va_arg(ap, int));
        }
        break;
      case 's':
        if (length == "l") {
          const wchar_t* text = va_arg(ap, const wchar_t*);
          // A null string prints as "(null)"; handing null to snprintf for a string conversion is
          // undefined.
          AppendPrintf(out, chunk, text ? text : L"(null)");
        } else {
          const char* text = va_arg(ap, const char*);
          AppendPrintf(out, chunk, text ? text : "(null)");
        }
        break;
      case 'p':
        AppendPrintf(out, chunk, va_arg(ap, void*));
        break;
      default:
        // %n and unknown conversions: nothing is written through an argument.
        TBX_ASSERT_MSG(false, "unsupported conversion '%c' in \"%s\"", conversion, format);
        // The type of the argument is unknown here, so the ones after it cannot be located.
        // Formatting ends with the text made so far.
        va_end(ap);
        return out;
    }
  }
  va_end(ap);
  return out;
}

double ParseDouble(const char* text, const char** end) {
  // Set first, so each return without a number leaves end at the start of the text, before any
  // skipped spaces, as strtod does.
  if (end != nullptr) *end = text;
  if (text == nullptr) return 0.0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // from_chars takes its own minus sign; one sign is all strtod allows.
  if (*p == '-' || *p == '+') return 0.0;
  const char* last = p + std::strlen(p);
  double value = 0.0;
  std::from_chars_result result{};
  bool hex = false;
  // The prefix counts only if a hexadecimal digit follows, directly or after a point. "0xg" is
  // read as the decimal 0 with end at the 'x'. The tests run left to right and stop at the
  // terminator.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      (IsHexDigit(p[2]) || (p[2] == '.' && IsHexDigit(p[3])))) {
    hex = true;
    // from_chars does not accept the "0x" prefix, so it is skipped here.
    result = std::from_chars(p + 2, last, value, std::chars_format::hex);
  } else {
    result = std::from_chars(p, last, value, std::chars_format::general);
  }
  if (result.ec == std::errc::invalid_argument) return 0.0;
  if (result.ec == std::errc::result_out_of_range) {
    // from_chars leaves value unchanged when out of range. strtod's results are supplied instead:
    // HUGE_VAL for "1e400" and 0 for "1e-400", with the sign applied below.
    value = IsOverflow(hex ? p + 2 : p, result.ptr, hex) ? HUGE_VAL : 0.0;
  }
  // Points just behind the number: for " -1.5e3kg" end is at 'k' and the result is -1500.
  if (end != nullptr) *end = result.ptr;
  return negative ? -value : value;
}

// The text is rounded to double first and then to float.
float ParseFloat(const char* text, const char** end) { return static_cast<float>(ParseDouble(text, end)); }

}  // namespace tbx
