// The engine debugger's draw-call capture: camera, transformations, vertex
// streams with their buffers and the primitive stream of one draw.
#include <vector>

#include "orvane/CTbxDevice.h"
#include "orvane/core/plane3d.h"
#include "orvane/debugger/CDebugger.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/SViewFrustum.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/primitiveCounts.h"

namespace orvane::debugger {

namespace {

// Sends the sixteen elements in storage order, without transposing.
void writeMatrix(tbx::debugger::PacketWriter& packet, const core::matrix4& matrix) {
  for (u32 i = 0; i < 16; ++i) packet.WriteFloat(matrix.pointer()[i]);
}

// The frustum's corners, each where three of its planes meet.
void writeFrustumCorners(tbx::debugger::PacketWriter& packet, const scene::SViewFrustum& frustum) {
  // Each row takes one plane of the pairs 0/1, 5/4 and 2/3, which gives 2 * 2 * 2 = 8 corners. The
  // middle plane changes fastest and the first slowest; the receiver gets no other hint of the
  // order.
  static const u8 TRIPLES[8][3] = {{0, 5, 2}, {0, 4, 2}, {0, 5, 3}, {0, 4, 3},
                                   {1, 5, 2}, {1, 4, 2}, {1, 5, 3}, {1, 4, 3}};
  for (const auto& triple : TRIPLES) {
    core::vector3df corner(0, 0, 0);
    // Planes that do not meet in one point give a corner of zeros, whatever the failed call left
    // behind, so the block stays at 24 floats.
    if (!frustum.m_planes[triple[0]].getIntersectionWithPlanes(frustum.m_planes[triple[1]],
                                                               frustum.m_planes[triple[2]], corner))
      corner.set(0, 0, 0);
    packet.WriteFloat(corner.X);
    packet.WriteFloat(corner.Y);
    packet.WriteFloat(corner.Z);
  }
}

}  // namespace

// Appends to the packet its caller has begun and neither begins nor sends one itself. The first
// flag tells whether a record follows, so a null buffer costs a single false.
void CDebugger::writeBufferRecord(const video::IBuffer* buffer, bool withContents) {
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  if (!buffer) {
    mPacket.WriteBool(false);
    return;
  }
  const auto registered = mRegisteredBuffers.find(buffer);
  // The wire's 32-bit "id" and "address" carry the registry's handle of the
  // buffer, stable while it lives, in place of a 64-bit address; a buffer
  // the registry never saw has 0.
  const u32 handle = registered == mRegisteredBuffers.end() ? 0 : registered->second;
  mPacket.WriteBool(true);
  mPacket.WriteUInt32(handle);
  mPacket.WriteUInt32(u32(buffer->getReferenceCount()));
  mPacket.WriteUInt32(handle);
  // The low four flag bits travel as a number; bit 0x100 is sent apart, as a flag of its own.
  mPacket.WriteUInt32(u32(buffer->getFlags() & 0xF));
  mPacket.WriteUInt32(buffer->getSize());
  mPacket.WriteBool(buffer->getData() != nullptr);
  mPacket.WriteBool((buffer->getFlags() & 0x100) != 0);
  mPacket.WriteUInt32(u32(s32(buffer->getUsage())));
  if (!withContents) {
    mPacket.WriteBool(false);
    return;
  }
  // Mapping the buffer must not record events of its own.
  const bool capturing = mCapturing;
  mCapturing = false;
  video::IBuffer* mutableBuffer = const_cast<video::IBuffer*>(buffer);
  // An empty buffer is not mapped. The flag below tells the receiver whether getSize() bytes
  // follow, so a failed mapping leaves the packet readable, and unmap runs just for a mapping that
  // succeeded.
  const void* data = buffer->getSize() > 0 ? mutableBuffer->map(video::EBA_READ, 0u) : nullptr;
  mPacket.WriteBool(data != nullptr);
  if (data) {
    mPacket.Write(data, buffer->getSize());
    mutableBuffer->unmap();
  }
  // Puts back the saved value instead of true, so a capture that was off stays off.
  mCapturing = capturing;
}

void CDebugger::sendDrawCall(const SDrawCallInfo& draw, u32 index) {
  // A draw without vertex streams sends no packet at all. Past this line a missing camera, driver
  // or primitive stream is replaced by a flag or by default values.
  if (!draw.vertexStreams) return;
  std::lock_guard<std::recursive_mutex> lock(mPacketLock);
  const video::CVertexStreams& streams = *draw.vertexStreams;
  const video::IVideoDriver* driver = getDriver();
  const scene::CSceneManager* sceneManager = getScene();
  const scene::CCameraSceneNode* camera = sceneManager ? sceneManager->getActiveCamera().get() : nullptr;

  mPacket.Begin(PACKET_DRAW_CALL);
  mPacket.WriteUInt32(index);
  mPacket.WriteBool(camera != nullptr);
  if (camera) {
    mPacket.WriteFloat(camera->getNearValue());
    mPacket.WriteFloat(camera->getFarValue());
    mPacket.WriteFloat(camera->getAspectRatio());
    mPacket.WriteFloat(camera->getFOV());
    mPacket.WriteBool(camera->isOrthogonal());
    writeMatrix(mPacket, camera->getAbsoluteTransformation());
    mPacket.WriteBool(true);
    writeFrustumCorners(mPacket, camera->getViewFrustum());
  }
  // Stands in for the three transformations when there is no driver, so the packet keeps its
  // layout.
  const core::matrix4 identity;
  for (u32 state : {video::ETS_VIEW, video::ETS_WORLD, video::ETS_PROJECTION})
    writeMatrix(mPacket, driver ? driver->getTransform(state) : identity);

  // Turns stored positions into real ones. On an identity matrix, a scale of 2 and an offset of 10
  // in X take a stored x of 3 to 3 * 2 + 10 = 16, for row vectors. Without a scale and offset the
  // default matrix is sent.
  core::matrix4 decode;
  if (const video::SScaleOffset* position = streams.getAttributeScaleOffset(video::EVA_POSITION)) {
    f32* m = decode.pointer();
    for (u32 column = 0; column < 4; ++column) {
      m[0 * 4 + column] *= position->Scale.X;
      m[1 * 4 + column] *= position->Scale.Y;
      m[2 * 4 + column] *= position->Scale.Z;
    }
    // The offset is set after the scaling loop, so it is not scaled itself.
    m[12] = position->Offset.X;
    m[13] = position->Offset.Y;
    m[14] = position->Offset.Z;
    m[15] = 1.0f;
  }
  writeMatrix(mPacket, decode);

  // Each buffer once per packet; the streams refer to it by its position.
  std::vector<const video::IBuffer*> seen;
  // One number per stream, in stream order; the second loop over the streams reads them back.
  std::vector<s32> bufferNumbers;
  mPacket.WriteUInt32(streams.getStreamCount());
  for (const video::SVertexStreamEntry& stream : streams) {
    const video::IBuffer* buffer = stream.getBuffer().get();
    // -1 marks a stream without a buffer and arrives as 0xFFFFFFFF. For streams using buffers A,
    // B, A the loop writes the records of A and B, then false, and the numbers become 0, 1, 0.
    // False thus stands for a repeated buffer as well as for none; the number tells them apart.
    s32 number = -1;
    for (size_t i = 0; i < seen.size() && buffer; ++i)
      if (seen[i] == buffer) number = s32(i);
    if (buffer && number < 0) {
      number = s32(seen.size());
      seen.push_back(buffer);
      writeBufferRecord(buffer, true);
    } else {
      mPacket.WriteBool(false);
    }
    bufferNumbers.push_back(number);
  }
  const u32 decodeEntries = streams.getTexCoordStreamCount();
  mPacket.WriteUInt32(streams.getVertexCount());
  mPacket.WriteUInt32(decodeEntries);
  mPacket.WriteUInt32(streams.getStreamCount());
  // Advances with the streams, so this loop must visit them in the same order as the one that
  // filled bufferNumbers.
  size_t position = 0;
  for (const video::SVertexStreamEntry& stream : streams) {
    // Enumerations pass through s32, so a negative value arrives as its two's complement.
    mPacket.WriteUInt32(u32(s32(stream.AttributeId)));
    mPacket.WriteUInt32(u32(s32(stream.getValueType())));
    mPacket.WriteUInt8(stream.getArraySize());
    mPacket.WriteUInt8(stream.Flags);
    mPacket.WriteUInt16(stream.getStride());
    mPacket.WriteUInt32(stream.getOffset());
    mPacket.WriteUInt32(u32(bufferNumbers[position++]));
    const video::SScaleOffset* scaleOffset = streams.getAttributeScaleOffset(stream.AttributeId);
    mPacket.WriteBool(scaleOffset != nullptr);
    if (scaleOffset) {
      mPacket.WriteFloat(scaleOffset->Scale.X);
      mPacket.WriteFloat(scaleOffset->Scale.Y);
      mPacket.WriteFloat(scaleOffset->Scale.Z);
      mPacket.WriteFloat(scaleOffset->Offset.X);
      mPacket.WriteFloat(scaleOffset->Offset.Y);
      mPacket.WriteFloat(scaleOffset->Offset.Z);
    }
  }
  // A draw without a primitive stream is described by a default one, so the fields below are
  // present either way.
  const video::CPrimitiveStream empty;
  const video::CPrimitiveStream& primitives = draw.primitiveStream ? *draw.primitiveStream : empty;
  mPacket.WriteUInt32(u32(s32(primitives.getPrimitiveType())));
  mPacket.WriteUInt32(u32(s32(primitives.getIndexType())));
  mPacket.WriteUInt32(primitives.getFirstIndex());
  mPacket.WriteUInt32(video::getPrimitiveCount(primitives.getPrimitiveType(), primitives.getCount()));
  mPacket.WriteUInt32(primitives.getCount());
  mPacket.WriteUInt32(primitives.getFirstVertex());
  mPacket.WriteUInt32(primitives.getVertexEnd());
  // The index buffer gets its own full record even if a vertex stream has already sent the same
  // buffer; it takes no part in the numbering above.
  writeBufferRecord(primitives.getIndexBuffer().get(), true);
  Send(mPacket);
}

}  // namespace orvane::debugger
