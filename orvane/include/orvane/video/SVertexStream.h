// One vertex attribute's stream (buffer, offset, component type and count,
// stride), the attribute and component-type names, and the scoped mapping of
// a stream's buffer that batching reads and writes through.
#pragma once

#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {

enum E_VERTEX_ATTRIBUTE : u8 {
  EVA_POSITION = 0,
  EVA_TEXCOORD0 = 1,
  EVA_TEXCOORD13 = 14,
  EVA_NORMAL = 15,
  EVA_COLOR0 = 16,
  EVA_COLOR1 = 17,
  EVA_TANGENT0 = 18,
  EVA_TANGENT3 = 21,
  EVA_BINORMAL0 = 22,
  EVA_BINORMAL3 = 25,
  EVA_SKIN_WEIGHTS = 26,
  EVA_SKIN_INDICES = 27,
  EVA_CUSTOM = 28,
  EVA_INSTANCE_ID = 29,
  EVA_COUNT = 30,
  EVA_UNKNOWN = 255,
};

// Component types of a stream.
enum E_VERTEX_ATTRIBUTE_VALUE_TYPE : u16 {
  EVAVT_BYTE = 0,
  EVAVT_UBYTE = 1,
  EVAVT_SHORT = 2,
  EVAVT_USHORT = 3,
  EVAVT_INT = 4,
  EVAVT_UINT = 5,
  EVAVT_FLOAT = 6,
  EVAVT_COUNT = 7,
  EVAVT_NONE = 255,  // an empty stream entry
};

// "position", "texcoord0" ... "instance_id"; "unknown" for anything else.
const char* getVertexAttributeName(u8 attribute);
// The same names in a null-terminated table.
const char* const* getVertexAttributeNames();
// "Byte" ... "Float"; "unknown" for anything else.
const char* getVertexAttributeValueTypeName(u16 valueType);
// Bytes of one component; 0 for a value outside the table. Inline: batching
// asks it for every stream of every draw it appends.
inline u32 getVertexAttributeValueTypeSize(u16 valueType) {
  constexpr u32 SIZES[EVAVT_COUNT] = {1, 1, 2, 2, 4, 4, 4};
  return valueType < EVAVT_COUNT ? SIZES[valueType] : 0;
}
// The format setupStreams lays an attribute out with.
void getDefaultVertexAttributeFormat(u8 attribute, u16& valueType, u8& arraySize);

// The public description of one stream.
struct SVertexStream {
  IBufferPtr Buffer;
  u32 Offset = 0;  // bytes from the buffer's start to the first element
  u16 ValueType = EVAVT_NONE;
  u8 ArraySize = 0;
  u8 Flags = 0;
  u16 Stride = 0;  // bytes between elements
  // 0 for per-vertex data; n for per-instance data that advances every n
  // instances.
  u8 Divisor = 0;

  const IBufferPtr& getBuffer() const { return Buffer; }
  u32 getOffset() const { return Offset; }
  u16 getValueType() const { return ValueType; }
  u8 getArraySize() const { return ArraySize; }
  u16 getStride() const { return Stride; }
  u8 getDivisor() const { return Divisor; }
  // Bytes of one element.
  u32 getElementSize() const { return getVertexAttributeValueTypeSize(ValueType) * ArraySize; }
  // Whether elements [first, end) lie inside the buffer.
  bool coversVertices(u32 first, u32 end) const {
    if (!Buffer) return false;
    if (end <= first) return true;
    // end <= getHeldVertexCount(), without its division: the last vertex's
    // element ends inside the buffer (batching asks this per item and stream).
    const u64 size = Buffer->getSize();
    const u64 element = getElementSize();
    if (size < u64(Offset) + element) return false;
    return u64(end - 1) * Stride <= size - Offset - element;
  }
  // How many elements lie wholly inside the buffer (0 without one; every
  // index for a stride of 0 when the one element fits).
  u32 getHeldVertexCount() const;
};

// A copy of the stream (sharing its buffer) whose flag byte is 0.
inline SVertexStream copyVertexStream(const SVertexStream& stream) {
  SVertexStream copy = stream;
  copy.Flags = 0;
  return copy;
}

// A stream entry of a set: the description and the attribute it carries.
struct SVertexStreamEntry : SVertexStream {
  u16 AttributeId = EVA_UNKNOWN;
};

// Maps a stream's whole buffer and points at its first element; unmaps when
// it ends or maps another stream.
class SMappedVertexStream {
 public:
  SMappedVertexStream() = default;
  SMappedVertexStream(const SVertexStream* stream, E_BUFFER_ACCESS access, u32 flags = 0) {
    map(stream, access, flags);
  }
  ~SMappedVertexStream() { unmap(); }
  SMappedVertexStream(const SMappedVertexStream&) = delete;
  SMappedVertexStream& operator=(const SMappedVertexStream&) = delete;

  // Null (after the report) when the buffer gives no pointer.
  u8* map(const SVertexStream* stream, E_BUFFER_ACCESS access, u32 flags = 0);
  // Maps only the bytes of elements [first, first + count) and points at
  // element `first`. Null, without a report, when the count is 0, the stride
  // is 0, the elements do not lie inside the buffer or it gives no pointer.
  u8* mapElements(const SVertexStream* stream, E_BUFFER_ACCESS access, u32 first, u32 count, u32 flags = 0);
  void unmap();
  bool isMapped() const { return Ptr != nullptr; }
  const SVertexStream* getStream() const { return Stream; }
  u8* get() const { return Ptr; }

 private:
  const SVertexStream* Stream = nullptr;
  u8* Ptr = nullptr;
};

// One component of a stream element as a float (integers as they are).
f32 readVertexComponent(const u8* element, u16 valueType, u32 component);
// The smallest box holding the elements' first three components (fewer
// components read as 0); an empty box for no element.
void computeComponentBox(const u8* first, u16 valueType, u8 componentCount, u32 stride, u32 count,
                         core::aabbox3df& box);

}  // namespace orvane::video
