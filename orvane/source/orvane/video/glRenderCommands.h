// Small commands that run texture binds and buffer updates on the thread
// that owns the OpenGL context: each is a task of the render-task queue,
// either waited for by its caller or left to run on its own.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

// Flag bits of the commands.
enum E_RENDER_COMMAND_FLAG : u32 {
  // Texture binds and buffer commands: the caller waits until it ran.
  ERCF_WAIT = 0x02,
  // Buffer updates: the caller does not wait ...
  ERCF_NO_WAIT = 0x20,
  // ... and the data are copied first, so that the caller may reuse them.
  ERCF_COPY_DATA = 0x80,
  // The command frees the data it was given after running.
  ERCF_OWNS_DATA = 0x40,
};

// Commits the texture (ITexture::commit with the flags, bit 0x02 removed).
// Flag 0x01 also marks an upload request on the texture, 0x04 a stamped one.
void postTextureBind(ITexture* texture, u32 flags, u32 waitArgument);
// Writes [offset, offset + size) of the buffer from data (IBuffer::updateRange
// with the flags' bit 0x10). Waited for unless ERCF_NO_WAIT is set; with
// ERCF_COPY_DATA the bytes are copied before this returns. Data of a command
// with ERCF_OWNS_DATA (or a copy) is freed with FreeMemory after it ran.
void postBufferUpdate(IBuffer* buffer, u32 offset, u32 size, const void* data, u32 flags, u32 waitArgument);
// Binds the buffer (IBuffer::bind with the argument, bit 0x02 removed).
void postBufferCommand(IBuffer* buffer, u32 argument, u32 waitArgument);

}  // namespace orvane::video
