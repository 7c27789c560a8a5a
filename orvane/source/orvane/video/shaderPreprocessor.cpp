// The scanner and parser of ORVANE_UNIFORM_PROPERTIES(identifier, (key=value,
// ...)) and the expansion into "#define identifier identifier_orvaneprops...".
#include "shaderPreprocessor.h"

#include <cstring>

#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// The scanner compares the source with this text one character at a time, using the number of
// characters matched so far as the index.
constexpr char KEYWORD[] = "ORVANE_UNIFORM_PROPERTIES";
constexpr u32 KEYWORD_LENGTH = sizeof(KEYWORD) - 1;

constexpr const char* MSG_EOF = "unexpected end-of-file when parsing macro arguments";
constexpr const char* MSG_MISSING_PAREN = "missing '(' after macro identifier";
constexpr const char* MSG_INVALID_IDENTIFIER = "invalid identifier";
constexpr const char* MSG_MISSING_ARGUMENT = "missing argument";
constexpr const char* MSG_INVALID_KEYWORD = "invalid keyword";
constexpr const char* MSG_INTEGER = "integer parsing error";
constexpr const char* MSG_MISSING_CLOSE = "missing closing ')'";

enum E_PROPERTY_KEY { EPK_SEMANTIC, EPK_TEXCOORD, EPK_ID, EPK_INSTANCING, EPK_COUNT };
constexpr const char* KEY_NAMES[EPK_COUNT] = {"semantic", "texcoord", "id", "instancing"};
// Apart from the underscore these must equal kPropertyNames in shaderParameterProperties.cpp, in
// the same order, since its parser refuses properties that come out of order.
constexpr const char* KEY_PREFIXES[EPK_COUNT] = {"_sem", "_tc", "_id", "_inst"};

bool preprocessorIsDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isIdentifierStart(char c) { return isUpper(c) || isLower(c) || c == '_'; }
bool isIdentifierChar(char c) { return isIdentifierStart(c) || preprocessorIsDigit(c); }
// Characters that may continue a key: digits, capitals and the letters the
// four keys are spelt with. Anything else completes it.
bool continuesKey(char c) { return preprocessorIsDigit(c) || isUpper(c) || (c != 0 && std::strchr("acdegimnorstx", c)); }

void fail(const char* message) { os::log(message, ELL_ERROR); }

// Skips spaces and tabs but not line breaks, so a line break where expect looks for its character
// makes the macro fail.
const char* skipBlanks(const char* p) {
  while (isBlank(*p)) ++p;
  return p;
}

enum E_EXPECT_RESULT { EXPECT_FOUND, EXPECT_FAILED, EXPECT_MISSING_ARGUMENT };

// Expects `wanted` after blanks and skips the blanks after it. A ")" fails
// silently, or, with missingArgument, reports "missing argument" and leaves
// the position on it.
E_EXPECT_RESULT expect(const char*& p, char wanted, bool missingArgument) {
  // On success `p` stands on the first non-blank after the wanted character; otherwise it stays on
  // the character that did not fit.
  p = skipBlanks(p);
  if (*p == wanted) {
    p = skipBlanks(p + 1);
    return EXPECT_FOUND;
  }
  if (*p == '\0') {
    fail(MSG_EOF);
    return EXPECT_FAILED;
  }
  if (*p == ')') {
    if (!missingArgument) return EXPECT_FAILED;
    fail(MSG_MISSING_ARGUMENT);
    return EXPECT_MISSING_ARGUMENT;
  }
  fail(MSG_MISSING_PAREN);
  return EXPECT_FAILED;
}

// The result is a pair of pointers into the source; nothing is copied. `p` is left directly behind
// the identifier, with any blanks not yet skipped.
bool readIdentifier(const char*& p, const char*& begin, const char*& end) {
  if (*p == '\0') {
    fail(MSG_EOF);
    return false;
  }
  if (!isIdentifierStart(*p)) {
    fail(MSG_INVALID_IDENTIFIER);
    return false;
  }
  begin = p;
  while (isIdentifierChar(*p)) ++p;
  end = p;
  return true;
}

bool readInteger(const char*& p, const char*& begin, const char*& end) {
  if (*p == '\0') {
    fail(MSG_EOF);
    return false;
  }
  // The first digit must be 1 to 9, so neither 0 nor a number with a leading zero is accepted.
  if (*p < '1' || *p > '9') {
    fail(MSG_INTEGER);
    return false;
  }
  begin = p;
  while (preprocessorIsDigit(*p)) ++p;
  end = p;
  return true;
}

// A range in the source text. A null Begin means that the key was not given.
struct SValue {
  const char* Begin = nullptr;
  const char* End = nullptr;
};

// From the character that completed the keyword; end is set past the
// macro's closing ")".
bool parseUniformPropertiesMacro(const char* p, const char*& end, char*& expansion) {
  // The buffer is allocated only after the whole macro has been parsed, so a syntax error leaves
  // nothing to release.
  if (expect(p, '(', false) != EXPECT_FOUND) return false;
  const char* identifierBegin = nullptr;
  const char* identifierEnd = nullptr;
  if (!readIdentifier(p, identifierBegin, identifierEnd)) return false;
  if (expect(p, ',', false) != EXPECT_FOUND) return false;

  SValue values[EPK_COUNT];
  E_EXPECT_RESULT list = expect(p, '(', true);
  if (list == EXPECT_FAILED) return false;
  for (;;) {
    const char* keyBegin = p;
    while (continuesKey(*p)) ++p;
    int key = EPK_COUNT;
    for (int k = 0; k < EPK_COUNT; ++k)
      if (static_cast<size_t>(p - keyBegin) == std::strlen(KEY_NAMES[k]) &&
          std::strncmp(keyBegin, KEY_NAMES[k], p - keyBegin) == 0)
        key = k;
    // An empty key ends up here too, so the list needs at least one property.
    if (key == EPK_COUNT) {
      fail(MSG_INVALID_KEYWORD);
      return false;
    }
    if (expect(p, '=', false) != EXPECT_FOUND) return false;
    // Storing by key puts the expansion in the fixed order of KEY_PREFIXES, whatever order the
    // source uses. If a key is repeated, the last value counts.
    SValue& value = values[key];
    const bool read = key == EPK_SEMANTIC || key == EPK_TEXCOORD ? readIdentifier(p, value.Begin, value.End)
                                                                   : readInteger(p, value.Begin, value.End);
    if (!read) return false;
    if (*p == ')') break;
    if (expect(p, ',', true) == EXPECT_FAILED) return false;
    // After "missing argument" the next key read fails on the ")".
  }

  // From the property list's ")" to the macro's own.
  ++p;
  // Whatever stands between the two closing parentheses is ignored.
  while (*p != ')') {
    if (*p == '\0') {
      fail(MSG_MISSING_CLOSE);
      return false;
    }
    ++p;
  }
  end = p + 1;

  const size_t identifierLength = static_cast<size_t>(identifierEnd - identifierBegin);
  // The 22 covers "#define " (8), the space (1), "_orvaneprops" (12) and the terminator (1). For
  // identifier uv with id=3 the size is 22 + 4 + 4 = 30, which holds the 29 characters of "#define
  // uv uv_orvaneprops_id3" and the terminator.
  size_t expansionSize = 22 + 2 * identifierLength;
  for (int k = 0; k < EPK_COUNT; ++k)
    if (values[k].Begin) expansionSize += std::strlen(KEY_PREFIXES[k]) + (values[k].End - values[k].Begin);
  expansion = static_cast<char*>(core::allocProcessBuffer(static_cast<u32>(expansionSize)));
  if (!expansion) return false;
  char* pos = expansion;
  const auto append = [&pos](const char* text, size_t length) {
    std::memcpy(pos, text, length);
    pos += length;
  };
  append("#define ", 8);
  append(identifierBegin, identifierLength);
  append(" ", 1);
  append(identifierBegin, identifierLength);
  append("_orvaneprops", 12);
  for (int k = 0; k < EPK_COUNT; ++k) {
    if (!values[k].Begin) continue;
    append(KEY_PREFIXES[k], std::strlen(KEY_PREFIXES[k]));
    append(values[k].Begin, static_cast<size_t>(values[k].End - values[k].Begin));
  }
  *pos = '\0';
  TBX_ASSERT(size_t(pos - expansion) == expansionSize - 1);
  return true;
}

}  // namespace

// The list should hold no owned expansions on entry, because clearing it does not release them.
// Replacements found before an error stay in the list when false is returned, so
// releaseShaderSourceReplacements is needed then as well. Their ranges point into `source`, which
// must outlive them.
bool preprocessShaderSource(const char* source, std::vector<SShaderSourceReplacement>& replacements) {
  replacements.clear();
  if (!source) return true;
  u32 state = 0;
  const char* p = source;
  for (;;) {
    const char c = *p;
    // Tested before the end of the text, so a keyword that ends the source is reported as an
    // unexpected end-of-file rather than ignored.
    if (state == KEYWORD_LENGTH) {
      state = 0;
      // A capital, digit or "_" makes it a longer name, not the macro.
      if (!preprocessorIsDigit(c) && !isUpper(c) && c != '_') {
        const char* end = nullptr;
        char* expansion = nullptr;
        if (!parseUniformPropertiesMacro(p, end, expansion)) return false;
        // The replaced range runs from the keyword's first character to just past the macro's
        // closing parenthesis. The entry owns its expansion.
        replacements.push_back({p - KEYWORD_LENGTH, end, expansion, true});
        // A macro that ends the text ends the scan.
        if (*end == '\0') return true;
        // The character right after a macro is not examined.
        p = end + 1;
        continue;
      }
    } else if (c == KEYWORD[state]) {
      ++state;
    } else {
      state = 0;
    }
    if (c == '\0') break;
    ++p;
  }
  return true;
}

// Releases the owned buffers in the reverse of the order in which they were allocated, then
// empties the list, so a second call does nothing.
void releaseShaderSourceReplacements(std::vector<SShaderSourceReplacement>& replacements) {
  for (auto it = replacements.rbegin(); it != replacements.rend(); ++it)
    if (it->Owned) core::releaseProcessBuffer(it->Expansion);
  replacements.clear();
}

}  // namespace orvane::video
