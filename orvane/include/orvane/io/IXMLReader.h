// Pull reader of the engine's XML files: one interface per character width
// and the two factories that build a reader over an engine read file.
#pragma once

#include <cstdint>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/io/IReadFile.h"

namespace orvane::io {

// Encoding found in a file (and the width a reader hands out). The values
// are stored and compared as plain numbers; keep them.
enum ETEXT_FORMAT : int32_t {
  ETF_ASCII = 0,  // 8-bit text without byte-order mark
  ETF_UTF8 = 1,   // 8-bit text after the mark EF BB BF
  ETF_UTF16_BE = 2,
  ETF_UTF16_LE = 3,
  ETF_UTF32_BE = 4,
  ETF_UTF32_LE = 5,
};

enum EXML_NODE : int32_t {
  EXN_NONE = 0,         // before the first read
  EXN_ELEMENT = 1,      // element start; getNodeName is the element name
  EXN_ELEMENT_END = 2,  // closing tag, or the end of an empty element
  EXN_TEXT = 3,         // text between tags, entities replaced
  EXN_COMMENT = 4,      // comment text without "<!--" and "-->"
  EXN_CDATA = 5,        // CDATA content
  EXN_UNKNOWN = 6,      // "<?...>" and the like; no data
};

// Every string handed out is zero-terminated and stays valid until the next
// read. The wide reader holds one UTF-16 code unit in each wchar_t.
template <typename CharT>
class IXMLReaderT : public IReferenceCounted {
 public:
  using char_type = CharT;

  // Moves to the next node; false at the end of the document.
  virtual bool read() = 0;
  // Reads on until the current node is an element start; false at the end.
  virtual bool readToNextElement() = 0;
  virtual EXML_NODE getNodeType() const = 0;

  // Attributes of the current element start (none for other nodes).
  virtual int32_t getAttributeCount() const = 0;
  // Null when the index is not below the count.
  virtual const CharT* getAttributeName(int32_t index) const = 0;
  // Value of the first attribute of exactly this name; null when none.
  virtual const CharT* getAttributeValue(const CharT* name) const = 0;
  virtual const CharT* getAttributeValue(int32_t index) const = 0;
  // Like getAttributeValue by name, but an empty string when missing.
  virtual const CharT* getAttributeValueSafe(const CharT* name) const = 0;
  // The float value truncated toward zero; 0 when missing.
  virtual int32_t getAttributeValueAsInt(int32_t index) const = 0;
  virtual int32_t getAttributeValueAsInt(const CharT* name) const = 0;
  // The value read as a C-locale number; 0 when missing.
  virtual float getAttributeValueAsFloat(int32_t index) const = 0;
  virtual float getAttributeValueAsFloat(const CharT* name) const = 0;

  // Element name, or the data of a text, comment or CDATA node.
  virtual const CharT* getNodeName() const = 0;
  // The same string as getNodeName.
  virtual const CharT* getNodeData() const = 0;
  // The current element start was written as "<name ... />".
  virtual bool isEmptyElement() const = 0;

  virtual ETEXT_FORMAT getSourceFormat() const = 0;
  // ETF_UTF16_LE for the wide reader, ETF_UTF8 for the narrow one.
  virtual ETEXT_FORMAT getParserFormat() const = 0;
};

using IXMLReader = IXMLReaderT<wchar_t>;
using IXMLReaderUTF8 = IXMLReaderT<char>;

// Read the whole file at once; the reader keeps no reference to it. An empty
// file pointer gives an empty result.
boost::intrusive_ptr<IXMLReader> createWideXMLReader(const IReadFilePtr& file);
boost::intrusive_ptr<IXMLReaderUTF8> createNarrowXMLReader(const IReadFilePtr& file);

}  // namespace orvane::io
