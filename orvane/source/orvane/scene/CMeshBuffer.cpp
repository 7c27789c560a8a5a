// Mesh buffers: cloning and the attachment a video driver leaves on them.
#include "orvane/scene/CMeshBuffer.h"

#include "orvane/collada/meshRecord.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

// Builds the buffer from one primitive group of a mesh record. The index and vertex buffers must
// already be in the record's runtime slots, as they are only fetched here. A missing group leaves
// the streams unset.
CMeshBuffer::CMeshBuffer(const res::span& sourceMesh, u32 groupIndex, u8 flags) : mFlags(flags) {
  namespace record = collada::meshRecord;
  using collada::SMesh;
  using collada::SPrimitiveGroup;
  const u8* group = record::group(sourceMesh, groupIndex);
  TBX_ASSERT_MSG(group, "mesh record has no primitive group %u", groupIndex);
  if (!group) return;

  video::IBufferPtr indexBuffer = collada::runtimeSlot<video::IBuffer>(group + SPrimitiveGroup::kIndexBuffer);
  video::IBufferPtr vertexBuffer = collada::runtimeSlot<video::IBuffer>(sourceMesh.begin + SMesh::kVertexBuffer);
  TBX_ASSERT_MSG(indexBuffer, "index buffer is expected to be already created");
  TBX_ASSERT_MSG(vertexBuffer, "vertex buffer is expected to be already created");

  const u32 vertexCount = record::vertexCount(group);
  // Triangles stay the type unless primitiveType writes another one.
  video::E_PRIMITIVE_TYPE type = video::EPT_TRIANGLES;
  record::primitiveType(res::read32(group + SPrimitiveGroup::kKind), type);
  // With 65535 vertices the highest index is 65534 and 16 bits are enough; from 65536 vertices on
  // the stream is 32-bit.
  mPrimitiveStream = video::CPrimitiveStream(indexBuffer, 0, res::read32(group + SPrimitiveGroup::kIndexCount), 0,
                                             vertexCount, vertexCount > 65535 ? video::EIT_32BIT : video::EIT_16BIT,
                                             type);

  // Vertex 0 of the buffer is the group's first vertex.
  const u32 first = res::read32(group + SPrimitiveGroup::kFirstVertex);
  record::SAttribute attributes[video::EVA_COUNT];
  const u32 count = record::groupAttributes(group, attributes);
  video::SVertexStream streams[video::EVA_COUNT];
  // Starts as all null, so that an attribute whose source could not be read is passed over in the
  // quantization loop at the end.
  const u8* ranges[video::EVA_COUNT] = {};
  u32 mask = 0;
  for (u32 i = 0; i < count; ++i) {
    record::SSource source;
    // Skipping before the mask bit is set keeps the attribute out of the streams created below.
    if (!record::source(sourceMesh, attributes[i].Source, source)) continue;
    mask |= 1u << attributes[i].Attribute;
    video::SVertexStream& stream = streams[i];
    stream.Buffer = vertexBuffer;
    // Moves the stream to the group's first vertex: offset 12, first vertex 100 and stride 32 give
    // 3212.
    stream.Offset = source.Offset + first * source.Stride;
    stream.ValueType = source.ValueType;
    stream.ArraySize = source.ComponentCount;
    stream.Stride = source.Stride;
    ranges[i] = source.Range;
  }
  mVertexStreams = video::CVertexStreams::createFromMask(mask);
  // From here on the buffer would have its primitive stream but no vertex streams, which is why
  // clone tests for them.
  if (!mVertexStreams) return;
  // The streams in entry order; an attribute whose source could not be read
  // is not in the mask and its entry stays empty.
  video::SVertexStream ordered[video::EVA_COUNT];
  // The created streams need not be in the record's order, so they are matched by attribute id.
  // The search does not stop at a match: if an attribute is listed twice, the later entry is used.
  for (u32 entry = 0; entry < mVertexStreams->getStreamCount() && entry < video::EVA_COUNT; ++entry) {
    const u16 attribute = mVertexStreams->getStream(entry).AttributeId;
    for (u32 i = 0; i < count; ++i)
      if (attributes[i].Attribute == attribute && ((mask >> attribute) & 1u)) ordered[entry] = streams[i];
  }
  mVertexStreams->setStreams(ordered, mask);
  mVertexStreams->setVertexCount(vertexCount);

  const auto vectorAt = [](const u8* p) {
    return core::vector3df(res::readF32(p), res::readF32(p + 4), res::readF32(p + 8));
  };
  // A range is two vectors of three floats each, the second starting 12 bytes after the first.
  // Only positions and texture coordinates use it.
  for (u32 i = 0; i < count; ++i) {
    if (!ranges[i]) continue;
    const u8 attribute = attributes[i].Attribute;
    if (attribute == video::EVA_POSITION)
      mVertexStreams->setPositionQuantization(vectorAt(ranges[i]), vectorAt(ranges[i] + 12));
    else if (attribute >= video::EVA_TEXCOORD0 && attribute <= video::EVA_TEXCOORD13)
      mVertexStreams->setTexCoordQuantization(attribute - video::EVA_TEXCOORD0, vectorAt(ranges[i]),
                                              vectorAt(ranges[i] + 12));
  }
}

// The vertex streams are cloned if there are any. The attachment is not handed to the copy, so an
// owned one is not deleted twice.
CMeshBufferPtr CMeshBuffer::clone() const {
  return new CMeshBuffer(mVertexStreams ? mVertexStreams->clone() : nullptr, mPrimitiveStream, mFlags);
}

// Setting the same attachment again changes nothing, not even who owns it. Without this early
// return an owned attachment would be deleted and then stored again.
void CMeshBuffer::setAttachment(IMeshBufferAttachment* attachment, bool owns) {
  if (attachment == mAttachment) return;
  if (mOwnsAttachment) delete mAttachment;
  mAttachment = attachment;
  mOwnsAttachment = owns;
}

// Only an owned attachment is deleted; one set with owns false must be freed by its owner.
CMeshBuffer::~CMeshBuffer() {
  if (mOwnsAttachment) delete mAttachment;
  mAttachment = nullptr;
  mOwnsAttachment = true;
}

// Passes the notice on to the attachment, whether or not this buffer owns it.
void CMeshBuffer::onPreDelete() {
  if (mAttachment) mAttachment->onPreDelete();
}

}  // namespace orvane::scene
