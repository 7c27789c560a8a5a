// Text and formatting operations of the framework: C-text copies, searches and
// comparisons with fixed contracts, and printf-style formatting into bounded buffers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace tbx {

size_t Strlen(const char* text);
// Length plus one when a terminator lies among the first `count` characters, else `count`.
size_t Strnsize(const char* text, size_t count);

// Copies are always bounded: there is no form without the destination's size.

// Copies at most size - 1 characters and a terminator; returns 0.
int Strcpy(char* destination, size_t size, const char* source);
// Appends, keeping at most size - 1 characters in all; 1 when part of the source was left out.
int Strcat(char* destination, size_t size, const char* source);

int Strcmp(const char* a, const char* b);
int Strncmp(const char* a, const char* b, size_t count);
int Stricmp(const char* a, const char* b);
int Strnicmp(const char* a, const char* b, size_t count);
// -1, 0 or 1, unit by unit after ToUpperAscii.
int StricmpWide(const char16_t* a, const char16_t* b);

int ToUpperAscii(int code);
char ToLower(char c);

const char* Strchr(const char* text, int c);
char* Strchr(char* text, int c);
const char* Strrchr(const char* text, int c);
char* Strrchr(char* text, int c);
const char* Strstr(const char* text, const char* pattern);
char* Strstr(char* text, const char* pattern);
const char* Stristr(const char* text, const char* pattern);
char* Stristr(char* text, const char* pattern);

// Lower-cases the characters first..last inclusive (last -1: to the end), clipped
// to the text; returns the position after the last character lowered.
int ToLowerRange(char* text, int first, int last);
int ToLowerRange(std::string& text, int first, int last);

// Formats into the buffer, cutting to size - 1 characters; returns the count written.
int Sprintf(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int Vsprintf(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// Writes at most `count` characters (clamped below size) and a terminator; -1 when the text was cut.
int Vsnprintf(char* buffer, size_t size, size_t count, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));

template <size_t N>
inline int Sprintf(char (&buffer)[N], const char* format, ...) __attribute__((format(printf, 2, 3)));
template <size_t N>
inline int Sprintf(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int count = Vsprintf(buffer, N, format, args);
  va_end(args);
  return count;
}

template <size_t N>
inline int Strcat(char (&destination)[N], const char* source) {
  return Strcat(destination, N, source);
}

template <size_t N>
inline int Strcpy(char (&destination)[N], const char* source) {
  return Strcpy(destination, N, source);
}

// Replaces occurrences round after round, each round from the start, until none is left.
// The searched text must not be empty and the replacement must not contain it.
void ReplaceAll(std::string& text, const char* search, size_t searchLength, const char* replacement);
void ReplaceAll(std::string& text, const char* search, const char* replacement);

}  // namespace tbx
