// Buffers for the batch-mesh and grid tests: a driver's buffer over a copy
// of the given bytes, or without client data.
#pragma once

#include <cstring>

#include "orvane/video/IVideoDriver.h"

namespace orvane::video::test {

inline IBufferPtr makeBatchTestBuffer(IVideoDriver* driver, u16 kind, const void* data, u32 size,
                                      bool withClientData = true) {
  SBufferDescription description;
  description.Kind = kind;
  description.Size = size;
  if (withClientData) {
    description.ClientData = new u8[size];
    std::memcpy(description.ClientData, data, size);
    description.TakeOwnership = 1;
  }
  IBufferPtr out;
  driver->createBuffer(out, description);
  return out;
}

}  // namespace orvane::video::test
