// Driver buffers over a copy of some bytes, for tests that build mesh
// buffers by hand.
#pragma once

#include <cstddef>
#include <cstring>

#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"

namespace lanthorn::test {

// A buffer of that kind holding a copy of the bytes (one zero byte when
// there are none), owned by the buffer.
inline orvane::video::IBufferPtr MakeClientBuffer(orvane::video::IVideoDriver* driver, orvane::u16 kind,
                                                  const void* bytes, size_t size) {
  orvane::video::SBufferDescription description;
  description.Kind = kind;
  description.Size = static_cast<orvane::u32>(size);
  auto* data = new orvane::u8[size ? size : 1]();
  if (size != 0) std::memcpy(data, bytes, size);
  description.ClientData = data;
  description.TakeOwnership = 1;
  orvane::video::IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

}  // namespace lanthorn::test
