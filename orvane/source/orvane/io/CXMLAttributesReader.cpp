// Reads an attribute set from its XML form through the engine's XML reader.
#include "orvane/io/CXMLAttributesReader.h"

#include <cwchar>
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
  // Every escape starts with "&": a text without one comes back as it is.
  if (text.find(L'&') == std::wstring::npos) return text;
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

// Node names as the reader gives them; a reader without a name reads as "".
bool xmlAttributesNodeIs(const wchar_t* name, const wchar_t* text) {
  return std::wcscmp(name != nullptr ? name : L"", text) == 0;
}

using XmlAttributesAdd = void (CAttributes::*)(const char*, const wchar_t*, bool);

// The attribute elements whose value is the text of their "value" attribute.
struct SXmlAttributesTextElement {
  const wchar_t* element;
  XmlAttributesAdd add;
};

const SXmlAttributesTextElement kXmlAttributesTextElements[] = {
    {L"float", &CAttributes::addFloat},           {L"int", &CAttributes::addInt},
    {L"bool", &CAttributes::addBool},             {L"vector3d", &CAttributes::addVector3d},
    {L"color", &CAttributes::addColor},           {L"vector2d", &CAttributes::addVector2d},
    {L"vector4d", &CAttributes::addVector4d},     {L"binary", &CAttributes::addBinary},
    {L"colorf", &CAttributes::addColorf},         {L"texture", &CAttributes::addTexture},
    {L"vector2di", &CAttributes::addVector2di},   {L"vector3di", &CAttributes::addVector3di},
    {L"vector4di", &CAttributes::addVector4di},   {L"rect", &CAttributes::addRect},
    {L"matrix2", &CAttributes::addMatrix2},       {L"matrix3", &CAttributes::addMatrix3},
    {L"matrix", &CAttributes::addMatrix},         {L"quaternion", &CAttributes::addQuaternion},
    {L"box3d", &CAttributes::addBox3d},           {L"plane", &CAttributes::addPlane},
    {L"triangle", &CAttributes::addTriangle},     {L"line2d", &CAttributes::addLine2d},
    {L"line3d", &CAttributes::addLine3d},
};

XmlAttributesAdd xmlAttributesTextAdd(const wchar_t* element) {
  for (const SXmlAttributesTextElement& kind : kXmlAttributesTextElements)
    if (kind.element[0] == element[0] && std::wcscmp(kind.element, element) == 0) return kind.add;
  return nullptr;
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
      (mReader->getNodeType() != EXN_ELEMENT || !xmlAttributesNodeIs(mReader->getNodeName(), mElementName.c_str())))
    return false;

  // Groups opened by this document; a stray closing tag never leaves the set's root.
  s32 openGroups = 0;
  while (mReader->read()) {
    const EXML_NODE type = mReader->getNodeType();
    if (type == EXN_ELEMENT) {
      if (xmlAttributesNodeIs(mReader->getNodeName(), L"group")) {
        attributes->beginGroup(narrow(mReader->getAttributeValueSafe(L"name")).c_str());
        ++openGroups;
      } else {
        readAttribute(attributes);
      }
    } else if (type == EXN_ELEMENT_END) {
      const wchar_t* name = mReader->getNodeName();
      if (xmlAttributesNodeIs(name, L"group")) {
        if (openGroups > 0) {
          attributes->endGroup();
          --openGroups;
        }
      } else if (xmlAttributesNodeIs(name, mElementName.c_str())) {
        break;
      }
    }
  }
  // A group the document left open must not leave the set inside it.
  for (; openGroups > 0; --openGroups) attributes->endGroup();
  return true;
}

void CXMLAttributesReader::readAttribute(CAttributes* attributes) {
  const wchar_t* element = mReader->getNodeName();
  if (element == nullptr) element = L"";
  const std::string name = narrow(mReader->getAttributeValueSafe(L"name"));
  const wchar_t* value = mReader->getAttributeValueSafe(L"value");
  const char* n = name.c_str();

  if (const XmlAttributesAdd add = xmlAttributesTextAdd(element)) {
    (attributes->*add)(n, value, false);
  } else if (xmlAttributesNodeIs(element, L"string")) {
    attributes->addString(n, unescapeStringValue(value).c_str(), false);
  } else if (xmlAttributesNodeIs(element, L"enum")) {
    attributes->addEnum(n, narrow(value).c_str(), nullptr, false);
  } else if (xmlAttributesNodeIs(element, L"stringwarray")) {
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
  }
  // Other elements add nothing: "light" and "userPointer" values cannot be
  // given as text, the set has no add for "floatlist" and "intlist", and
  // unknown names are skipped.
}

}  // namespace orvane::io
