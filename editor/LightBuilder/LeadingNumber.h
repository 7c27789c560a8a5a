// The number a typed text begins with, as the lighting windows read their
// fields: leading blanks and one plus sign skipped, the C locale, 0 when the
// text does not begin with a number. A value that overflows, or is not
// finite, never reaches the settings.
#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace lightbuild {

inline std::string_view SkipLeadingSign(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  if (at < text.size() && text[at] == '+') ++at;
  return text.substr(at);
}

// 0 for no number, an overflow, "nan" or "inf".
inline float LeadingFloat(std::string_view text) {
  const std::string_view digits = SkipLeadingSign(text);
  double value = 0.0;
  if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc()) return 0.0f;
  const auto narrow = static_cast<float>(value);
  return std::isfinite(narrow) ? narrow : 0.0f;
}

// Base 10 in 64 bits, an overflow saturating as strtol does; 0 for no number.
inline int64_t LeadingInteger64(std::string_view text) {
  const std::string_view digits = SkipLeadingSign(text);
  int64_t value = 0;
  const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error == std::errc::result_out_of_range)
    return !digits.empty() && digits.front() == '-' ? std::numeric_limits<int64_t>::min()
                                                    : std::numeric_limits<int64_t>::max();
  return error == std::errc() ? value : 0;
}

// The same held to the range of an int.
inline int LeadingInt(std::string_view text) {
  const int64_t value = LeadingInteger64(text);
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace lightbuild
