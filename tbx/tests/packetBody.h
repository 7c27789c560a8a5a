// Expected packet bodies for tests, written field by field in the wire's
// encodings: little-endian integers, texts with one zero byte, bools as a
// byte. A test adds its own records by deriving: PacketBody<MyBody>.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace tbx_test {

template <class Derived = void>
class PacketBody {
  using Self = std::conditional_t<std::is_void_v<Derived>, PacketBody, Derived>;

 public:
  Self& U8(uint8_t v) { return Put(v, 1); }
  Self& U16(uint16_t v) { return Put(v, 2); }
  Self& U32(uint32_t v) { return Put(v, 4); }
  Self& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return Put(bits, 4);
  }
  Self& U64(uint64_t v) { return Put(v, 8); }
  Self& Bool(bool v) { return Put(v ? 1 : 0, 1); }
  Self& Str(const std::string& s) {
    mBytes.insert(mBytes.end(), s.begin(), s.end());
    mBytes.push_back(0);
    return static_cast<Self&>(*this);
  }
  const std::vector<uint8_t>& Bytes() const { return mBytes; }

 private:
  Self& Put(uint64_t v, int n) {
    for (int i = 0; i < n; ++i) mBytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return static_cast<Self&>(*this);
  }
  std::vector<uint8_t> mBytes;
};

}  // namespace tbx_test
