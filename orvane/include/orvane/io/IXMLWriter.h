// Writer of the engine's XML files: UTF-16 little-endian text with tab
// indentation, written call by call without a document model.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"

namespace orvane::io {

// Every name, value and text is a zero-terminated wide string. A null or
// empty element name, text or comment makes the call write nothing; an
// attribute value may be empty. Line breaks are the caller's.
class IXMLWriter : public IReferenceCounted {
 public:
  // Byte-order mark, "<?xml version=\"1.0\"?>" and a line break.
  virtual void writeXMLHeader() = 0;
  // Element start with the attributes of the two lists, pair by pair, as long
  // as both lists have one.
  virtual void writeElement(const wchar_t* name, bool empty, const std::vector<std::wstring>& names,
                            const std::vector<std::wstring>& values) = 0;
  // Element start with those of the five pairs whose name and value are both
  // given, in order.
  virtual void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                            const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                            const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                            const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                            const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                            const wchar_t* attr5Value = nullptr) = 0;
  virtual void writeComment(const wchar_t* comment) = 0;
  // Closes the innermost open element.
  virtual void writeClosingTag(const wchar_t* name) = 0;
  // Escaped text; a closing tag that follows stays on the text's line.
  virtual void writeText(const wchar_t* text) = 0;
  // Carriage return and line feed.
  virtual void writeLineBreak() = 0;
};

using IXMLWriterPtr = boost::intrusive_ptr<IXMLWriter>;

}  // namespace orvane::io
