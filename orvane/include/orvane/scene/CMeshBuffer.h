// A mesh buffer: one drawable part of a mesh. It carries the vertex streams it
// draws from, the primitive stream that says which primitives it draws with
// how many indices, a flag byte kept for its owner, and the data a video
// driver attaches to it when it draws it.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace res {
struct span;
}

namespace orvane::scene {

// Per-buffer data a video driver keeps with a mesh buffer it draws.
class IMeshBufferAttachment {
 public:
  virtual ~IMeshBufferAttachment() = default;
  // Runs when the mesh buffer holding the attachment is about to be deleted.
  virtual void onPreDelete() {}
};

class CMeshBuffer;
using CMeshBufferPtr = boost::intrusive_ptr<CMeshBuffer>;

class CMeshBuffer : public IReferenceCounted {
 public:
  CMeshBuffer() = default;
  explicit CMeshBuffer(const video::CPrimitiveStream& primitiveStream) : mPrimitiveStream(primitiveStream) {}
  CMeshBuffer(const video::CVertexStreamsPtr& vertexStreams, const video::CPrimitiveStream& primitiveStream,
              u8 flags = 0)
      : mVertexStreams(vertexStreams), mPrimitiveStream(primitiveStream), mFlags(flags) {}
  // Over a new vertex-stream set with one empty stream per attribute of the mask.
  CMeshBuffer(u32 attributeMask, const video::CPrimitiveStream& primitiveStream, u8 flags = 0)
      : CMeshBuffer(video::CVertexStreams::createFromMask(attributeMask), primitiveStream, flags) {}
  // Over primitive group `groupIndex` of a loaded collada mesh record (the
  // SMesh bytes): the record's vertex buffer from the group's first vertex,
  // one stream per attribute the group has, and the group's index buffer.
  // Both buffers must exist already.
  CMeshBuffer(const res::span& sourceMesh, u32 groupIndex, u8 flags = 0);
  CMeshBuffer(const CMeshBuffer&) = delete;
  CMeshBuffer& operator=(const CMeshBuffer&) = delete;

  // A buffer over a copy of this one's vertex-stream set (the same buffers)
  // and the same primitive stream (the same index buffer) and flag byte; the
  // attachment stays with this buffer.
  CMeshBufferPtr clone() const;

  // Null for a buffer built from a primitive stream alone.
  const video::CVertexStreamsPtr& getVertexStreams() const { return mVertexStreams; }
  const video::CPrimitiveStream& getPrimitiveStream() const { return mPrimitiveStream; }
  void setPrimitiveStream(const video::CPrimitiveStream& primitiveStream) {
    mPrimitiveStream = primitiveStream;
  }
  // 0 without vertex streams.
  u32 getVertexCount() const { return mVertexStreams ? mVertexStreams->getVertexCount() : 0; }
  u8 getFlags() const { return mFlags; }

  IMeshBufferAttachment* getAttachment() const { return mAttachment; }
  bool ownsAttachment() const { return mOwnsAttachment; }
  // Replaces the attachment, deleting the previous one when the buffer owned
  // it; handing the current attachment again changes nothing.
  void setAttachment(IMeshBufferAttachment* attachment, bool owns);

 protected:
  ~CMeshBuffer() override;
  void onPreDelete() override;

 private:
  video::CVertexStreamsPtr mVertexStreams;
  video::CPrimitiveStream mPrimitiveStream;
  IMeshBufferAttachment* mAttachment = nullptr;
  bool mOwnsAttachment = true;
  u8 mFlags = 0;
};

}  // namespace orvane::scene
