// Mesh scene nodes built in memory for the extension library's tests: buffers
// of the null driver over float positions (and normals) with 16-bit triangle
// lists, and the positions read back.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "orvane/core/vector3d.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CVertexStreams.h"
#include "support/clientBuffer.h"

namespace ext_test {

// Positions (and normals, when given, interleaved after each position) with
// the indices in the given index type and primitive type.
inline orvane::scene::CMeshBufferPtr MakeMeshBuffer(
    const std::vector<orvane::core::vector3df>& positions, const std::vector<uint16_t>& indices,
    const std::vector<orvane::core::vector3df>& normals = {},
    orvane::video::E_INDEX_TYPE indexType = orvane::video::EIT_16BIT,
    orvane::video::E_PRIMITIVE_TYPE primitiveType = orvane::video::EPT_TRIANGLES) {
  using namespace orvane::video;
  // Normals are optional as a whole: an empty list leaves them out. A list that is given needs an
  // entry for each position, because the loop below reads `normals[i]` for every position.
  const bool withNormals = !normals.empty();
  // Only the normal has a bit here; the position is put into stream 0 below whatever the mask is.
  const orvane::u32 mask = withNormals ? (1u << EVA_NORMAL) : 0u;
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(mask);
  std::vector<float> data;
  for (size_t i = 0; i < positions.size(); ++i) {
    data.insert(data.end(), {positions[i].X, positions[i].Y, positions[i].Z});
    if (withNormals) data.insert(data.end(), {normals[i].X, normals[i].Y, normals[i].Z});
  }
  const IBufferPtr vertices = orvane::test::ClientBuffer(EBK_VERTEX_DATA, data.data(), data.size() * sizeof(float));
  SVertexStream stream;
  stream.Buffer = vertices;
  stream.ValueType = EVAVT_FLOAT;
  stream.ArraySize = 3;
  // Three 4-byte floats make 12 bytes a vertex, and a normal after the position makes 24. With
  // normals, vertex 2 therefore has its position at byte 48 and its normal at byte 60.
  stream.Stride = static_cast<orvane::u16>(withNormals ? 24 : 12);
  streams->setStream(0, stream);
  if (withNormals) {
    // The normal stream reuses the descriptor: same buffer, type and stride, moved 12 bytes on to
    // skip the position.
    stream.Offset = 12;
    streams->setStream(streams->getStreamIndex(EVA_NORMAL), stream);
  }
  streams->setVertexCount(static_cast<orvane::u32>(positions.size()));
  std::vector<uint8_t> indexBytes;
  // Every index type other than `EIT_32BIT` is written with two bytes an index.
  const size_t width = indexType == EIT_32BIT ? 4 : 2;
  for (uint16_t index : indices) {
    const uint32_t wide = index;
    // Taking the first `width` bytes of the widened index relies on a little-endian machine, where
    // the low bytes come first. Index 258 gives 02 01 with 16-bit indices and 02 01 00 00 with
    // 32-bit ones.
    const auto* b = reinterpret_cast<const uint8_t*>(&wide);
    indexBytes.insert(indexBytes.end(), b, b + width);
  }
  const IBufferPtr indexBuffer = orvane::test::ClientBuffer(EBK_INDEX_DATA, indexBytes.data(), indexBytes.size());
  // The stream is given the number of indices, not of primitives, and the full vertex count: a
  // quad of two triangles passes 6 and 4.
  return orvane::scene::CMeshBufferPtr(new orvane::scene::CMeshBuffer(
      streams, CPrimitiveStream(indexBuffer, 0, static_cast<orvane::u32>(indices.size()), 0,
                                static_cast<orvane::u32>(positions.size()), indexType, primitiveType)));
}

inline boost::intrusive_ptr<orvane::scene::CSimpleMesh> MakeMesh(const orvane::scene::CMeshBufferPtr& buffer) {
  boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
  mesh->addMeshBuffer(buffer);
  // This must follow `addMeshBuffer`, so that the box takes in the buffer's positions.
  mesh->recalculateBoundingBox();
  return mesh;
}

// A mesh node of the kind over the mesh, named, under the parent (if any).
inline orvane::scene::ISceneNodePtr MakeMeshNode(const orvane::scene::IMeshPtr& mesh, const std::string& name,
                                                 orvane::scene::ISceneNode* parent = nullptr,
                                                 orvane::u32 type = orvane::scene::ESNT_COLLADA_MESH) {
  orvane::scene::ISceneNodePtr node(new orvane::scene::CMeshSceneNode(mesh, parent, -1, type));
  node->setName(name.c_str());
  return node;
}

// Float triple `index` of the stream as it is stored.
inline orvane::core::vector3df ReadTriple(const orvane::video::SVertexStream& stream, orvane::u32 index) {
  const auto* bytes = static_cast<const orvane::u8*>(stream.getBuffer()->getData());
  // A stride of 0 means tightly packed triples, 12 bytes apart.
  const orvane::u32 stride = stream.getStride() ? stream.getStride() : 12;
  orvane::core::vector3df value;
  // Copies 12 raw bytes over X, Y and Z, so the stream must hold three floats; nothing is
  // converted or range-checked. For the interleaved normals, index 2 reads from byte 12 + 2 * 24 =
  // 60.
  std::memcpy(&value.X, bytes + stream.getOffset() + index * stride, 12);
  return value;
}

inline orvane::core::vector3df ReadPosition(const orvane::scene::IMesh& mesh, orvane::u32 index,
                                            orvane::u32 buffer = 0) {
  return ReadTriple(mesh.getMeshBuffer(buffer)->getVertexStreams()->getPositionStream(), index);
}

// The buffer must have been built with normals; `index` counts vertices of that one buffer, not of
// the whole mesh.
inline orvane::core::vector3df ReadNormal(const orvane::scene::IMesh& mesh, orvane::u32 index,
                                          orvane::u32 buffer = 0) {
  return ReadTriple(mesh.getMeshBuffer(buffer)->getVertexStreams()->getNormalStream(), index);
}

}  // namespace ext_test
