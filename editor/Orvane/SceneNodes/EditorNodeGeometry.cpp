// Buffers and streams of the self-built editor nodes.
#include "Orvane/SceneNodes/EditorNodeGeometry.h"

#include <cstddef>

#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SVertexStream.h"

orvane::video::CVertexStreamsPtr CreateColoredVertexStreams(orvane::video::IVideoDriver& driver,
                                                            orvane::u32 vertexCount,
                                                            orvane::video::IBufferPtr& vertices) {
  using namespace orvane::video;
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << EVA_COLOR0);
  SBufferDescription description;
  description.Kind = EBK_VERTEX_DATA;
  description.Usage = EBU_NONE;
  if (!streams || !driver.createBuffer(vertices, description) || !vertices) return nullptr;
  if (vertexCount > 0) {
    const orvane::u32 size = vertexCount * sizeof(SColoredVertex);
    vertices->reset(size, new orvane::u8[size](), true);
  }
  SVertexStream position;
  position.Buffer = vertices;
  position.Offset = offsetof(SColoredVertex, Position);
  position.ValueType = EVAVT_FLOAT;
  position.ArraySize = 3;
  position.Stride = sizeof(SColoredVertex);
  streams->setStream(0, position);
  SVertexStream color;
  color.Buffer = vertices;
  color.Offset = offsetof(SColoredVertex, Color);
  color.ValueType = EVAVT_UBYTE;
  color.ArraySize = 4;
  color.Stride = sizeof(SColoredVertex);
  streams->setStream(1, color);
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
