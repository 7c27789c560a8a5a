// The batching object of a shader: it lays out the batch's vertex format,
// makes the material that draws a batch, decides which materials may join
// it, and appends one draw's geometry, in world space, to the batch.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/CMaterialVertexAttributeMap.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::video {

class CBatchMeshBuffer;
class CMaterial;
class IVideoDriver;
using CMaterialPtr = boost::intrusive_ptr<CMaterial>;

// The draw to append.
struct SBatchAppendSource {
  const CVertexStreams* VertexStreams = nullptr;
  const CPrimitiveStream* Primitives = nullptr;
  const CMaterial* Material = nullptr;  // the batching snapshot of the draw's material
  const u8* AttributeTable = nullptr;  // per attribute the stream index, 255 for none
  u32 VertexStart = 0;
  u32 VertexEnd = 0;
  u32 FirstTriangle = 0;
  u32 TriangleCount = 0;
  // The bytes last, together: a record with padding between its members is
  // cleared whole before its members are written, on every draw.
  u8 Technique = 0;
  u8 InstanceId = 0;
};

// Where it goes in the batch.
struct SBatchAppendDestination {
  CVertexStreams* VertexStreams = nullptr;
  CPrimitiveStream* Primitives = nullptr;
  const CMaterial* Material = nullptr;  // the batch material
  const u8* AttributeTable = nullptr;
  u32 VertexStart = 0;
  u32 VertexEnd = 0;
  u32 FirstTriangle = 0;
  u32 EndTriangle = 0;
  s32 Reserved = -1;
};

// Receives a batch's vertex layout: begin, one call per attribute (its
// number, byte offset, component type and count), then the vertex size;
// what end answers is the description's result.
class IVertexLayoutBuilder {
 public:
  virtual ~IVertexLayoutBuilder() = default;
  virtual void begin() = 0;
  virtual void addAttribute(u8 attribute, u32 offset, u16 valueType, u8 count) = 0;
  virtual bool end(u32 vertexSize) = 0;
};

class IShaderBatcher : public IReferenceCounted {
 public:
  // Writes the draw's vertices (transformed by the driver's world matrix)
  // and its indices (rebased onto the destination vertices); false when the
  // draw cannot be batched.
  virtual bool appendGeometry(const SBatchAppendSource& source, const SBatchAppendDestination& destination,
                              IVideoDriver* driver) = 0;
  virtual void makeBatchMaterial(CMaterialPtr& out, const CMaterialPtr& material, u8 technique) = 0;
  // The map from the batch's attributes to its stream indices.
  virtual void getAttributeMap(CMaterialVertexAttributeMapPtr& out) = 0;
  // Lays the batching format out in the buffer (streams, stride, signature).
  virtual void attachBatchBuffer(CBatchMeshBuffer* buffer) = 0;
  virtual bool isCompatible(const CMaterialPtr& material, u8 technique) = 0;
  // Semantics (bit n for semantic n) left out of a material's hash code.
  virtual u64 getVertexAttributeMask() const = 0;
};

using IShaderBatcherPtr = boost::intrusive_ptr<IShaderBatcher>;

}  // namespace orvane::video
