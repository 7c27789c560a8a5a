// The engine's one XML writer over an engine write file.
#pragma once

#include <cstdint>
#include <memory>

#include "orvane/io/IWriteFile.h"
#include "orvane/io/IXMLWriter.h"

namespace orvane::io {

class CXMLWriter : public IXMLWriter {
 public:
  // Takes its own reference to the file. With initialReference the writer
  // starts owned by its creator (count 1), else at 0 for an intrusive pointer.
  CXMLWriter(const IWriteFilePtr& file, bool initialReference);

  void writeXMLHeader() override;
  void writeElement(const wchar_t* name, bool empty, const std::vector<std::wstring>& names,
                    const std::vector<std::wstring>& values) override;
  void writeElement(const wchar_t* name, bool empty = false, const wchar_t* attr1Name = nullptr,
                    const wchar_t* attr1Value = nullptr, const wchar_t* attr2Name = nullptr,
                    const wchar_t* attr2Value = nullptr, const wchar_t* attr3Name = nullptr,
                    const wchar_t* attr3Value = nullptr, const wchar_t* attr4Name = nullptr,
                    const wchar_t* attr4Value = nullptr, const wchar_t* attr5Name = nullptr,
                    const wchar_t* attr5Value = nullptr) override;
  void writeComment(const wchar_t* comment) override;
  void writeClosingTag(const wchar_t* name) override;
  void writeText(const wchar_t* text) override;
  void writeLineBreak() override;

 private:
  // A call composes its bytes in mBytes and hands them to the file at once.
  char* room(size_t bytes) { return mUsed + bytes <= mCapacity ? mBytes.get() + mUsed : grow(bytes); }
  char* grow(size_t bytes);
  void put(const wchar_t* text, size_t length, bool escaped);
  void put(const wchar_t* text);
  void putAttribute(const wchar_t* name, const wchar_t* value);
  void putElementEnd(bool empty);
  void putIndent();
  void putLineBreak();
  void flushBytes();

  IWriteFilePtr mFile;
  std::unique_ptr<char[]> mBytes;
  size_t mUsed = 0;
  size_t mCapacity = 0;
  int32_t mDepth = 0;
  bool mTextWritten = false;
};

}  // namespace orvane::io
