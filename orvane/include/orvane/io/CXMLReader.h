// The engine's XML pull parser, for both character widths, and the small
// callback through which it reads its file once at construction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvane/io/IReadFile.h"
#include "orvane/io/IXMLReader.h"

namespace orvane::io {

// Holds the read file while the reader takes in the document.
class CXMLReadFileCallback {
 public:
  explicit CXMLReadFileCallback(const IReadFilePtr& file) : mFile(file) {}

  // True when all `size` bytes were read.
  bool read(void* buffer, int32_t size);
  // Negative when the size is unknown.
  int32_t getSize() const;

 private:
  IReadFilePtr mFile;
};

template <typename CharT>
class CXMLReader : public IXMLReaderT<CharT> {
 public:
  using string_type = std::basic_string<CharT>;

  // Reads the whole document through the callback, then deletes it.
  explicit CXMLReader(std::unique_ptr<CXMLReadFileCallback> callback);

  bool read() override;
  bool readToNextElement() override;
  EXML_NODE getNodeType() const override { return mCurrentNodeType; }
  int32_t getAttributeCount() const override { return static_cast<int32_t>(mAttributeCount); }
  const CharT* getAttributeName(int32_t index) const override;
  const CharT* getAttributeValue(const CharT* name) const override;
  const CharT* getAttributeValue(int32_t index) const override;
  const CharT* getAttributeValueSafe(const CharT* name) const override;
  int32_t getAttributeValueAsInt(int32_t index) const override;
  int32_t getAttributeValueAsInt(const CharT* name) const override;
  float getAttributeValueAsFloat(int32_t index) const override;
  float getAttributeValueAsFloat(const CharT* name) const override;
  const CharT* getNodeName() const override { return mNodeName.c_str(); }
  const CharT* getNodeData() const override { return mNodeName.c_str(); }
  bool isEmptyElement() const override { return mIsEmptyElement; }
  ETEXT_FORMAT getSourceFormat() const override { return mSourceFormat; }
  ETEXT_FORMAT getParserFormat() const override { return mParserFormat; }

 private:
  struct SAttribute {
    string_type name;
    string_type value;
  };

  void readFile(CXMLReadFileCallback& callback);
  bool parseCurrentNode();
  void parseClosingTag();
  void parseProcessingInstruction();
  void parseComment();
  void parseCDATA();
  void parseOpeningTag();
  bool setText(const CharT* start, const CharT* end);
  void replaceEntities(const CharT* begin, const CharT* end, string_type& out) const;
  void clearAttributes() { mAttributeCount = 0; }
  SAttribute& appendAttribute();
  const SAttribute* findAttribute(const CharT* name) const;

  // The document after its mark, converted to CharT, cut at its first zero
  // and followed by a zero character. Allocated without being cleared: the
  // conversion writes every character up to and including that zero.
  std::unique_ptr<CharT[]> mTextData;
  const CharT* mCursor = nullptr;
  const CharT* mTextBegin = nullptr;
  // The first zero character; nothing at or past it is ever parsed.
  const CharT* mTextEnd = nullptr;

  EXML_NODE mCurrentNodeType = EXN_NONE;
  ETEXT_FORMAT mSourceFormat = ETF_ASCII;
  ETEXT_FORMAT mParserFormat;
  string_type mNodeName;
  string_type mEmptyString;
  bool mIsEmptyElement = false;
  std::vector<string_type> mSpecialCharacters;
  // Attribute records are kept between elements so their strings keep their
  // storage; only the first mAttributeCount are current.
  std::vector<SAttribute> mAttributes;
  size_t mAttributeCount = 0;
};

extern template class CXMLReader<wchar_t>;
extern template class CXMLReader<char>;

}  // namespace orvane::io
