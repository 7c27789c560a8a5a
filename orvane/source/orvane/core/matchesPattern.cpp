// The wildcard matcher of names and its escape decoder.
#include "orvane/core/matchesPattern.h"

#include "orvane/os.h"

namespace orvane::core {

char decodePatternEscape(char c, const char*& cursor) {
  if (c != '\\') return c;
  const char escaped = *cursor;
  ++cursor;
  switch (escaped) {
    case '*':
    case '?':
    case '\\':
      return escaped;
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      cursor = nullptr;
      return 0;
  }
}

namespace {

bool invalidPattern(const char* pattern) {
  os::logf(ELL_ERROR, "orvane::core::matchesPattern:: invalid pattern - \"%s\"", pattern);
  return false;
}

}  // namespace

bool matchesPattern(const char* pattern, const char* text) {
  if (pattern == nullptr || text == nullptr) return false;
  const char* p = pattern;
  const char* t = text;

  // Up to the first "*" every pattern character stands for one text character.
  while (*t != '\0' && *p != '*') {
    if (*p == '?') {
      ++p;
      ++t;
      continue;
    }
    const char* cursor = p + 1;
    const char c = decodePatternEscape(*p, cursor);
    if (cursor == nullptr) return invalidPattern(pattern);
    if (c != *t) return false;
    p = cursor;
    ++t;
  }

  // After a "*" a mismatch retries from the character after the latest "*",
  // one text character further on.
  const char* retryPattern = nullptr;
  const char* retryText = nullptr;
  while (*t != '\0') {
    if (*p == '*') {
      ++p;
      if (*p == '\0') return true;
      retryPattern = p;
      retryText = t + 1;
    } else if (*p == '?') {
      ++p;
      ++t;
    } else {
      const char* cursor = p + 1;
      const char c = decodePatternEscape(*p, cursor);
      if (cursor == nullptr) return invalidPattern(pattern);
      if (c == *t) {
        p = cursor;
        ++t;
      } else {
        p = retryPattern;
        t = retryText++;
      }
    }
  }
  while (*p == '*') ++p;
  return *p == '\0';
}

}  // namespace orvane::core
