// A triangle mesh buffer that owns its vertex and index buffers, of fixed
// byte capacities, and fills them anew (usage counters reset per use): the
// batch compilers write merged vertices into it. Its attribute streams point
// into its own vertex buffer.
#pragma once

#include <vector>

#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {
class IVideoDriver;
}

namespace orvane::scene {

class CDynamicMeshBuffer;
using CDynamicMeshBufferPtr = boost::intrusive_ptr<CDynamicMeshBuffer>;

class CDynamicMeshBuffer : public CMeshBuffer {
 public:
  // Buffer usages by usage index 0 to 2.
  static constexpr u8 USAGES[3] = {video::EBU_DYNAMIC, video::EBU_STREAM, video::EBU_NONE};

  // Streams for the attributes of vertexFormat (a mask), no stream set yet;
  // both buffers made through the driver with the given byte capacities. A
  // usage index past 2 is reported and taken as 0.
  CDynamicMeshBuffer(u32 vertexCapacity, u32 indexCapacity, video::IVideoDriver* driver, video::E_INDEX_TYPE indexType,
                     u32 vertexFormat, u32 usageIndex);

  // Points the attribute's stream at the vertex buffer with the description's
  // offset, stride, component type and count (its buffer is ignored); the
  // vertex buffer must not be mapped.
  void addStream(u8 attribute, const video::SVertexStream& description);
  // Writes the count into every added stream's per-instance field (its
  // divisor).
  void setInstanceCount(u32 count);
  void resetUsage() {
    mVertexBytesUsed = 0;
    mIndexBytesUsed = 0;
  }
  // Detaches every added stream from the vertex buffer and resets the usage.
  void clearStreams();

  const video::IBufferPtr& getVertexBuffer() const { return mVertexBuffer; }
  const video::IBufferPtr& getIndexBuffer() const { return mIndexBuffer; }
  u32 getVertexCapacity() const { return mVertexCapacity; }
  u32 getIndexCapacity() const { return mIndexCapacity; }
  u32 getVertexBytesUsed() const { return mVertexBytesUsed; }
  u32 getIndexBytesUsed() const { return mIndexBytesUsed; }
  void setBytesUsed(u32 vertexBytes, u32 indexBytes) {
    mVertexBytesUsed = vertexBytes;
    mIndexBytesUsed = indexBytes;
  }
  u32 getInstanceCount() const { return mInstanceCount; }
  u8 getUsage() const { return mUsage; }
  const std::vector<u8>& getStreamAttributes() const { return mAttributes; }

 protected:
  ~CDynamicMeshBuffer() override;

 private:
  u32 mVertexCapacity;
  u32 mVertexBytesUsed = 0;
  u32 mIndexCapacity;
  u32 mIndexBytesUsed = 0;
  u32 mInstanceCount = 1;
  u8 mUsage;
  video::IBufferPtr mVertexBuffer;
  video::IBufferPtr mIndexBuffer;
  std::vector<u8> mAttributes;
};

}  // namespace orvane::scene
