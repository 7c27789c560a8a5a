// libFuzzer target for the engine's wildcard matcher: the input up to its
// first NUL byte is the pattern, the rest the text. The matcher must end, read
// nothing past either string, and agree with a plain backtracking matcher.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "orvane/core/matchesPattern.h"

namespace {

// The pattern as tokens: literals[i] is the character of token i, kinds[i]
// '0' literal, '1' "?", '2' "*". False for a pattern with an invalid escape.
bool tokenize(const std::string& pattern, std::string& literals, std::string& kinds) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '*' || c == '?') {
      literals += c;
      kinds += c == '*' ? '2' : '1';
    } else if (c == '\\') {
      const char e = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
      ++i;
      char value = 0;
      switch (e) {
        case '*': case '?': case '\\': value = e; break;
        case 'n': value = '\n'; break;
        case 'r': value = '\r'; break;
        case 't': value = '\t'; break;
        default: return false;
      }
      literals += value;
      kinds += '0';
    } else {
      literals += c;
      kinds += '0';
    }
  }
  return true;
}

// Plain recursion over the tokens.
bool reference(const std::string& lit, const std::string& kinds, size_t p, const std::string& text, size_t t) {
  if (p == kinds.size()) return t == text.size();
  if (kinds[p] == '2') {
    for (size_t k = t; k <= text.size(); ++k)
      if (reference(lit, kinds, p + 1, text, k)) return true;
    return false;
  }
  if (t == text.size()) return false;
  if (kinds[p] == '1' || lit[p] == text[t]) return reference(lit, kinds, p + 1, text, t + 1);
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64) return 0;  // the reference is exponential in the stars
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string pattern = input.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
  text = text.substr(0, text.find('\0'));
  const bool matched = orvane::core::matchesPattern(pattern.c_str(), text.c_str());
  std::string literals, kinds;
  if (tokenize(pattern, literals, kinds)) {
    if (matched != reference(literals, kinds, 0, text, 0)) std::abort();
  } else if (matched) {
    std::abort();  // a pattern with an invalid escape never matches
  }
  return 0;
}
