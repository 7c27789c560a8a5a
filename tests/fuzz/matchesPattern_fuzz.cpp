// libFuzzer target for the engine's wildcard matcher: the input up to its
// first NUL byte is the pattern, the rest the text. The matcher must end, read
// nothing past either string, and agree with a dynamic-programming matcher
// over the decoded pattern.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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

// Dynamic programming over tokens and text: match[t] tells whether the
// tokens so far can consume the first t text characters.
bool reference(const std::string& lit, const std::string& kinds, const std::string& text) {
  std::vector<char> match(text.size() + 1, 0), next(text.size() + 1, 0);
  match[0] = 1;
  for (size_t p = 0; p < kinds.size(); ++p) {
    std::fill(next.begin(), next.end(), 0);
    for (size_t t = 0; t <= text.size(); ++t) {
      if (kinds[p] == '2') {
        next[t] = match[t] || (t > 0 && next[t - 1]);
      } else if (t > 0 && match[t - 1] && (kinds[p] == '1' || lit[p] == text[t - 1])) {
        next[t] = 1;
      }
    }
    match.swap(next);
  }
  return match[text.size()] != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string pattern = input.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
  text = text.substr(0, text.find('\0'));
  const bool matched = orvane::core::matchesPattern(pattern.c_str(), text.c_str());
  std::string literals, kinds;
  if (tokenize(pattern, literals, kinds)) {
    if (matched != reference(literals, kinds, text)) std::abort();
  } else if (matched) {
    std::abort();  // a pattern with an invalid escape never matches
  }
  return 0;
}
