// Transient vertex data for one user: the streams it names are laid out
// interleaved in one vertex buffer that is kept between uses and grown when
// a request needs more room.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {

class IVideoDriver;

class CStreamBufferProvider {
 public:
  // Answers of prepare and reuse.
  static constexpr u32 OK = 4;
  // No vertices, no attributes, no copies, or no buffer could be made or sized.
  static constexpr u32 FAILED = 8;
  // More vertices than the buffer was laid out for, or other attributes.
  static constexpr u32 LAYOUT_MISMATCH = 9;
  static constexpr u32 NO_BUFFER = 16;

  explicit CStreamBufferProvider(IVideoDriver* driver) : mDriver(driver) {}
  CStreamBufferProvider(const CStreamBufferProvider&) = delete;
  CStreamBufferProvider& operator=(const CStreamBufferProvider&) = delete;

  // Lays the masked streams out interleaved (in their own formats) in the
  // provider's buffer, made on first use with the usage and host-copy count
  // (EBU_NONE: one host block, whatever copies says) and grown to hold
  // vertexCount vertices; the layout is remembered for reuse.
  u32 prepare(u32 vertexCount, u32 attributeMask, CVertexStreams& streams, u8 usage, u8 copies);
  // Gives the buffer to the streams again under the remembered layout;
  // streams are left untouched unless it answers OK.
  u32 reuse(u32 vertexCount, u32 attributeMask, CVertexStreams& streams);
  // Takes the buffer back from the streams and empties it.
  void release(CVertexStreams& streams, u32 attributeMask);

  const IBufferPtr& getBuffer() const { return mBuffer; }
  u32 getCapacity() const { return mCapacity; }
  u32 getAttributeMask() const { return mAttributeMask; }

 private:
  IVideoDriver* mDriver;
  IBufferPtr mBuffer;
  u32 mCapacity = 0;
  u32 mAttributeMask = 0;
};

}  // namespace orvane::video
