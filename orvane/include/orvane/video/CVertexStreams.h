// The vertex streams a draw reads: per vertex attribute the buffer, offset,
// component type, count and stride, with the set's vertex count.
#pragma once

#include <array>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {

enum E_VERTEX_ATTRIBUTE : u8 {
  EVA_POSITION = 0,
  EVA_TEXCOORD0 = 1,
  EVA_NORMAL = 15,
  EVA_COLOR0 = 16,
  EVA_COLOR1 = 17,
  EVA_TANGENT0 = 18,
  EVA_BINORMAL0 = 22,
  EVA_SKIN_WEIGHTS = 26,
  EVA_SKIN_INDICES = 27,
  EVA_CUSTOM = 28,
  EVA_INSTANCE_ID = 29,
  EVA_COUNT = 30,
  EVA_UNKNOWN = 255,
};

// "position", "texcoord0" ... "instance_id"; "unknown" for anything else.
const char* getVertexAttributeName(u8 attribute);
// The same names in a null-terminated table.
const char* const* getVertexAttributeNames();

// One attribute's stream.
struct SVertexStream {
  IBufferPtr Buffer;
  u32 Offset = 0;
  u8 ComponentType = 0;
  u8 ComponentCount = 0;
  u16 Stride = 0;
};

class CVertexStreams : public virtual IReferenceCounted {
 public:
  // attributeMask: bit n set for each attribute n the set carries.
  explicit CVertexStreams(u64 attributeMask = 0, u32 vertexCount = 0)
      : mAttributeMask(attributeMask), mVertexCount(vertexCount) {}

  u64 getAttributeMask() const { return mAttributeMask; }
  bool hasAttribute(u8 attribute) const {
    return attribute < EVA_COUNT && (mAttributeMask >> attribute) & 1u;
  }
  u32 getVertexCount() const { return mVertexCount; }
  void setVertexCount(u32 count) { mVertexCount = count; }

  // Null for an attribute outside the set.
  SVertexStream* getStream(u8 attribute) { return hasAttribute(attribute) ? &mStreams[attribute] : nullptr; }
  const SVertexStream* getStream(u8 attribute) const {
    return hasAttribute(attribute) ? &mStreams[attribute] : nullptr;
  }

 private:
  u64 mAttributeMask;
  u32 mVertexCount;
  std::array<SVertexStream, EVA_COUNT> mStreams;
};

using CVertexStreamsPtr = boost::intrusive_ptr<CVertexStreams>;

}  // namespace orvane::video
