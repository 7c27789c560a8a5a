// The byte arrays of the framework's wire data. Reads past the end assert and
// then return zeros without leaving the block, so a short packet from a peer
// is never read beyond its bytes.
#include "tbx/core/bytearray.h"

#include <cstring>

#include "tbx/core/assert.h"

namespace tbx {

void DynamicByteArray::Write(const void* bytes, uint32_t count) {
  if (count == 0) return;
  if (mStorage.size() < static_cast<size_t>(mPos) + count) mStorage.resize(static_cast<size_t>(mPos) + count);
  std::memcpy(mStorage.data() + mPos, bytes, count);
  mPos += count;
  if (mPos > mSize) mSize = mPos;
}

void DynamicByteArray::WriteUInt16(uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  Write(bytes, 2);
}

void DynamicByteArray::WriteUInt32(uint32_t value) {
  uint8_t bytes[4];
  StoreLe32(bytes, value);
  Write(bytes, 4);
}

void DynamicByteArray::WriteFloat(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, 4);
  WriteUInt32(bits);
}

void DynamicByteArray::WriteString(const char* text) {
  if (text == nullptr) text = "";
  Write(text, static_cast<uint32_t>(std::strlen(text)) + 1);
}

void DynamicByteArray::SetPos(uint32_t pos) {
  TBX_ASSERT(pos <= mSize);
  if (pos > mSize) return;
  mPos = pos;
}

// ---------------------------------------------------------------------------

uint8_t ByteArrayReader::ReadUInt8() {
  TBX_ASSERT_MSG(Available() >= 1, "mPos + 1 <= mEnd");
  if (Available() < 1) return 0;
  return *mPos++;
}

uint16_t ByteArrayReader::ReadUInt16() {
  TBX_ASSERT_MSG(Available() >= 2, "mPos + 2 <= mEnd");
  if (Available() < 2) {
    mPos = mEnd;
    return 0;
  }
  const uint16_t value = static_cast<uint16_t>(mPos[0] | (mPos[1] << 8));
  mPos += 2;
  return value;
}

uint32_t ByteArrayReader::ReadUInt32() {
  TBX_ASSERT_MSG(Available() >= 4, "mPos + 4 <= mEnd");
  if (Available() < 4) {
    mPos = mEnd;
    return 0;
  }
  const uint32_t value = LoadLe32(mPos);
  mPos += 4;
  return value;
}

float ByteArrayReader::ReadFloat() {
  const uint32_t bits = ReadUInt32();
  float value = 0;
  std::memcpy(&value, &bits, 4);
  return value;
}

uint32_t ByteArrayReader::Read(void* destination, uint32_t size) {
  TBX_ASSERT_MSG(Available() >= size, "Available() >= size");
  if (Available() < size) return 0;
  if (size) std::memcpy(destination, mPos, size);
  mPos += size;
  return size;
}

std::string TakeNulTerminated(const uint8_t*& pos, const uint8_t* end) {
  const uint8_t* stop = pos;
  while (stop < end && *stop != 0) ++stop;
  std::string text(reinterpret_cast<const char*>(pos), static_cast<size_t>(stop - pos));
  pos = stop < end ? stop + 1 : stop;
  return text;
}

std::string ByteArrayReader::ReadString() { return TakeNulTerminated(mPos, mEnd); }

void ByteArrayReader::SetPos(uint32_t pos) {
  TBX_ASSERT(pos <= Size());
  if (pos > Size()) return;
  mPos = mStart + pos;
}

}  // namespace tbx
