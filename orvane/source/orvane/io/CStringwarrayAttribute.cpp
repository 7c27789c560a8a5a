// The string-array kind: an ordered list of wide texts with no text form.
#include "orvane/io/CAttributeImpl.h"

namespace orvane::io {

CStringwarrayAttribute::CStringwarrayAttribute(const char* name, const std::vector<std::wstring>& value,
                                               bool creationFlag)
    : IAttribute(name, creationFlag) {
  setArray(value);
}

std::vector<std::wstring> CStringwarrayAttribute::getArray() const { return mItems; }

void CStringwarrayAttribute::setArray(const std::vector<std::wstring>& value) { mItems = value; }

}  // namespace orvane::io
