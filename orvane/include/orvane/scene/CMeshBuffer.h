// A mesh buffer: one drawable part of a mesh. Here it carries the primitive
// stream that says which primitives it draws and with how many indices.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/video/CPrimitiveStream.h"

namespace orvane::scene {

class CMeshBuffer : public IReferenceCounted {
 public:
  CMeshBuffer() = default;
  explicit CMeshBuffer(const video::CPrimitiveStream& primitiveStream) : mPrimitiveStream(primitiveStream) {}

  const video::CPrimitiveStream& getPrimitiveStream() const { return mPrimitiveStream; }
  void setPrimitiveStream(const video::CPrimitiveStream& primitiveStream) {
    mPrimitiveStream = primitiveStream;
  }

 private:
  video::CPrimitiveStream mPrimitiveStream;
};

using CMeshBufferPtr = boost::intrusive_ptr<CMeshBuffer>;

}  // namespace orvane::scene
