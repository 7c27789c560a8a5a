// A bounded view of characters that does not own them: what the path iterator
// hands out, so walking a path allocates nothing.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "tbx/core/assert.h"

namespace tbx {

class LimitString {
 public:
  LimitString() : mData(""), mLength(0) {}
  LimitString(const char* data, uint32_t length) : mData(data), mLength(length) {}
  explicit LimitString(const char* text) : mData(text), mLength(static_cast<uint32_t>(std::strlen(text))) {}

  char operator[](uint32_t off) const {
    TBX_ASSERT(off < mLength);
    return off < mLength ? mData[off] : '\0';
  }

  const char* GetData() const { return mData; }
  uint32_t GetLength() const { return mLength; }
  bool IsEmpty() const { return mLength == 0; }
  std::string ToString() const { return std::string(mData, mLength); }

  LimitString& Assign(const char* text) {
    mData = text;
    mLength = static_cast<uint32_t>(std::strlen(text));
    return *this;
  }
  LimitString& Assign(const char* data, uint32_t length) {
    mData = data;
    mLength = length;
    return *this;
  }

  // Byte order, the shorter first on a common start: -1, 0 or 1.
  int Compare(const LimitString& other) const;
  // The same with both bytes made upper case (ASCII).
  int ICompare(const LimitString& other) const;

  bool operator==(const LimitString& other) const { return Compare(other) == 0; }
  bool operator==(const char* text) const { return Compare(LimitString(text)) == 0; }

 private:
  const char* mData;
  uint32_t mLength;
};

}  // namespace tbx
