// Global-illumination chunks made in memory: a header record at the start,
// arrays appended after it, each put answering its offset.
#pragma once

#include <cstring>
#include <vector>

#include "orvane/core/orvaneTypes.h"

namespace orvane::test {

class CGIChunkWriter {
 public:
  explicit CGIChunkWriter(size_t headerSize) : mBytes(headerSize, 0) {}

  template <class T>
  s32 put(const std::vector<T>& values) {
    return putBytes(values.data(), values.size() * sizeof(T));
  }
  s32 putBytes(const void* data, size_t length) {
    const s32 offset = static_cast<s32>(mBytes.size());
    mBytes.resize(mBytes.size() + length);
    if (length != 0) std::memcpy(mBytes.data() + offset, data, length);
    return offset;
  }
  size_t size() const { return mBytes.size(); }

  // The chunk, its header first with the chunk's size as its first word.
  template <class THeader>
  std::vector<u8> finish(THeader header) {
    header.Size = static_cast<u32>(mBytes.size());
    std::memcpy(mBytes.data(), &header, sizeof header);
    return mBytes;
  }

 private:
  std::vector<u8> mBytes;
};

}  // namespace orvane::test
