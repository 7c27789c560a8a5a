// Compiled name patterns shared by REGEX values.
#include "commonExtend/CRegexObject.h"

namespace comext {

CRegexObject::CRegexObject(const std::string& pattern)
    : mText(pattern), mPattern(cpputils::compilePattern(pattern.c_str())) {}

CRegexObject::~CRegexObject() { cpputils::freePattern(mPattern); }

orvane::s32 CRegexObject::match(const char* text) const {
  return mPattern ? cpputils::findPattern(mPattern, text) : -1;
}

}  // namespace comext
