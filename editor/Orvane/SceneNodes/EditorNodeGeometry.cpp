// Buffers and streams of the self-built editor nodes.
#include "Orvane/SceneNodes/EditorNodeGeometry.h"

#include <cstddef>

#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SVertexStream.h"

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
    SVertexStream stream;
    stream.Buffer = vertices;
    stream.Offset = offset;
    stream.ValueType = valueType;
    stream.ArraySize = components;
    stream.Stride = sizeof(SColoredVertex);
    return stream;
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
