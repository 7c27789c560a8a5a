// A buffer of the null driver over a copy of bytes, made without a driver:
// mesh buffers built in memory for code that only reads their client data.
#pragma once

#include <cstring>

#include "orvane/video/CNullDriver.h"

namespace orvane::test {

inline video::IBufferPtr ClientBuffer(u16 kind, const void* data, size_t size) {
  video::SBufferDescription description;
  description.Kind = kind;
  description.Size = static_cast<u32>(size);
  auto* bytes = new u8[size > 0 ? size : 1];
  if (size > 0) std::memcpy(bytes, data, size);
  description.ClientData = bytes;
  description.TakeOwnership = 1;
  return video::IBufferPtr(new video::CNullBuffer(nullptr, description));
}

}  // namespace orvane::test
