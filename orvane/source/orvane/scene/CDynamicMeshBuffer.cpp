// The dynamic mesh buffer: its own vertex and index buffers and the streams
// that point into the vertex buffer.
#include "orvane/scene/CDynamicMeshBuffer.h"

#include <algorithm>

#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// Without a driver the result is a null pointer, so a mesh buffer can be constructed without one,
// and code using its buffers has to allow for null.
video::IBufferPtr makeBuffer(video::IVideoDriver* driver, u16 kind, u8 usage, u32 size) {
  video::IBufferPtr buffer;
  if (!driver) return buffer;
  video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = usage;
  description.Size = size;
  driver->createBuffer(buffer, description);
  return buffer;
}

u8 usageOf(u32 usageIndex) {
  // The range is tested twice on purpose: index 3 trips the assert and, where execution goes on,
  // falls back to USAGES[0], so the table is not read past its end.
  TBX_ASSERT_MSG(usageIndex < 3, "dynamic mesh buffer usage index %u (0 to 2)", usageIndex);
  return CDynamicMeshBuffer::USAGES[usageIndex < 3 ? usageIndex : 0];
}

}  // namespace

CDynamicMeshBuffer::CDynamicMeshBuffer(u32 vertexCapacity, u32 indexCapacity, video::IVideoDriver* driver,
                                       video::E_INDEX_TYPE indexType, u32 vertexFormat, u32 usageIndex)
    : CMeshBuffer(vertexFormat, video::CPrimitiveStream(0, 0, video::EPT_TRIANGLES)),
      mVertexCapacity(vertexCapacity),
      mIndexCapacity(indexCapacity),
      mUsage(usageOf(usageIndex)) {
  // The capacities go into the descriptions' Size as they are; nothing here multiplies them by a
  // vertex or index width.
  mVertexBuffer = makeBuffer(driver, video::EBK_VERTEX_DATA, mUsage, vertexCapacity);
  mIndexBuffer = makeBuffer(driver, video::EBK_INDEX_DATA, mUsage, indexCapacity);
  // The base class was given a stream without buffers, because the index buffer does not exist
  // until the line above. This replaces it.
  setPrimitiveStream(video::CPrimitiveStream(mIndexBuffer, 0, 0, 0, 0, indexType, video::EPT_TRIANGLES));
}

CDynamicMeshBuffer::~CDynamicMeshBuffer() {
  mAttributes.clear();
  mIndexBuffer = nullptr;
  mVertexBuffer = nullptr;
}

void CDynamicMeshBuffer::addStream(u8 attribute, const video::SVertexStream& description) {
  TBX_ASSERT_MSG(!mVertexBuffer || !mVertexBuffer->isMapped(), "adding a stream to a mapped vertex buffer");
  video::CVertexStreams* streams = getVertexStreams().get();
  // 255 is the answer for an attribute the streams lack. It also stands for a missing streams
  // object, so one test below covers both.
  const u8 index = streams ? streams->getStreamIndex(attribute) : 255;
  TBX_ASSERT_MSG(index != 255, "dynamic mesh buffer without attribute %u", attribute);
  if (index == 255) return;
  video::SVertexStream stream = description;
  // Whatever buffer the caller's description names is replaced: a stream added here reads from
  // this object's vertex buffer.
  stream.Buffer = mVertexBuffer;
  streams->setStream(index, stream);
  // An attribute is listed once even when its stream is set again. setInstanceCount and
  // clearStreams walk this list, so streams set by other means are left alone.
  if (std::find(mAttributes.begin(), mAttributes.end(), attribute) == mAttributes.end())
    mAttributes.push_back(attribute);
}

void CDynamicMeshBuffer::setInstanceCount(u32 count) {
  // The count is stored even without streams. Only attributes added so far get the divisor; a
  // stream added later keeps the one in its description.
  mInstanceCount = count;
  video::CVertexStreams* streams = getVertexStreams().get();
  if (!streams) return;
  for (u8 attribute : mAttributes) {
    const u8 index = streams->getStreamIndex(attribute);
    // The divisor is cast to 8 bits, so the count is capped first: 300 becomes 255 instead of
    // wrapping to 44.
    if (index != 255) streams->getStream(index).Divisor = static_cast<u8>(std::min<u32>(count, 255));
  }
}

void CDynamicMeshBuffer::clearStreams() {
  video::CVertexStreams* streams = getVertexStreams().get();
  resetUsage();
  if (streams) {
    for (u8 attribute : mAttributes) {
      const u8 index = streams->getStreamIndex(attribute);
      if (index != 255) streams->setStream(index, video::SVertexStream());
    }
    streams->setVertexCount(0);
  }
  mAttributes.clear();
}

}  // namespace orvane::scene
