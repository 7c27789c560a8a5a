// Comparing names as the engine's searches do: the ASCII letters A to Z count
// as a to z, every other byte as itself.
#pragma once

namespace orvane::core {

inline bool equalsIgnoringCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char x = static_cast<unsigned char>(*a);
    const unsigned char y = static_cast<unsigned char>(*b);
    const unsigned char lx = x >= 'A' && x <= 'Z' ? static_cast<unsigned char>(x - 'A' + 'a') : x;
    const unsigned char ly = y >= 'A' && y <= 'Z' ? static_cast<unsigned char>(y - 'A' + 'a') : y;
    if (lx != ly) return false;
    if (x == '\0') return true;
  }
}

}  // namespace orvane::core
