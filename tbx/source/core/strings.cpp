// Text and formatting operations over the C library, with the framework's
// contracts for bounded buffers.
#include "tbx/core/strings.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "tbx/core/assert.h"

namespace tbx {

size_t Strlen(const char* text) { return std::strlen(text); }

size_t Strnsize(const char* text, size_t count) {
  const void* end = std::memchr(text, 0, count);
  return end ? static_cast<size_t>(static_cast<const char*>(end) - text) + 1 : count;
}

int Strcpy(char* destination, size_t size, const char* source) {
  if (size == 0) return 0;
  size_t i = 0;
  for (; i + 1 < size && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
  return 0;
}

int Strcat(char* destination, size_t size, const char* source) {
  if (size == 0) return *source ? 1 : 0;
  size_t end = 0;
  while (end + 1 < size && destination[end]) ++end;
  while (*source && end + 1 < size) destination[end++] = *source++;
  destination[end] = 0;
  return *source ? 1 : 0;
}

int Strcmp(const char* a, const char* b) { return std::strcmp(a, b); }

int Strncmp(const char* a, const char* b, size_t count) { return std::strncmp(a, b, count); }

namespace {

int LowerByte(char c) { return std::tolower(static_cast<unsigned char>(c)); }

}  // namespace

int Strnicmp(const char* a, const char* b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int ca = LowerByte(a[i]);
    const int cb = LowerByte(b[i]);
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

int Stricmp(const char* a, const char* b) { return Strnicmp(a, b, static_cast<size_t>(-1)); }

int StricmpWide(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    const int ca = ToUpperAscii(*a);
    const int cb = ToUpperAscii(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

int ToUpperAscii(int code) { return (code >= 'a' && code <= 'z') ? code - ('a' - 'A') : code; }

char ToLower(char c) { return static_cast<char>(LowerByte(c)); }

const char* Strchr(const char* text, int c) { return std::strchr(text, c); }
char* Strchr(char* text, int c) { return std::strchr(text, c); }
const char* Strrchr(const char* text, int c) { return std::strrchr(text, c); }
char* Strrchr(char* text, int c) { return std::strrchr(text, c); }
const char* Strstr(const char* text, const char* pattern) { return std::strstr(text, pattern); }
char* Strstr(char* text, const char* pattern) { return std::strstr(text, pattern); }

const char* Stristr(const char* text, const char* pattern) {
  for (const char* start = text;; ++start) {
    const char* t = start;
    const char* p = pattern;
    while (*p && *t && ToLower(*t) == ToLower(*p)) {
      ++t;
      ++p;
    }
    if (!*p) return start;
    if (!*t) return nullptr;
  }
}

char* Stristr(char* text, const char* pattern) {
  return const_cast<char*>(Stristr(static_cast<const char*>(text), pattern));
}

namespace {

int LowerRange(char* text, int length, int first, int last) {
  const int end = (last < 0 || last >= length) ? length - 1 : last;
  if (first < 0) first = 0;
  if (first > end) return last < 0 ? length : last;
  for (int i = first; i <= end; ++i) text[i] = ToLower(text[i]);
  return end + 1;
}

}  // namespace

int ToLowerRange(char* text, int first, int last) {
  return LowerRange(text, static_cast<int>(std::strlen(text)), first, last);
}

int ToLowerRange(std::string& text, int first, int last) {
  return LowerRange(text.data(), static_cast<int>(text.size()), first, last);
}

int Vsprintf(char* buffer, size_t size, const char* format, va_list args) {
  if (size == 0) return 0;
  const int full = std::vsnprintf(buffer, size, format, args);
  if (full < 0) {
    buffer[0] = 0;
    return 0;
  }
  return static_cast<size_t>(full) < size ? full : static_cast<int>(size - 1);
}

int Sprintf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = Vsprintf(buffer, size, format, args);
  va_end(args);
  return count;
}

int Vsnprintf(char* buffer, size_t size, size_t count, const char* format, va_list args) {
  if (size == 0) return -1;
  if (count >= size) count = size - 1;
  const int full = std::vsnprintf(buffer, count + 1, format, args);
  if (full < 0) {
    buffer[0] = 0;
    return -1;
  }
  return static_cast<size_t>(full) <= count ? full : -1;
}

void ReplaceAll(std::string& text, const char* search, size_t searchLength, const char* replacement) {
  // An empty searched text, or one that the replacement brings back, would
  // make the rounds go on for ever.
  TBX_ASSERT(searchLength != 0);
  if (searchLength == 0) return;
  const std::string_view searched(search, searchLength);
  const bool endless = std::string_view(replacement).find(searched) != std::string_view::npos;
  TBX_ASSERT(!endless);
  if (endless) return;
  for (size_t at = text.find(searched); at != std::string::npos; at = text.find(searched))
    text.replace(at, searchLength, replacement);
}

void ReplaceAll(std::string& text, const char* search, const char* replacement) {
  ReplaceAll(text, search, std::strlen(search), replacement);
}

}  // namespace tbx
