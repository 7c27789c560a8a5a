// A mesh buffer: one drawable part of a mesh. It carries the vertex streams it
// draws from, the primitive stream that says which primitives it draws with
// how many indices, and a flag byte kept for its owner.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::scene {

class CMeshBuffer : public IReferenceCounted {
 public:
  CMeshBuffer() = default;
  explicit CMeshBuffer(const video::CPrimitiveStream& primitiveStream) : mPrimitiveStream(primitiveStream) {}
  CMeshBuffer(const video::CVertexStreamsPtr& vertexStreams, const video::CPrimitiveStream& primitiveStream,
              u8 flags = 0)
      : mVertexStreams(vertexStreams), mPrimitiveStream(primitiveStream), mFlags(flags) {}

  // Null for a buffer built from a primitive stream alone.
  const video::CVertexStreamsPtr& getVertexStreams() const { return mVertexStreams; }
  const video::CPrimitiveStream& getPrimitiveStream() const { return mPrimitiveStream; }
  void setPrimitiveStream(const video::CPrimitiveStream& primitiveStream) {
    mPrimitiveStream = primitiveStream;
  }
  u8 getFlags() const { return mFlags; }

 private:
  video::CVertexStreamsPtr mVertexStreams;
  video::CPrimitiveStream mPrimitiveStream;
  u8 mFlags = 0;
};

using CMeshBufferPtr = boost::intrusive_ptr<CMeshBuffer>;

}  // namespace orvane::scene
