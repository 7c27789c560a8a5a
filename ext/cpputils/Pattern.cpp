// Compiling and matching the name patterns of the extension library.
#include "cpputils/Pattern.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "tbx/core/assert.h"

namespace cpputils {
namespace {

using orvane::s32;
using orvane::u32;

// Whether a plain node takes the character (never the end of the text).
bool takes(const SPatternNode* node, char c) {
  switch (node->kind) {
    case EPNK_LITERAL:
      return c == node->literal;
    case EPNK_ANY:
      return true;
    case EPNK_CLASS: {
      // Characters compare as signed 8-bit codes.
      const auto code = static_cast<signed char>(c);
      const orvane::u8* entry = node->table->entries;
      bool inside = false;
      while (!inside && *entry != SPatternClass::END) {
        if (*entry == SPatternClass::RANGE) {
          inside = code >= static_cast<signed char>(entry[1]) && code <= static_cast<signed char>(entry[2]);
          entry += 3;
        } else {
          inside = code == static_cast<signed char>(entry[1]);
          entry += 2;
        }
      }
      return node->table->negated ? !inside : inside;
    }
    default:
      return false;
  }
}

// Whether the chain from node on matches at the position. Plain nodes are
// walked in a loop; only quantifiers recurse, to try the rest at each length.
bool matchesAt(const SPatternNode* node, const char* position) {
  for (; node; node = node->next) {
    switch (node->kind) {
      case EPNK_ANCHOR:
        break;
      case EPNK_END:
        return *position == '\0';
      case EPNK_STAR:
      case EPNK_PLUS: {
        size_t count = 0;
        while (position[count] != '\0' && takes(node->quantified, position[count])) ++count;
        const size_t least = node->kind == EPNK_PLUS ? 1 : 0;
        // Greedy, giving back one character at a time.
        for (size_t k = count + 1; k-- > least;)
          if (matchesAt(node->next, position + k)) return true;
        return false;
      }
      default:
        if (*position == '\0' || !takes(node, *position)) return false;
        ++position;
        break;
    }
  }
  return true;
}

void freeNode(SPatternNode* node) {
  if (!node) return;
  delete node->table;
  freeNode(node->quantified);
  delete node;
}

// The class between '[' and the first ']' after it: content points after
// '[', length counts up to that ']'. Null when it has no entries that fit.
SPatternClass* compileClass(const char* content, size_t length) {
  auto* table = new SPatternClass;
  size_t i = 0;
  if (content[0] == '^') {
    table->negated = 1;
    i = 1;
  }
  u32 used = 0;
  while (i < length) {
    const bool range = i + 1 < length && content[i + 1] == '-';
    // The end byte must fit after the entries.
    const u32 size = range ? 3 : 2;
    if (used + size + 1 > SPatternClass::ENTRY_BYTES) {
      delete table;
      return nullptr;
    }
    if (range) {
      const char low = content[i];
      // "a-]": the range reaches the closing bracket, which ends the class.
      const char high = i + 2 < length ? content[i + 2] : ']';
      if (static_cast<signed char>(high) < static_cast<signed char>(low)) {
        delete table;
        return nullptr;
      }
      table->entries[used] = SPatternClass::RANGE;
      table->entries[used + 1] = static_cast<orvane::u8>(low);
      table->entries[used + 2] = static_cast<orvane::u8>(high);
      i += 3;
    } else {
      table->entries[used] = SPatternClass::SINGLE;
      table->entries[used + 1] = static_cast<orvane::u8>(content[i]);
      i += 1;
    }
    used += size;
  }
  table->entries[used] = SPatternClass::END;
  return table;
}

class CChainBuilder {
 public:
  ~CChainBuilder() { freePattern(mFirst); }

  void append(SPatternNode* node) {
    node->previous = mLast;
    if (mLast)
      mLast->next = node;
    else
      mFirst = node;
    mLast = node;
  }
  SPatternNode* last() const { return mLast; }
  // Puts a quantifier in the place of the last node, which it then owns.
  void quantifyLast(EPatternNodeKind kind) {
    SPatternNode* quantified = mLast;
    mLast = quantified->previous;
    if (mLast)
      mLast->next = nullptr;
    else
      mFirst = nullptr;
    quantified->previous = nullptr;
    auto* node = new SPatternNode;
    node->kind = kind;
    node->quantified = quantified;
    append(node);
  }
  SPatternNode* release() {
    SPatternNode* first = mFirst;
    mFirst = mLast = nullptr;
    return first;
  }

 private:
  SPatternNode* mFirst = nullptr;
  SPatternNode* mLast = nullptr;
};

SPatternNode* makeNode(EPatternNodeKind kind, char literal = 0) {
  auto* node = new SPatternNode;
  node->kind = kind;
  node->literal = literal;
  return node;
}

}  // namespace

SPatternNode* compilePattern(const char* pattern) {
  if (!pattern || !*pattern) return nullptr;
  CChainBuilder chain;
  for (size_t i = 0; pattern[i] != '\0';) {
    const char c = pattern[i];
    if (c == '^' && i == 0) {
      chain.append(makeNode(EPNK_ANCHOR));
      ++i;
    } else if (c == '$') {
      if (pattern[i + 1] != '\0') return nullptr;
      chain.append(makeNode(EPNK_END));
      ++i;
    } else if (c == '*' || c == '+') {
      // Nothing to repeat: the start, the anchor (it tests nothing) or
      // another quantifier.
      const SPatternNode* last = chain.last();
      if (!last || last->kind == EPNK_ANCHOR || last->kind == EPNK_STAR || last->kind == EPNK_PLUS)
        return nullptr;
      chain.quantifyLast(c == '*' ? EPNK_STAR : EPNK_PLUS);
      ++i;
    } else if (c == '.') {
      chain.append(makeNode(EPNK_ANY));
      ++i;
    } else if (c == '[') {
      const char* content = pattern + i + 1;
      const char* close = std::strchr(content, ']');
      if (!close || close == content) return nullptr;
      SPatternClass* table = compileClass(content, static_cast<size_t>(close - content));
      if (!table) return nullptr;
      SPatternNode* node = makeNode(EPNK_CLASS);
      node->table = table;
      chain.append(node);
      i = static_cast<size_t>(close - pattern) + 1;
    } else if (c == '\\') {
      // A final backslash escapes nothing.
      if (pattern[i + 1] == '\0') return nullptr;
      chain.append(makeNode(EPNK_LITERAL, pattern[i + 1]));
      i += 2;
    } else {
      // Also "^" after the first character: it anchors only at the start.
      chain.append(makeNode(EPNK_LITERAL, c));
      ++i;
    }
  }
  return chain.release();
}

s32 findPattern(const SPatternNode* pattern, const char* text) {
  TBX_ASSERT(pattern != nullptr);
  if (!pattern || !text) return -1;
  if (pattern->kind == EPNK_ANCHOR) return matchesAt(pattern->next, text) ? 0 : -1;
  const size_t length = std::strlen(text);
  const size_t last = length == 0 ? 0 : length - 1;
  const size_t limit = std::min<size_t>(last, static_cast<size_t>(std::numeric_limits<s32>::max()));
  for (size_t start = 0; start <= limit; ++start)
    if (matchesAt(pattern, text + start)) return static_cast<s32>(start);
  return -1;
}

void freePattern(SPatternNode* pattern) {
  while (pattern) {
    SPatternNode* next = pattern->next;
    freeNode(pattern);
    pattern = next;
  }
}

}  // namespace cpputils
