// A compiled name pattern held by REGEX parameter values: compiled once from
// its text and shared by every copy of the value.
#pragma once

#include <string>

#include "cpputils/Pattern.h"

namespace comext {

class CRegexObject {
 public:
  // Compiles the text; isValid tells whether it was a valid pattern.
  explicit CRegexObject(const std::string& pattern);
  ~CRegexObject();
  CRegexObject(const CRegexObject&) = delete;
  CRegexObject& operator=(const CRegexObject&) = delete;

  bool isValid() const { return mPattern != nullptr; }
  // The pattern exactly as received.
  const std::string& getPattern() const { return mText; }
  // The first position at which the pattern matches, or -1 (also for a
  // pattern that did not compile). A leading "^" allows offset 0 only.
  orvane::s32 match(const char* text) const;

 private:
  std::string mText;
  cpputils::SPatternNode* mPattern;
};

}  // namespace comext
