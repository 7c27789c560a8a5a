// The enumeration kind: one literal out of a list of literals.
#include "attributeText.h"
#include "orvane/io/CAttributeImpl.h"

namespace orvane::io {

using namespace attribute_text;

CEnumAttribute::CEnumAttribute(const char* name, const char* literal, const char* const* literals,
                               bool creationFlag)
    : IAttribute(name, creationFlag) {
  setEnum(literal, literals);
}

s32 CEnumAttribute::getInt() const {
  for (size_t i = 0; i < mLiterals.size(); ++i)
    if (equalsIgnoreCase(mLiterals[i], mValue)) return static_cast<s32>(i);
  return -1;
}

f32 CEnumAttribute::getFloat() const { return static_cast<f32>(getInt()); }

bool CEnumAttribute::getBool() const { return getInt() != 0; }

void CEnumAttribute::setInt(s32 value) {
  if (value >= 0 && static_cast<size_t>(value) < mLiterals.size())
    mValue = mLiterals[static_cast<size_t>(value)];
  else
    mValue.clear();
}

void CEnumAttribute::setFloat(f32 value) { setInt(truncateToInt(value)); }

std::string CEnumAttribute::getString() const { return mValue; }

std::wstring CEnumAttribute::getStringW() const { return widen(mValue); }

void CEnumAttribute::setString(const char* text) { mValue = text ? text : ""; }

const char* CEnumAttribute::getEnum() const { return mValue.c_str(); }

void CEnumAttribute::setEnum(const char* literal, const char* const* literals) {
  // Appends: positions of an earlier list keep their meaning, since lookups
  // take the first occurrence.
  if (literals)
    for (const char* const* entry = literals; *entry; ++entry) mLiterals.emplace_back(*entry);
  setString(literal);
}

}  // namespace orvane::io
