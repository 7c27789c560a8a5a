// Writes an attribute set as XML: an outer element (normally "attributes")
// with one empty element per attribute, named by its type, and nested
// "group" elements for the set's groups.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/io/IXMLWriter.h"

namespace orvane::io {

class CAttributes;

class CXMLAttributesWriter : public IReferenceCounted {
 public:
  // With writeXMLHeader the writer first writes the XML header.
  CXMLAttributesWriter(IXMLWriterPtr writer, bool writeXMLHeader, const wchar_t* elementName = L"attributes");

  // Writes the set's current group and its children; leaves the set's current
  // group as it was. True when the set could be written.
  bool write(CAttributes* attributes);

 private:
  void writeGroup(CAttributes* attributes);

  IXMLWriterPtr mWriter;
  std::wstring mElementName;
  bool mWriteHeader;
};

}  // namespace orvane::io
