// Reads an attribute set from its XML form through the engine's XML reader.
#include "orvane/io/CXMLAttributesReader.h"

#include <string>
#include <vector>

#include "attributeText.h"
#include "orvane/io/CAttributes.h"

namespace orvane::io {

using attribute_text::narrow;

namespace {

void replaceAll(std::wstring& text, const wchar_t* from, const wchar_t* to) {
  const std::wstring needle(from);
  const std::wstring replacement(to);
  for (size_t at = text.find(needle); at != std::wstring::npos;
       at = text.find(needle, at + replacement.size()))
    text.replace(at, needle.size(), replacement);
}

// Text values come back escaped once more than the XML reader undoes: files
// of older writers escaped them before writing. The replacements run in this
// order over the whole text, so "&amp;lt;" ends as "<".
std::wstring unescapeStringValue(const wchar_t* value) {
  std::wstring text(value);
  replaceAll(text, L"&amp;", L"&");
  replaceAll(text, L"&#38;", L"&");
  replaceAll(text, L"&lt;", L"<");
  replaceAll(text, L"&gt;", L">");
  replaceAll(text, L"&quot;", L"\"");
  replaceAll(text, L"&#47;", L"/");
  replaceAll(text, L"&#10;", L"\n");
  replaceAll(text, L"&#13;", L"\r");
  return text;
}

}  // namespace

CXMLAttributesReader::CXMLAttributesReader(boost::intrusive_ptr<IXMLReader> reader,
                                           bool readCurrentElementOnly, const wchar_t* elementName)
    : mReader(std::move(reader)),
      mElementName(elementName && *elementName ? elementName : L"attributes"),
      mReadCurrentElementOnly(readCurrentElementOnly) {}

bool CXMLAttributesReader::read(CAttributes* attributes) {
  if (!mReader || !attributes) return false;
  attributes->clear();

  if (mReadCurrentElementOnly &&
      (mReader->getNodeType() != EXN_ELEMENT || mElementName != mReader->getNodeName()))
    return false;

  // Groups opened by this document; a stray closing tag never leaves the set's root.
  s32 openGroups = 0;
  while (mReader->read()) {
    const EXML_NODE type = mReader->getNodeType();
    if (type == EXN_ELEMENT) {
      if (std::wstring(L"group") == mReader->getNodeName()) {
        attributes->beginGroup(narrow(mReader->getAttributeValueSafe(L"name")).c_str());
        ++openGroups;
      } else {
        readAttribute(attributes);
      }
    } else if (type == EXN_ELEMENT_END) {
      const wchar_t* name = mReader->getNodeName();
      if (std::wstring(L"group") == name) {
        if (openGroups > 0) {
          attributes->endGroup();
          --openGroups;
        }
      } else if (mElementName == name) {
        break;
      }
    }
  }
  // A group the document left open must not leave the set inside it.
  for (; openGroups > 0; --openGroups) attributes->endGroup();
  return true;
}

void CXMLAttributesReader::readAttribute(CAttributes* attributes) {
  const std::wstring element = mReader->getNodeName();
  const std::string name = narrow(mReader->getAttributeValueSafe(L"name"));
  const wchar_t* value = mReader->getAttributeValueSafe(L"value");
  const char* n = name.c_str();

  if (element == L"enum") {
    attributes->addEnum(n, narrow(value).c_str(), nullptr, false);
  } else if (element == L"string") {
    attributes->addString(n, unescapeStringValue(value).c_str(), false);
  } else if (element == L"stringwarray") {
    // An element holds at most one value per attribute: a larger count in the
    // file would only size a list of empty texts.
    s32 count = mReader->getAttributeValueAsInt(L"count");
    if (count < 0) count = 0;
    if (count > mReader->getAttributeCount()) count = mReader->getAttributeCount();
    std::vector<std::wstring> items;
    items.reserve(static_cast<size_t>(count));
    for (s32 i = 0; i < count; ++i)
      items.emplace_back(mReader->getAttributeValueSafe((L"value" + std::to_wstring(i)).c_str()));
    attributes->addArray(n, items, false);
  } else if (element == L"binary") {
    attributes->addBinary(n, value, false);
  } else if (element == L"color") {
    attributes->addColor(n, value, false);
  } else if (element == L"colorf") {
    attributes->addColorf(n, value, false);
  } else if (element == L"float") {
    attributes->addFloat(n, value, false);
  } else if (element == L"int") {
    attributes->addInt(n, value, false);
  } else if (element == L"bool") {
    attributes->addBool(n, value, false);
  } else if (element == L"texture") {
    attributes->addTexture(n, value, false);
  } else if (element == L"vector2d") {
    attributes->addVector2d(n, value, false);
  } else if (element == L"vector3d") {
    attributes->addVector3d(n, value, false);
  } else if (element == L"vector4d") {
    attributes->addVector4d(n, value, false);
  } else if (element == L"vector2di") {
    attributes->addVector2di(n, value, false);
  } else if (element == L"vector3di") {
    attributes->addVector3di(n, value, false);
  } else if (element == L"vector4di") {
    attributes->addVector4di(n, value, false);
  } else if (element == L"rect") {
    attributes->addRect(n, value, false);
  } else if (element == L"matrix2") {
    attributes->addMatrix2(n, value, false);
  } else if (element == L"matrix3") {
    attributes->addMatrix3(n, value, false);
  } else if (element == L"matrix") {
    attributes->addMatrix(n, value, false);
  } else if (element == L"quaternion") {
    attributes->addQuaternion(n, value, false);
  } else if (element == L"box3d") {
    attributes->addBox3d(n, value, false);
  } else if (element == L"plane") {
    attributes->addPlane(n, value, false);
  } else if (element == L"triangle") {
    attributes->addTriangle(n, value, false);
  } else if (element == L"line2d") {
    attributes->addLine2d(n, value, false);
  } else if (element == L"line3d") {
    attributes->addLine3d(n, value, false);
  }
  // Other elements add nothing: "light" and "userPointer" values cannot be
  // given as text, the set has no add for "floatlist" and "intlist", and
  // unknown names are skipped.
}

}  // namespace orvane::io
