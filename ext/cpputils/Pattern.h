// A small pattern matcher for names: literal characters, ".", classes "[...]"
// with ranges and "^" negation, the greedy quantifiers "*" and "+", the
// anchors "^" (first character only) and "$" (last character only) and the
// escape "\". A compiled pattern is a chain of nodes, each testing one
// position of the text and handing the next position on.
#pragma once

#include "orvane/core/orvaneTypes.h"

namespace cpputils {

enum EPatternNodeKind : orvane::u8 {
  EPNK_ANCHOR,   // "^" as the first character; tests nothing
  EPNK_LITERAL,  // one given character
  EPNK_ANY,      // ".": any character
  EPNK_CLASS,    // "[...]"
  EPNK_END,      // "$": the end of the text
  EPNK_STAR,     // zero or more of the quantified node
  EPNK_PLUS,     // one or more of the quantified node
};

// A class: a negation flag, then entries of a kind byte each (1: a range
// with its low and high character, 2: one character, 0: the end of the list)
// that must fit the 64 bytes after the flag.
struct SPatternClass {
  static constexpr orvane::u32 ENTRY_BYTES = 64;
  static constexpr orvane::u8 END = 0;
  static constexpr orvane::u8 RANGE = 1;
  static constexpr orvane::u8 SINGLE = 2;

  orvane::s32 negated = 0;
  orvane::u8 entries[ENTRY_BYTES] = {};
};

struct SPatternNode {
  EPatternNodeKind kind = EPNK_LITERAL;
  char literal = 0;
  SPatternClass* table = nullptr;      // EPNK_CLASS; owned
  SPatternNode* quantified = nullptr;  // EPNK_STAR, EPNK_PLUS; owned
  SPatternNode* previous = nullptr;
  SPatternNode* next = nullptr;
};

// The most elements a pattern may have; a longer one does not compile.
inline constexpr orvane::u32 MAX_PATTERN_NODES = 255;

// The first node of the compiled pattern, or null when the text is null,
// empty or not a valid pattern (nothing is left allocated then).
SPatternNode* compilePattern(const char* pattern);
// The first position of the text at which the pattern matches a prefix of
// the rest of the text, or -1; -1 for a null text. The pattern must not be
// null. Matching allocates nothing and takes time linear in the text's
// length times the pattern's.
orvane::s32 findPattern(const SPatternNode* pattern, const char* text);
// Frees the chain from the given node on; null is accepted.
void freePattern(SPatternNode* pattern);

}  // namespace cpputils
