// Mesh buffers: cloning and the attachment a video driver leaves on them.
#include "orvane/scene/CMeshBuffer.h"

namespace orvane::scene {

CMeshBufferPtr CMeshBuffer::clone() const {
  return new CMeshBuffer(mVertexStreams ? mVertexStreams->clone() : nullptr, mPrimitiveStream, mFlags);
}

void CMeshBuffer::setAttachment(IMeshBufferAttachment* attachment, bool owns) {
  if (attachment == mAttachment) return;
  if (mOwnsAttachment) delete mAttachment;
  mAttachment = attachment;
  mOwnsAttachment = owns;
}

CMeshBuffer::~CMeshBuffer() {
  if (mOwnsAttachment) delete mAttachment;
  mAttachment = nullptr;
  mOwnsAttachment = true;
}

void CMeshBuffer::onPreDelete() {
  if (mAttachment) mAttachment->onPreDelete();
}

}  // namespace orvane::scene
