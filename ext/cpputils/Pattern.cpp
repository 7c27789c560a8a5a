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

// Matching runs the chain as a set of threads, one per node a thread is
// about to test, each remembering the start position it came from; for every
// node only the thread of the smallest start is kept. One pass over the text
// thus finds the smallest start at which the chain matches, whatever the
// quantifiers, with no backtracking and no allocation.
constexpr s32 NONE = std::numeric_limits<s32>::max();

struct SThreads {
  s32 before[MAX_PATTERN_NODES + 1];  // about to test node k
  s32 looping[MAX_PATTERN_NODES + 1];  // inside the "+" of node k, one taken

  void clear(u32 count) {
    std::fill(before, before + count + 1, NONE);
    std::fill(looping, looping + count + 1, NONE);
  }
};

void keep(s32& slot, s32 start) { slot = std::min(slot, start); }

// Threads that move on without taking a character: past a "*", past a "+"
// that took one, past the anchor, and past "$" at the end of the text.
void close(const SPatternNode* first, SThreads& t, bool atEnd) {
  u32 k = 0;
  for (const SPatternNode* node = first; node; node = node->next, ++k) {
    if (t.looping[k] != NONE) keep(t.before[k + 1], t.looping[k]);
    if (t.before[k] == NONE) continue;
    if (node->kind == EPNK_STAR || node->kind == EPNK_ANCHOR || (node->kind == EPNK_END && atEnd))
      keep(t.before[k + 1], t.before[k]);
  }
}

void step(const SPatternNode* first, const SThreads& from, SThreads& to, u32 count, char c) {
  to.clear(count);
  u32 k = 0;
  for (const SPatternNode* node = first; node; node = node->next, ++k) {
    switch (node->kind) {
      case EPNK_STAR:
        if (from.before[k] != NONE && takes(node->quantified, c)) keep(to.before[k], from.before[k]);
        break;
      case EPNK_PLUS: {
        const s32 start = std::min(from.before[k], from.looping[k]);
        if (start != NONE && takes(node->quantified, c)) keep(to.looping[k], start);
        break;
      }
      case EPNK_ANCHOR:
      case EPNK_END:
        break;
      default:
        if (from.before[k] != NONE && takes(node, c)) keep(to.before[k + 1], from.before[k]);
        break;
    }
  }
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
  u32 nodes = 0;
  for (size_t i = 0; pattern[i] != '\0';) {
    // Quantifiers replace a node, every other element adds one.
    if (pattern[i] != '*' && pattern[i] != '+' && ++nodes > MAX_PATTERN_NODES) return nullptr;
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
  u32 count = 0;
  for (const SPatternNode* node = pattern; node; node = node->next) ++count;
  const size_t length = std::strlen(text);
  // Start positions tried: 0 to length - 1 (0 alone for an empty text), only
  // 0 after the anchor.
  const size_t lastStart = pattern->kind == EPNK_ANCHOR || length == 0 ? 0 : length - 1;
  SThreads buffers[2];
  SThreads* now = &buffers[0];
  SThreads* next = &buffers[1];
  now->clear(count);
  s32 best = NONE;
  for (size_t position = 0;; ++position) {
    if (position <= lastStart && position < static_cast<size_t>(best) && position < static_cast<size_t>(NONE))
      keep(now->before[0], static_cast<s32>(position));
    close(pattern, *now, position == length);
    // A thread past the last node has matched a prefix from its start.
    keep(best, now->before[count]);
    if (position == length) break;
    s32 alive = NONE;
    for (u32 k = 0; k < count; ++k) alive = std::min({alive, now->before[k], now->looping[k]});
    if (alive >= best && (best != NONE || position >= lastStart)) break;
    step(pattern, *now, *next, count, text[position]);
    std::swap(now, next);
  }
  return best == NONE ? -1 : best;
}

void freePattern(SPatternNode* pattern) {
  while (pattern) {
    SPatternNode* next = pattern->next;
    freeNode(pattern);
    pattern = next;
  }
}

}  // namespace cpputils
