// Buffers and streams of the self-built editor nodes.
#include "Orvane/SceneNodes/EditorNodeGeometry.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SVertexStream.h"

// For the colour of a 16-byte vertex this gives offset 12, four components and stride 16; the
// position has offset 0, three components and the same stride.
orvane::video::SVertexStream DescribeInterleavedStream(const orvane::video::IBufferPtr& buffer,
                                                       orvane::u32 offset, orvane::u16 valueType,
                                                       orvane::u8 components, orvane::u16 stride) {
  orvane::video::SVertexStream stream;
  stream.Buffer = buffer;
  stream.Offset = offset;
  stream.ValueType = valueType;
  stream.ArraySize = components;
  stream.Stride = stride;
  return stream;
}

// Replaces the caller's `vertices` with the new buffer and returns streams that refer to that same
// buffer, so what the caller later writes through `vertices` is what the streams describe. Returns
// null on failure, and callers have to test for it.
orvane::video::CVertexStreamsPtr CreateColoredVertexStreams(orvane::video::IVideoDriver& driver,
                                                            orvane::u32 vertexCount,
                                                            orvane::video::IBufferPtr& vertices) {
  using namespace orvane::video;
  using orvane::u16;
  using orvane::u32;
  using orvane::u8;
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << EVA_COLOR0);
  SBufferDescription description;
  description.Kind = EBK_VERTEX_DATA;
  description.Usage = EBU_NONE;
  // The streams are tested first, so no buffer is requested from the driver when they could not be
  // made.
  if (!streams || !driver.createBuffer(vertices, description) || !vertices) return nullptr;
  // With a count of 0 the buffer exists without data. The grid node starts this way and supplies a
  // block of its own for each build.
  if (vertexCount > 0) {
    const orvane::u32 size = vertexCount * sizeof(SColoredVertex);
    // The trailing parentheses zero the array, so vertices not written yet hold defined values.
    // The buffer takes the array over and the caller must not delete it.
    vertices->reset(size, new orvane::u8[size](), true);
  }
  // Both streams interleave on the one buffer, 16 bytes a vertex.
  const auto describe = [&](u32 offset, u16 valueType, u8 components) {
    return DescribeInterleavedStream(vertices, offset, valueType, components, sizeof(SColoredVertex));
  };
  streams->setStream(0, describe(offsetof(SColoredVertex, Position), EVAVT_FLOAT, 3));
  streams->setStream(1, describe(offsetof(SColoredVertex, Color), EVAVT_UBYTE, 4));
  streams->setVertexCount(vertexCount);
  return streams;
}

orvane::video::IBufferPtr CreateEmptyBuffer(orvane::video::IVideoDriver& driver, orvane::u16 kind) {
  orvane::video::SBufferDescription description;
  description.Kind = kind;
  description.Usage = orvane::video::EBU_NONE;
  orvane::video::IBufferPtr buffer;
  if (!driver.createBuffer(buffer, description)) return nullptr;
  return buffer;
}

// Disposes of `data` on every path, so the caller must not touch or delete it afterwards, even
// when the buffer is null.
void GiveBufferData(const orvane::video::IBufferPtr& buffer, orvane::u8* data, orvane::u32 size) {
  if (!buffer) {
    delete[] data;
    return;
  }
  // An empty array still has to be deleted here, since the buffer is reset with a null pointer and
  // would never see it.
  if (size == 0) {
    delete[] data;
    data = nullptr;
  }
  buffer->reset(size, data, true);
}

// Unlike the vertex buffer, this one receives its zeroed storage through the description at
// creation. A cylinder of 8 sectors asks for 192 indices, which is 384 bytes.
orvane::video::IBufferPtr CreateIndexBuffer(orvane::video::IVideoDriver& driver, orvane::u32 indexCount) {
  using namespace orvane::video;
  const orvane::u32 size = indexCount * sizeof(orvane::u16);
  SBufferDescription description;
  description.Kind = EBK_INDEX_DATA;
  description.Usage = EBU_NONE;
  description.Size = size;
  description.ClientData = new orvane::u8[size]();
  description.TakeOwnership = 1;
  description.HostBufferCount = 1;
  IBufferPtr buffer;
  if (!driver.createBuffer(buffer, description)) {
    // Ownership passes to the buffer with a successful call, so on failure the array is still
    // freed here.
    delete[] static_cast<orvane::u8*>(description.ClientData);
    return nullptr;
  }
  return buffer;
}

// The positions in the array are the list numbers used throughout the nodes: 0 for opaque, 1 for
// translucent.
void CreateEditorNodeMaterials(orvane::video::IVideoDriver& driver,
                               orvane::video::CMaterialPtr materials[2]) {
  orvane::video::CMaterialRendererManager* renderers = driver.getMaterialRendererManager();
  materials[0] = renderers->createMaterialInstance(&driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0,
                                                   "Unlit Non Textured");
  materials[1] = renderers->createMaterialInstance(&driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND, 0,
                                                   "Unlit Non Textured Blend");
}

void QueueEditorNodeLists(orvane::scene::ISceneNode& node, const orvane::video::CMaterialPtr materials[2],
                          const orvane::s32 indexCounts[2]) {
  orvane::scene::CSceneManager* scene = node.getSceneManager();
  if (!node.isTrulyVisible() || scene == nullptr) return;
  for (orvane::u32 list = 0; list < 2; ++list) {
    // Counts of 96 and 0, as in a freshly initialised cylinder, queue buffer 1 alone.
    if (indexCounts[list] <= 0) continue;
    orvane::video::CMaterialPtr material = materials[list];
    // The number list + 1 comes back as the argument that the node's render() compares with its
    // own buffer constants.
    scene->drawNodeBuffer(&node, nullptr, material, list + 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                          orvane::scene::NO_LAYER_OVERRIDE);
  }
}

// The caller sets the world transform beforehand and passes a positive index count, because a
// negative one would turn into a huge unsigned value in the cast.
void DrawEditorNodeList(orvane::video::IVideoDriver& driver, const orvane::video::CMaterialPtr& material,
                        const orvane::video::CVertexStreams* streams,
                        const orvane::video::IBufferPtr& indices, orvane::s32 indexCount,
                        orvane::u32 vertexCount) {
  driver.setMaterial(material);
  driver.drawPrimitives(streams, orvane::video::CPrimitiveStream(
                                     indices, 0, static_cast<orvane::u32>(indexCount), 0, vertexCount,
                                     orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLES));
}

// Writes 24 vertices instead of 8 shared corners, because a corner belongs to three faces that may
// differ in colour. `out` must have room for all of them.
void WriteEditorBoxVertices(SColoredVertex* out, float hx, float hy, float h,
                            const orvane::video::SColor faceColors[6]) {
  // Within a face the corners run around the quad so that the forward order (first, second, third)
  // faces out of the box. WriteEditorBoxFaceIndices() relies on this order.
  const orvane::core::vector3df corners[24] = {
      {-hx, -hy, h}, {hx, -hy, h},  {hx, hy, h},  {-hx, hy, h},    // top
      {-hx, -hy, 0}, {-hx, hy, 0},  {hx, hy, 0},  {hx, -hy, 0},    // bottom
      {-hx, -hy, 0}, {-hx, -hy, h}, {-hx, hy, h}, {-hx, hy, 0},    // side 1 (-X)
      {-hx, hy, 0},  {-hx, hy, h},  {hx, hy, h},  {hx, hy, 0},     // side 2 (+Y)
      {hx, -hy, 0},  {hx, hy, 0},   {hx, hy, h},  {hx, -hy, h},    // side 3 (+X)
      {-hx, -hy, 0}, {hx, -hy, 0},  {hx, -hy, h}, {-hx, -hy, h}};  // side 4 (-Y)
  // Four consecutive vertices share a face: vertices 8 to 11 give i / 4 = 2, the -X side.
  for (int i = 0; i < 24; ++i) out[i] = SColoredVertex{corners[i], faceColors[i / 4]};
}

// Continues from the given counts and advances them, so a caller that rebuilds its lists sets both
// counts to 0 first.
void WriteEditorBoxFaceIndices(orvane::u16* lists[2], orvane::s32 counts[2],
                               const orvane::video::SColor faceColors[6], const orvane::s32 faceModes[6]) {
  using orvane::u16;
  for (int face = 0; face < 6; ++face) {
    const int list = faceColors[face].getAlpha() == 255 ? 0 : 1;
    // For face 2 the base is 8: mode 1 appends 8, 9, 10, 10, 11, 8 and mode 2 appends 8, 10, 9,
    // 10, 8, 11. Both describe the same two triangles with opposite winding.
    const u16 b = static_cast<u16>(4 * face);
    const auto append = [&](std::initializer_list<u16> indices) {
      for (u16 index : indices) lists[list][counts[list]++] = index;
    };
    const orvane::s32 mode = faceModes[face];
    if (mode == 2 || mode == 3) append({b, u16(b + 2), u16(b + 1), u16(b + 2), b, u16(b + 3)});
    if (mode == 1 || mode == 3) append({b, u16(b + 1), u16(b + 2), u16(b + 2), u16(b + 3), b});
  }
}

// Copies the caller's arrays into new buffers, so they may be freed once this returns. The indices
// are not checked against the vertex count.
boost::intrusive_ptr<orvane::scene::CMeshBuffer> CreateColoredMeshBuffer(
    orvane::video::IVideoDriver& driver, const SColoredVertex* vertices, orvane::u32 vertexCount,
    const orvane::u16* indices, orvane::u32 indexCount, orvane::video::E_PRIMITIVE_TYPE type) {
  using namespace orvane::video;
  if (vertexCount == 0 || indexCount == 0) return nullptr;
  IBufferPtr vertexBuffer;
  const CVertexStreamsPtr streams = CreateColoredVertexStreams(driver, vertexCount, vertexBuffer);
  const IBufferPtr indexBuffer = CreateIndexBuffer(driver, indexCount);
  // Null streams also cover a missing vertex buffer, as CreateColoredVertexStreams() returns null
  // in that case.
  if (!streams || !indexBuffer) return nullptr;
  {
    // The block ends this mapping before the index buffer is mapped and before the mesh buffer is
    // put together.
    SMappedBuffer mapping(vertexBuffer, EBA_WRITE);
    if (mapping.getData() == nullptr) return nullptr;
    std::memcpy(mapping.getData(), vertices, vertexCount * sizeof(SColoredVertex));
  }
  {
    SMappedBuffer mapping(indexBuffer, EBA_WRITE);
    if (mapping.getData() == nullptr) return nullptr;
    std::memcpy(mapping.getData(), indices, indexCount * sizeof(orvane::u16));
  }
  return boost::intrusive_ptr<orvane::scene::CMeshBuffer>(new orvane::scene::CMeshBuffer(
      streams, CPrimitiveStream(indexBuffer, 0, indexCount, 0, vertexCount, EIT_16BIT, type)));
}
