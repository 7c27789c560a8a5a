// Draws vertex data held in client memory for the temporary buffers of mode
// 1: it keeps one host buffer of the requested vertices and hands it out as
// vertex streams. Status codes: 0 success, 5 data already held, 8 failure.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {

class IVideoDriver;

class CClientDataDrawer {
 public:
  static constexpr u32 OK = 0;
  static constexpr u32 DATA_HELD = 5;
  static constexpr u32 FAILED = 8;

  explicit CClientDataDrawer(IVideoDriver* driver) : mDriver(driver) {}
  virtual ~CClientDataDrawer() = default;
  CClientDataDrawer(const CClientDataDrawer&) = delete;
  CClientDataDrawer& operator=(const CClientDataDrawer&) = delete;

  bool holdsData() const { return mBuffer != nullptr; }
  // A buffer for `vertexCount` vertices of the attributes in their default
  // layout, and streams over it.
  virtual u32 allocate(u32 vertexCount, u32 attributes, CVertexStreamsPtr& streams);
  // Streams over the data already held.
  virtual void setupStreams(u32 attributes, CVertexStreamsPtr& streams);
  // The caller is done with the streams: the data goes.
  virtual void release(const CVertexStreamsPtr& streams);

 private:
  IVideoDriver* mDriver;
  IBufferPtr mBuffer;
  u32 mVertexCount = 0;
};

}  // namespace orvane::video
