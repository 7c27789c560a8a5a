// Debug drawing (lines, triangles, boxes, screen quads) through small
// reusable buffers and stream sets, the clipping of image draws, and the
// temporary buffers that draw vertex data held in client memory.
#include <algorithm>
#include <cstring>

#include "orvane/IDevice.h"
#include "orvane/video/CClientDataDrawer.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Batch capacities when no engine device gives them.
constexpr u32 DEFAULT_BATCH_VERTEX_BYTES = 0x8000;
// The batch buffers use 16-bit indices, so 4096 bytes hold 2048 indices, or 682 whole triangles.
constexpr u32 DEFAULT_BATCH_INDEX_BYTES = 0x1000;

// The buffer starts with size 0. Its storage is supplied later, by setDebugBuffer or by a reset in
// acquireTemporaryBuffer.
IBufferPtr makeDebugBuffer(IVideoDriver* driver, u16 kind) {
  SBufferDescription description;
  description.Kind = kind;
  description.Usage = EBU_NONE;
  description.Size = 0;
  description.TakeOwnership = 1;
  description.HostBufferCount = 1;
  IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

SVertexStream streamOf(const IBufferPtr& buffer, u32 offset, u16 type, u8 count, u16 stride) {
  SVertexStream stream;
  stream.Buffer = buffer;
  stream.Offset = offset;
  stream.ValueType = type;
  stream.ArraySize = count;
  stream.Stride = stride;
  return stream;
}

// An attribute that the set was not created with is skipped, so the mask given to createFromMask
// decides which streams can be placed.
void setStreamOf(CVertexStreams& set, u32 attribute, const SVertexStream& stream) {
  SVertexStreamEntry* entry = set.find(attribute);
  if (entry != set.end()) set.setStreamAt(entry, stream);
}

}  // namespace

// Builds the shared buffers, the three stream sets that view them and the ring of batch buffers.
// The drawing methods return early while their stream set is null, so calling them before this
// does nothing. A second call asserts and changes nothing.
void IVideoDriver::createDebugDrawResources() {
  TBX_ASSERT_MSG(!mPositionBuffer && !mColorBuffer && !mIndexBuffer, "debug-drawing resources made twice");
  if (mPositionBuffer) return;
  mTemporaryBuffers.push_back(makeDebugBuffer(this, EBK_VERTEX_DATA));
  mPositionBuffer = makeDebugBuffer(this, EBK_VERTEX_DATA);
  mColorBuffer = makeDebugBuffer(this, EBK_VERTEX_DATA);
  mIndexBuffer = makeDebugBuffer(this, EBK_INDEX_DATA);

  const u32 positionAndColor = (1u << EVA_POSITION) | (1u << EVA_COLOR0);
  mLineStreams = CVertexStreams::createFromMask(positionAndColor);
  // A line vertex takes 16 bytes, colour at 0 and position at 4. draw3DLine writes this layout by
  // hand, so the two must change together.
  setStreamOf(*mLineStreams, EVA_COLOR0, streamOf(mPositionBuffer, 0, EVAVT_UBYTE, 4, 16));
  setStreamOf(*mLineStreams, EVA_POSITION, streamOf(mPositionBuffer, 4, EVAVT_FLOAT, 3, 16));
  mListStreams = CVertexStreams::createFromMask(positionAndColor);
  // List drawing keeps positions and colours in separate, tightly packed buffers, which lets the
  // callers' arrays be copied without interleaving.
  setStreamOf(*mListStreams, EVA_POSITION, streamOf(mPositionBuffer, 0, EVAVT_FLOAT, 3, 12));
  setStreamOf(*mListStreams, EVA_COLOR0, streamOf(mColorBuffer, 0, EVAVT_UBYTE, 4, 4));
  mQuadStreams = CVertexStreams::createFromMask(positionAndColor | (1u << EVA_TEXCOORD0));
  // These offsets and the stride of 24 must match SQuadVertex in drawScreenQuad: texture
  // coordinates at 0, colour at 8, position at 12.
  setStreamOf(*mQuadStreams, EVA_TEXCOORD0, streamOf(mPositionBuffer, 0, EVAVT_FLOAT, 2, 24));
  setStreamOf(*mQuadStreams, EVA_COLOR0, streamOf(mPositionBuffer, 8, EVAVT_UBYTE, 4, 24));
  setStreamOf(*mQuadStreams, EVA_POSITION, streamOf(mPositionBuffer, 12, EVAVT_FLOAT, 3, 24));

  // Each size is settled separately: the driver's own value first, then the device's creation
  // parameter, then the default. Zero means not given, so a zero from the device also falls
  // through to the default.
  u32 vertexBytes = mBatchVertexBytes;
  u32 indexBytes = mBatchIndexBytes;
  if (mDevice) {
    if (!vertexBytes) vertexBytes = mDevice->getCreationParameters().batchVertexBytes;
    if (!indexBytes) indexBytes = mDevice->getCreationParameters().batchIndexBytes;
  }
  if (!vertexBytes) vertexBytes = DEFAULT_BATCH_VERTEX_BYTES;
  if (!indexBytes) indexBytes = DEFAULT_BATCH_INDEX_BYTES;
  for (int i = 0; i < 2; ++i)
    mBatchRing.push_back(new CBatchMeshBuffer(vertexBytes, indexBytes, this, EBU_NONE, 0xFFFFFFFFu, EIT_16BIT));
  mBatchRingIndex = 0;
  mCurrentBatch = mBatchRing[0].get();
}

// Replaces the whole content of a buffer. A new size, or a buffer without data, gets fresh
// storage; an equal size is rewritten in place through map. The source is copied either way, so
// callers may pass stack arrays.
void IVideoDriver::setDebugBuffer(const IBufferPtr& buffer, const void* data, u32 size) {
  if (!buffer) return;
  if (buffer->getSize() != size || !buffer->getData()) {
    u8* copy = new u8[size ? size : 1];
    std::memcpy(copy, data, size);
    buffer->reset(size, copy, true);
    // Ownership of the copy is told by the pointer: if the buffer now holds it, the buffer frees
    // it; if not, it is freed here.
    if (buffer->getData() != copy) delete[] copy;
    return;
  }
  // When mapping fails the old content stays, and unmap is called only after a successful map.
  if (void* target = buffer->map(EBA_WRITE, 0, size, EBMF_UPLOAD_NOW)) {
    std::memcpy(target, data, size);
    buffer->unmap();
  }
}

void IVideoDriver::draw3DLine(const core::vector3df& start, const core::vector3df& end, SColor startColor,
                              SColor endColor) {
  if (!mLineStreams) return;
  // Two vertices of 16 bytes each, so the second one's colour begins at 16 and its position at 20.
  u8 vertices[32];
  std::memcpy(vertices, &startColor, 4);
  std::memcpy(vertices + 4, &start, 12);
  std::memcpy(vertices + 16, &endColor, 4);
  std::memcpy(vertices + 20, &end, 12);
  setDebugBuffer(mPositionBuffer, vertices, sizeof(vertices));
  mLineStreams->setVertexCount(2);
  drawPrimitives(mLineStreams.get(), CPrimitiveStream(0, 2, EPT_LINES));
}

// Expects the position, colour and index buffers to be filled and mListStreams to exist, both of
// which its callers see to. Each line uses two indices, and the declared count bounds the vertices
// that the draw may refer to.
void IVideoDriver::drawDebugLines(u32 vertexCount, u32 lineCount, u32 declaredVertexCount) {
  (void)vertexCount;
  mListStreams->setVertexCount(declaredVertexCount);
  drawPrimitives(mListStreams.get(),
                 CPrimitiveStream(mIndexBuffer, 0, 2 * lineCount, 0, declaredVertexCount, EIT_16BIT, EPT_LINES));
}

// Checks all indices before touching a buffer, so a refused call leaves the earlier contents
// alone. Because at least one line is required and its indices must be below vertexCount, a count
// of zero never gets past the check.
void IVideoDriver::draw3DLines(const core::vector3df* positions, const u16* indices, const SColor* colors,
                               u32 vertexCount, u32 lineCount) {
  if (!mListStreams || !positions || !indices || !colors || lineCount == 0) return;
  // An index past the vertices would make the API read past the buffers.
  const bool inRange = std::all_of(indices, indices + 2 * lineCount, [&](u16 i) { return i < vertexCount; });
  TBX_ASSERT_MSG(inRange, "debug line index past the %u vertices", vertexCount);
  if (!inRange) return;
  // Sizes follow from 12 bytes a position, 4 a colour and two 16-bit indices a line. A triangle
  // outline, with 3 vertices and 3 lines, uploads 36, 12 and 12 bytes.
  setDebugBuffer(mPositionBuffer, positions, 12 * vertexCount);
  setDebugBuffer(mColorBuffer, colors, 4 * vertexCount);
  setDebugBuffer(mIndexBuffer, indices, 4 * lineCount);
  drawDebugLines(vertexCount, lineCount, vertexCount);
}

// The outline is drawn as three indexed lines through draw3DLines. The filled form uses the same
// stream set and buffers with a single indexed triangle.
void IVideoDriver::draw3DTriangle(const core::triangle3df& triangle, SColor color, bool filled) {
  const core::vector3df corners[3] = {triangle.pointA, triangle.pointB, triangle.pointC};
  const SColor colors[3] = {color, color, color};
  if (!filled) {
    static const u16 kEdges[6] = {0, 1, 1, 2, 2, 0};
    draw3DLines(corners, kEdges, colors, 3, 3);
    return;
  }
  if (!mListStreams) return;
  static const u16 kTriangle[3] = {0, 1, 2};
  setDebugBuffer(mPositionBuffer, corners, sizeof(corners));
  setDebugBuffer(mColorBuffer, colors, sizeof(colors));
  setDebugBuffer(mIndexBuffer, kTriangle, sizeof(kTriangle));
  mListStreams->setVertexCount(3);
  drawPrimitives(mListStreams.get(), CPrimitiveStream(mIndexBuffer, 0, 3, 0, 3, EIT_16BIT, EPT_TRIANGLES));
}

void IVideoDriver::draw3DBox(const core::aabbox3df& box, SColor color) {
  const core::vector3df centre = (box.MinCorner + box.MaxCorner) * 0.5f;
  const core::vector3df half = (box.MaxCorner - box.MinCorner) * 0.5f;
  core::vector3df corners[8];
  // The bits of the corner number choose the sides: bit 0 for Y, bit 1 for Z, bit 2 for X, where a
  // set bit means the maximum. Corner 5 is therefore maximum X, maximum Y and minimum Z.
  for (u32 i = 0; i < 8; ++i)
    corners[i].set((i & 4) ? centre.X + half.X : centre.X - half.X, (i & 1) ? centre.Y + half.Y : centre.Y - half.Y,
                   (i & 2) ? centre.Z + half.Z : centre.Z - half.Z);
  // The ends of each edge differ in exactly one bit of the corner number. The first four pairs go
  // round the maximum Y face, the next four round the minimum Y face, and the last four join the
  // two. Renumbering the corners would break this table.
  static const u16 kEdges[24] = {5, 1, 1, 3, 3, 7, 7, 5, 0, 2, 2, 6, 6, 4, 4, 0, 1, 0, 3, 2, 7, 6, 5, 4};
  SColor colors[8];
  std::fill(colors, colors + 8, color);
  draw3DLines(corners, kEdges, colors, 8, 12);
}

// The coordinates are passed on unchanged with Z at 0. No matrix is set here, so the transforms in
// force decide where the line appears.
void IVideoDriver::draw2DLine(const core::position2d<s32>& start, const core::position2d<s32>& end, SColor color) {
  draw3DLine(core::vector3df(f32(start.X), f32(start.Y), 0.f), core::vector3df(f32(end.X), f32(end.Y), 0.f), color,
             color);
}

void IVideoDriver::draw2DLines(const core::position2d<s32>* points, const u16* indices, const SColor* colors,
                               u32 vertexCount, u32 lineCount) {
  if (!mListStreams || !points || !indices || !colors || lineCount == 0) return;
  const bool inRange = std::all_of(indices, indices + 2 * lineCount, [&](u16 i) { return i < vertexCount; });
  TBX_ASSERT_MSG(inRange, "debug line index past the %u vertices", vertexCount);
  if (!inRange) return;
  std::vector<core::vector3df> positions(vertexCount);
  // The points are widened to three floats with Z at 0, to match the position stream that
  // draw3DLines also uses.
  for (u32 i = 0; i < vertexCount; ++i) positions[i].set(f32(points[i].X), f32(points[i].Y), 0.f);
  setDebugBuffer(mPositionBuffer, positions.data(), 12 * vertexCount);
  setDebugBuffer(mColorBuffer, colors, 4 * vertexCount);
  setDebugBuffer(mIndexBuffer, indices, 4 * lineCount);
  // The vertices written, not twice the line count: that could name vertices
  // that were never written.
  drawDebugLines(vertexCount, lineCount, vertexCount);
}

// Draws a quad with corners at -1 and 1 in X and Y. With identity transforms it covers the whole
// view; otherwise the current matrices place it. Colours run from lower left to upper left, lower
// right and upper right.
void IVideoDriver::drawScreenQuad(const SColor colors[4], bool identityTransforms) {
  if (!mQuadStreams) return;
  // World, view, projection: the order the matrices are set and put back.
  static const u32 kStates[3] = {ETS_WORLD, ETS_VIEW, ETS_PROJECTION};
  core::matrix4 saved[3];
  // Serves both to set the identities and to put the saved matrices back. mTransforms is updated
  // beside setTransformImpl, so the stored matrices agree with those handed to the implementation.
  const auto apply = [&](const core::matrix4* matrices) {
    for (u32 i = 0; i < 3; ++i) {
      core::aabbox3df box;
      box.reset(matrices[i][12], matrices[i][13], matrices[i][14]);
      setTransformImpl(kStates[i], matrices[i], box, 0);
      mTransforms[kStates[i]] = matrices[i];
      if (mFlags & EDF_IN_SCENE) flush(1);
    }
  };
  if (identityTransforms) {
    // All three matrices are saved before the first is replaced, since apply overwrites
    // mTransforms as it goes.
    for (u32 i = 0; i < 3; ++i) saved[i] = mTransforms[kStates[i]];
    const core::matrix4 identities[3];
    apply(identities);
  }
  struct SQuadVertex {
    f32 U, V;
    SColor Color;
    f32 X, Y, Z;
  };
  static_assert(sizeof(SQuadVertex) == 24, "quad vertices are 24 bytes");
  // The order is that of a triangle strip, lower right, upper right, lower left, upper left, so
  // the two triangles share the diagonal between the second and third vertices. V is 1 at the
  // bottom and 0 at the top.
  const SQuadVertex vertices[4] = {{1, 1, colors[2], 1, -1, 0},
                                   {1, 0, colors[3], 1, 1, 0},
                                   {0, 1, colors[0], -1, -1, 0},
                                   {0, 0, colors[1], -1, 1, 0}};
  setDebugBuffer(mPositionBuffer, vertices, sizeof(vertices));
  mQuadStreams->setVertexCount(4);
  drawPrimitives(mQuadStreams.get(), CPrimitiveStream(0, 4, EPT_TRIANGLE_STRIP));
  // The saved matrices were filled only under the same condition; applying them otherwise would
  // overwrite the caller's transforms.
  if (identityTransforms) apply(saved);
}

// Trims the destination to the clip rectangle and moves texture coordinates and corner colours in
// proportion. All work is done on copies, so a false result leaves every argument unchanged. The
// colours may be null.
bool IVideoDriver::clipImageRect(core::rect<s32>& destination, f32 textureRect[4], const core::rect<s32>& clip,
                                 SColor* colors) {
  core::rect<s32> d = destination;
  const core::rect<s32>& c = clip;
  // The comparisons are strict, so rectangles that merely share an edge are not rejected. A
  // destination from 0 to 10 against a clip from 10 to 20 gives a width of 0 and returns true.
  if (c.LowerRightCorner.X < d.UpperLeftCorner.X || c.LowerRightCorner.Y < d.UpperLeftCorner.Y ||
      d.LowerRightCorner.X < c.UpperLeftCorner.X || d.LowerRightCorner.Y < c.UpperLeftCorner.Y)
    return false;
  f32 tex[4] = {textureRect[0], textureRect[1], textureRect[2], textureRect[3]};
  SColor corner[4];
  if (colors) std::copy(colors, colors + 4, corner);
  const auto lerp = [](f32 a, f32 b, f32 t) { return a + (b - a) * t; };
  // Blends one corner's colour toward its neighbour by the fraction cut away. The corners are 0
  // upper left, 1 lower left, 2 lower right and 3 upper right. Channels are truncated, so going
  // from 0 to 255 by 0.25 gives 63.
  const auto move = [&](u32 from, u32 toward, f32 t) {
    if (!colors) return;
    t = std::clamp(t, 0.f, 1.f);
    const SColor a = corner[from], b = corner[toward];
    const auto channel = [&](u32 x, u32 y) {
      return static_cast<u32>(std::clamp(lerp(f32(x), f32(y), t), 0.f, 255.f));
    };
    corner[from] = SColor(channel(a.getAlpha(), b.getAlpha()), channel(a.getRed(), b.getRed()),
                          channel(a.getGreen(), b.getGreen()), channel(a.getBlue(), b.getBlue()));
  };
  // Each clipped edge divides by the size left; a size of 0 leaves nothing
  // to draw (and would divide by zero), so nothing changes then.
  if (c.LowerRightCorner.X < d.LowerRightCorner.X) {
    const s32 size = d.LowerRightCorner.X - d.UpperLeftCorner.X;
    if (size <= 0) return false;
    // The fraction is the part cut off, relative to the current size. A destination from 0 to 100
    // clipped at 75 gives 0.25, which moves a right texture edge of 1 to 0.75 when the left one is
    // 0.
    const f32 t = f32(d.LowerRightCorner.X - c.LowerRightCorner.X) / f32(size);
    tex[2] = lerp(tex[2], tex[0], t);
    move(3, 0, t);
    move(2, 1, t);
    d.LowerRightCorner.X = c.LowerRightCorner.X;
  }
  if (c.LowerRightCorner.Y < d.LowerRightCorner.Y) {
    const s32 size = d.LowerRightCorner.Y - d.UpperLeftCorner.Y;
    if (size <= 0) return false;
    const f32 t = f32(d.LowerRightCorner.Y - c.LowerRightCorner.Y) / f32(size);
    tex[3] = lerp(tex[3], tex[1], t);
    move(1, 0, t);
    move(2, 3, t);
    d.LowerRightCorner.Y = c.LowerRightCorner.Y;
  }
  if (d.UpperLeftCorner.X < c.UpperLeftCorner.X) {
    const s32 size = d.LowerRightCorner.X - d.UpperLeftCorner.X;
    if (size <= 0) return false;
    // The size already reflects the cut on the right, as do the texture edge and colours.
    // Continuing the example with a clip starting at 25, the fraction is 25 / 75, and the left
    // texture edge becomes a third of 0.75, that is 0.25.
    const f32 t = f32(c.UpperLeftCorner.X - d.UpperLeftCorner.X) / f32(size);
    tex[0] = lerp(tex[0], tex[2], t);
    move(0, 3, t);
    move(1, 2, t);
    d.UpperLeftCorner.X = c.UpperLeftCorner.X;
  }
  if (d.UpperLeftCorner.Y < c.UpperLeftCorner.Y) {
    const s32 size = d.LowerRightCorner.Y - d.UpperLeftCorner.Y;
    if (size <= 0) return false;
    const f32 t = f32(c.UpperLeftCorner.Y - d.UpperLeftCorner.Y) / f32(size);
    tex[1] = lerp(tex[1], tex[3], t);
    move(0, 1, t);
    move(3, 2, t);
    d.UpperLeftCorner.Y = c.UpperLeftCorner.Y;
  }
  // Results are written back only here, once no edge can fail any more.
  destination = d;
  std::copy(tex, tex + 4, textureRect);
  if (colors) std::copy(corner, corner + 4, colors);
  return true;
}

// Provides zeroed vertex memory with a matching stream set. Mode 0 takes a buffer from the pool,
// mode 1 goes through the client-data drawer, and any other mode returns 4 without touching the
// outputs. In mode 0, 16 means the held buffer already has data, 8 a failure and 4 a new buffer.
u32 IVideoDriver::acquireTemporaryBuffer(u32 mode, u32 first, u32 last, u32 attributes, CVertexStreamsPtr& streams,
                                         IBufferPtr& held) {
  // A last index at or below the first gives an empty range instead of a wrapped count.
  const u32 count = last > first ? last - first : 0;
  if (mode == 0) {
    if (held && held->getData()) return 16;
    if (mTemporaryBuffers.empty()) mTemporaryBuffers.push_back(makeDebugBuffer(this, EBK_VERTEX_DATA));
    const IBufferPtr buffer = mTemporaryBuffers.back();
    CVertexStreamsPtr set = CVertexStreams::createFromMask(attributes);
    if (!set || !buffer) return 8;
    // The stride comes out of the stream setup, so this must run before the storage is sized.
    const u16 stride = set->setupStreams(buffer, attributes);
    // The extra byte keeps the allocation non-empty for a count of 0 and isn't part of the stated
    // size: 4 vertices of 24 bytes allocate 97 bytes and report 96.
    buffer->reset(u32(stride) * count, new u8[u64(stride) * count + 1](), true);
    set->setVertexCount(count);
    streams = set;
    held = buffer;
    // The buffer leaves the pool only after everything has succeeded, so the failure return above
    // loses nothing. It comes back through releaseTemporaryBuffer.
    mTemporaryBuffers.pop_back();
    return 4;
  }
  if (mode == 1) {
    if (!mClientDataDrawer) mClientDataDrawer.reset(createClientDataDrawer());
    if (!mClientDataDrawer) return CClientDataDrawer::FAILED;
    // Data that is already held is not allocated again. The caller gets another stream set over
    // the same buffer, with the vertex count of the first allocation and not the one asked for
    // now.
    if (mClientDataDrawer->holdsData()) {
      mClientDataDrawer->setupStreams(attributes, streams);
      return CClientDataDrawer::DATA_HELD;
    }
    return mClientDataDrawer->allocate(count, attributes, streams);
  }
  return 4;
}

void IVideoDriver::releaseTemporaryBuffer(u32 mode, const CVertexStreamsPtr& streams, u32 attributes,
                                          IBufferPtr& held) {
  (void)attributes;
  if (mode == 0) {
    // If the caller no longer has the held buffer, it is recovered from the first stream of the
    // set.
    const IBufferPtr buffer = held ? held : (streams && streams->getStreamCount() ? streams->getStream(0).Buffer : nullptr);
    if (buffer) mTemporaryBuffers.push_back(buffer);
    // Clearing this lets the next mode 0 acquire take a pool buffer; a reference left here would
    // make it return 16.
    held = nullptr;
  } else if (mode == 1 && mClientDataDrawer) {
    mClientDataDrawer->release(streams);
  }
}

CClientDataDrawer* IVideoDriver::createClientDataDrawer() { return new CClientDataDrawer(this); }

// Copies count elements of 16 bytes between arrays whose strides may differ; bytes between
// elements are untouched. With strides of 32 and 16, element 2 goes from byte 32 to byte 64. The
// regions must not overlap, because memcpy does the copying.
void IVideoDriver::copyStrided16(void* destination, u32 destinationStride, const void* source, u32 sourceStride,
                                 u32 count) {
  auto* out = static_cast<u8*>(destination);
  const auto* in = static_cast<const u8*>(source);
  for (u32 i = 0; i < count; ++i) std::memcpy(out + size_t(destinationStride) * i, in + size_t(sourceStride) * i, 16);
}

// ---- the client-data drawer ----

u32 CClientDataDrawer::allocate(u32 vertexCount, u32 attributes, CVertexStreamsPtr& streams) {
  // The drawer's own members are set only after every step has succeeded, so a FAILED result
  // leaves both its state and the caller's streams as they were.
  CVertexStreamsPtr set = CVertexStreams::createFromMask(attributes);
  if (!set || !mDriver) return FAILED;
  SBufferDescription description;
  description.Usage = EBU_NONE;
  IBufferPtr buffer;
  if (!mDriver->createBuffer(buffer, description) || !buffer) return FAILED;
  const u16 stride = set->setupStreams(buffer, attributes);
  buffer->reset(u32(stride) * vertexCount, new u8[u64(stride) * vertexCount + 1](), true);
  set->setVertexCount(vertexCount);
  mBuffer = buffer;
  mVertexCount = vertexCount;
  streams = set;
  return OK;
}

// Lays a new stream set over the buffer kept by allocate, so it is meant for use while data is
// held. If no set can be made, the caller's pointer stays unchanged.
void CClientDataDrawer::setupStreams(u32 attributes, CVertexStreamsPtr& streams) {
  CVertexStreamsPtr set = CVertexStreams::createFromMask(attributes);
  if (!set) return;
  set->setupStreams(mBuffer, attributes);
  set->setVertexCount(mVertexCount);
  streams = set;
}

void CClientDataDrawer::release(const CVertexStreamsPtr& streams) {
  (void)streams;
  // Dropping the buffer and the count together keeps the two in step for the next allocate.
  mBuffer = nullptr;
  mVertexCount = 0;
}

}  // namespace orvane::video
