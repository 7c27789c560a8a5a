// Writes an attribute set as XML through the engine's XML writer.
#include "orvane/io/CXMLAttributesWriter.h"

#include <string>
#include <vector>

#include "attributeText.h"
#include "orvane/io/CAttributes.h"

namespace orvane::io {

using attribute_text::widen;

// A null or empty element name becomes "attributes", the default CXMLAttributesReader also looks
// for, so both sides agree when neither is given a name.
CXMLAttributesWriter::CXMLAttributesWriter(IXMLWriterPtr writer, bool writeXMLHeader,
                                           const wchar_t* elementName)
    : mWriter(std::move(writer)),
      mElementName(elementName && *elementName ? elementName : L"attributes"),
      mWriteHeader(writeXMLHeader) {}

bool CXMLAttributesWriter::write(CAttributes* attributes) {
  if (!mWriter || !attributes) return false;
  if (mWriteHeader) mWriter->writeXMLHeader();
  mWriter->writeElement(mElementName.c_str(), false);
  mWriter->writeLineBreak();
  writeGroup(attributes);
  mWriter->writeClosingTag(mElementName.c_str());
  mWriter->writeLineBreak();
  return true;
}

// Writes the group the set currently stands in: its attributes first, then each child group by
// recursion. The set itself carries the position, so every call must leave it in the group where
// it found it.
void CXMLAttributesWriter::writeGroup(CAttributes* attributes) {
  // The root's name is empty: its attributes go straight into the outer element.
  const std::wstring groupName = widen(attributes->getGroupName());
  if (!groupName.empty()) {
    mWriter->writeElement(L"group", false, L"name", groupName.c_str());
    mWriter->writeLineBreak();
  }

  const s32 count = static_cast<s32>(attributes->getAttributeCount());
  for (s32 i = 0; i < count; ++i) {
    const std::wstring name = widen(attributes->getAttributeName(i));
    const wchar_t* type = attributes->getAttributeTypeString(i);
    if (attributes->getAttributeType(i) == EAT_STRINGWARRAY) {
      const std::vector<std::wstring> items = attributes->getAttributeAsArray(i);
      // A list becomes numbered attributes beside its count: items "a" and "b" give count="2"
      // value0="a" value1="b". The reader rebuilds the same names from the count.
      std::vector<std::wstring> names = {L"name", L"count"};
      std::vector<std::wstring> values = {name, std::to_wstring(items.size())};
      for (size_t j = 0; j < items.size(); ++j) {
        names.push_back(L"value" + std::to_wstring(j));
        values.push_back(items[j]);
      }
      mWriter->writeElement(type, true, names, values);
    } else {
      const std::wstring value = attributes->getAttributeAsStringW(i);
      mWriter->writeElement(type, true, L"name", name.c_str(), L"value", value.c_str());
    }
    mWriter->writeLineBreak();
  }

  const s32 groups = static_cast<s32>(attributes->getGroupCount());
  for (s32 i = 0; i < groups; ++i) {
    // The index counts the children of the current group, so endGroup has to step back out before
    // the next index is used.
    attributes->enterGroup(i);
    writeGroup(attributes);
    attributes->endGroup();
  }

  // Must test the same name as the opening above, or the tags would not pair up.
  if (!groupName.empty()) {
    mWriter->writeClosingTag(L"group");
    mWriter->writeLineBreak();
  }
}

}  // namespace orvane::io
