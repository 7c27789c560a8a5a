// The remote debugger's packet reader and writer.
#include "tbx/debugger/packet.h"

#include <cstring>

#include "tbx/core/assert.h"
#include "tbx/core/bytearray.h"

namespace tbx::debugger {

uint32_t PacketReader::Read(void* destination, uint32_t size) {
  TBX_ASSERT_MSG(Available() >= size, "Available() >= size");
  if (Available() < size) return 0;
  if (size) std::memcpy(destination, mData, size);
  mData += size;
  return size;
}

uint32_t PacketReader::ReadUInt32() {
  TBX_ASSERT_MSG(Available() >= 4, "mData + 4 <= mEnd");
  if (Available() < 4) {
    mData = mEnd;
    return 0;
  }
  const uint32_t value = LoadLe32(mData);
  mData += 4;
  return value;
}

std::string PacketReader::ReadString() { return TakeNulTerminated(mData, mEnd); }

void PacketWriter::Write(const void* bytes, uint32_t count) {
  if (count == 0) return;
  if (mStorage.size() < static_cast<size_t>(mUsed) + count) mStorage.resize(static_cast<size_t>(mUsed) + count);
  std::memcpy(mStorage.data() + mUsed, bytes, count);
  mUsed += count;
}

void PacketWriter::WriteUInt32(uint32_t value) {
  uint8_t bytes[4];
  StoreLe32(bytes, value);
  Write(bytes, 4);
}

void PacketWriter::WriteString(const char* text) {
  if (text == nullptr) text = "";
  Write(text, static_cast<uint32_t>(std::strlen(text)) + 1);
}

}  // namespace tbx::debugger
