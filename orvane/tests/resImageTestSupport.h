// Shared by the resource-image tests: an inner document in memory that
// records the size of every read, and a 32-bit field writer.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "resFile.h"

namespace orvane::test {

class StringSource : public res::source {
 public:
  explicit StringSource(std::string bytes) : mBytes(std::move(bytes)) {}
  int64_t read(void* buffer, uint32_t size) override {
    reads.push_back(size);
    const size_t count = mPosition < mBytes.size() ? std::min<size_t>(size, mBytes.size() - mPosition) : 0;
    std::memcpy(buffer, mBytes.data() + mPosition, count);
    mPosition += count;
    return static_cast<int64_t>(count);
  }
  bool seek(uint32_t position) override {
    if (position > mBytes.size()) return false;
    mPosition = position;
    return true;
  }
  uint64_t size() const override { return mBytes.size(); }

  std::vector<uint32_t> reads;

 private:
  std::string mBytes;
  size_t mPosition = 0;
};

inline void Put32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

}  // namespace orvane::test
