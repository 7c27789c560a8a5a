/*
 * Copies vertex attributes and 16-bit indices out of mapped buffers into vectors that the caller
 * owns. Each function maps its buffer for the length of the call and answers with an empty vector
 * when there is no buffer or the mapping gives no data. Vertices are read all or none, while
 * indices are cut down to those the buffer holds.
 */
#include "Utils/MeshBufferReading.h"

#include <algorithm>
#include <cstring>

#include "orvane/scene/CMeshBuffer.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/SVertexStream.h"

// `components` floats of each of the first `count` elements of a stream;
// empty when the stream's buffer does not hold them all.
std::vector<float> ReadMeshVertexStream(const orvane::video::CVertexStreams& streams,
                                        const orvane::video::SVertexStreamEntry& stream, orvane::u32 components,
                                        orvane::u32 count) {
  std::vector<float> values;
  if (!stream.getBuffer() || count == 0 || stream.getArraySize() == 0) return values;
  orvane::video::SMappedVertexStream mapping;
  const orvane::u8* first = mapping.mapElements(&stream, orvane::video::EBA_READ, 0, count);
  if (first == nullptr) return values;
  const orvane::video::SScaleOffset* quantization = streams.getAttributeScaleOffset(stream.AttributeId);
  const orvane::u32 read = std::min<orvane::u32>(components, stream.getArraySize());
  // Sized by the components asked for, not by those read: a two-component stream read with three
  // gives x, y, 0 for each vertex.
  values.assign(static_cast<size_t>(count) * components, 0.0f);
  // A quantised float stream must take the slower path below, because its scale and offset still
  // have to be applied.
  if (stream.getValueType() == orvane::video::EVAVT_FLOAT && quantization == nullptr) {
    // Plain floats: copied element by element.
    const size_t bytes = static_cast<size_t>(read) * sizeof(float);
    for (orvane::u32 v = 0; v < count; ++v)
      std::memcpy(&values[static_cast<size_t>(v) * components],
                  first + static_cast<size_t>(v) * stream.getStride(), bytes);
    return values;
  }
  for (orvane::u32 v = 0; v < count; ++v) {
    const orvane::u8* element = first + static_cast<size_t>(v) * stream.getStride();
    for (orvane::u32 c = 0; c < read; ++c) {
      float value = orvane::video::readVertexComponent(element, stream.getValueType(), c);
      // Only the first three components are scaled back, a fourth stays as decoded. With scale 0.5
      // and offset 10, a stored 4 becomes 12.
      if (quantization != nullptr && c < 3) value = value * quantization->Scale[c] + quantization->Offset[c];
      values[static_cast<size_t>(v) * components + c] = value;
    }
  }
  return values;
}

// The 16-bit triangle indices of a buffer that its index buffer holds.
std::vector<orvane::u16> ReadMeshIndices16(const orvane::scene::CMeshBuffer& buffer) {
  std::vector<orvane::u16> indices;
  const orvane::video::CPrimitiveStream& primitives = buffer.getPrimitiveStream();
  if (!primitives.getIndexBuffer() || primitives.getIndexType() != orvane::video::EIT_16BIT) return indices;
  const orvane::u64 bytes = primitives.getIndexBuffer()->getSize();
  const orvane::u64 firstByte = static_cast<orvane::u64>(primitives.getFirstIndex()) * 2u;
  // With first index 6 the data starts at byte 12, so a 20-byte buffer holds (20 - 12) / 2 = 4
  // indices and a count of 10 is cut to 4. The comparison keeps the unsigned subtraction from
  // wrapping.
  const orvane::u64 held = bytes > firstByte ? (bytes - firstByte) / 2u : 0;
  const orvane::u64 count = std::min<orvane::u64>(primitives.getIndexCount(), held);
  const orvane::video::SMappedConstBuffer mapping(primitives.getIndexBuffer());
  if (mapping.getData() == nullptr) return indices;
  const auto* first = static_cast<const orvane::u8*>(mapping.getData()) + firstByte;
  indices.resize(static_cast<size_t>(count));
  // Joined from single bytes, low byte first, so neither alignment nor the host's byte order
  // matters: 0x34, 0x12 gives 0x1234.
  for (size_t i = 0; i < indices.size(); ++i)
    indices[i] = static_cast<orvane::u16>(first[i * 2] | (first[i * 2 + 1] << 8));
  return indices;
}
