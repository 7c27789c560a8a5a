// Reads an attribute set from its XML form (see CXMLAttributesWriter): one
// add per attribute element, with groups entered and left as the elements
// "group" open and close.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/io/IXMLReader.h"

namespace orvane::io {

class CAttributes;

class CXMLAttributesReader : public IReferenceCounted {
 public:
  // With readCurrentElementOnly the reader must already stand on the outer
  // element; otherwise the reader moves through the document to it.
  CXMLAttributesReader(boost::intrusive_ptr<IXMLReader> reader, bool readCurrentElementOnly,
                       const wchar_t* elementName = L"attributes");

  // Clears the set, then reads the outer element into it. False when the
  // reader does not stand on the outer element although it must.
  bool read(CAttributes* attributes);

 private:
  void readAttribute(CAttributes* attributes);

  boost::intrusive_ptr<IXMLReader> mReader;
  std::wstring mElementName;
  bool mReadCurrentElementOnly;
};

}  // namespace orvane::io
