// Wildcard matching of names: "*" matches any run of characters, "?" any one
// character, and a backslash escapes "*", "?", itself, "n", "r" and "t".
#pragma once

namespace orvane::core {

// Decodes the pattern character c just taken from a pattern; cursor points at
// the character after it. A backslash takes the character at the cursor and
// moves the cursor on; an escape the matcher does not know answers 0 and sets
// the cursor to null. Any other character stands for itself.
char decodePatternEscape(char c, const char*& cursor);

// Whether the whole text matches the pattern (bytes, case-sensitive). A
// pattern whose invalid escape is reached while matching answers false and
// is logged as an error. Null arguments answer false.
bool matchesPattern(const char* pattern, const char* text);

}  // namespace orvane::core
