// Buffers and streams of the self-built editor nodes.
#include "Orvane/SceneNodes/EditorNodeGeometry.h"

#include <cstddef>
#include <cstring>

#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SVertexStream.h"

orvane::video::SVertexStream DescribeInterleavedStream(const orvane::video::IBufferPtr& buffer, orvane::u32 offset,
                                                       orvane::u16 valueType, orvane::u8 components,
                                                       orvane::u16 stride) {
  orvane::video::SVertexStream stream;
  stream.Buffer = buffer;
  stream.Offset = offset;
  stream.ValueType = valueType;
  stream.ArraySize = components;
  stream.Stride = stride;
  return stream;
}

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
  if (!streams || !driver.createBuffer(vertices, description) || !vertices) return nullptr;
  if (vertexCount > 0) {
    const orvane::u32 size = vertexCount * sizeof(SColoredVertex);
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
    delete[] static_cast<orvane::u8*>(description.ClientData);
    return nullptr;
  }
  return buffer;
}

void CreateEditorNodeMaterials(orvane::video::IVideoDriver& driver, orvane::video::CMaterialPtr materials[2]) {
  orvane::video::CMaterialRendererManager* renderers = driver.getMaterialRendererManager();
  materials[0] =
      renderers->createMaterialInstance(&driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0, "Unlit Non Textured");
  materials[1] = renderers->createMaterialInstance(&driver, orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND, 0,
                                                   "Unlit Non Textured Blend");
}

void QueueEditorNodeLists(orvane::scene::ISceneNode& node, const orvane::video::CMaterialPtr materials[2],
                          const orvane::s32 indexCounts[2]) {
  orvane::scene::CSceneManager* scene = node.getSceneManager();
  if (!node.isTrulyVisible() || scene == nullptr) return;
  for (orvane::u32 list = 0; list < 2; ++list) {
    if (indexCounts[list] <= 0) continue;
    orvane::video::CMaterialPtr material = materials[list];
    scene->drawNodeBuffer(&node, nullptr, material, list + 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                          orvane::scene::NO_LAYER_OVERRIDE);
  }
}

void DrawEditorNodeList(orvane::video::IVideoDriver& driver, const orvane::video::CMaterialPtr& material,
                        const orvane::video::CVertexStreams* streams, const orvane::video::IBufferPtr& indices,
                        orvane::s32 indexCount, orvane::u32 vertexCount) {
  driver.setMaterial(material);
  driver.drawPrimitives(streams, orvane::video::CPrimitiveStream(indices, 0, static_cast<orvane::u32>(indexCount), 0,
                                                                 vertexCount, orvane::video::EIT_16BIT,
                                                                 orvane::video::EPT_TRIANGLES));
}

boost::intrusive_ptr<orvane::scene::CMeshBuffer> CreateColoredMeshBuffer(orvane::video::IVideoDriver& driver,
                                                                         const SColoredVertex* vertices,
                                                                         orvane::u32 vertexCount,
                                                                         const orvane::u16* indices,
                                                                         orvane::u32 indexCount,
                                                                         orvane::video::E_PRIMITIVE_TYPE type) {
  using namespace orvane::video;
  if (vertexCount == 0 || indexCount == 0) return nullptr;
  IBufferPtr vertexBuffer;
  const CVertexStreamsPtr streams = CreateColoredVertexStreams(driver, vertexCount, vertexBuffer);
  const IBufferPtr indexBuffer = CreateIndexBuffer(driver, indexCount);
  if (!streams || !indexBuffer) return nullptr;
  {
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
