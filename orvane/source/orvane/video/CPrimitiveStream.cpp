// Primitive counts, the range checks a draw runs against its vertex and index
// buffers, and the triangle lists made from strips, fans, lists and quads,
// from vertex numbers or from indices.
#include "orvane/video/CPrimitiveStream.h"

#include <cstdint>
#include <cstring>

#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

template <class T>
T* advance(T* out, u32 stride) {
  return reinterpret_cast<T*>(reinterpret_cast<u8*>(out) + stride);
}

template <class T>
inline T* put(T* out, u32 stride, u32 a, u32 b, u32 c) {
  out[0] = static_cast<T>(a);
  out[1] = static_cast<T>(b);
  out[2] = static_cast<T>(c);
  return advance(out, stride);
}

// Vertex numbers as they are (plus the offset).
struct SVertexNumbers {
  u32 Offset;
  u32 operator()(u32 i) const { return i + Offset; }
};

// The i-th index of the data (plus the offset).
template <class In>
struct SIndices {
  const In* Data;
  u32 Offset;
  u32 operator()(u32 i) const { return u32(Data[i]) + Offset; }
};

// Triangles of primitives [first, end); Indexed picks the winding of odd
// strip triangles.
template <bool Indexed, class T, class Fetch>
T* triangulate(u16 type, u32 first, u32 end, T* out, u32 stride, Fetch v) {
  switch (type) {
    case EPT_POINTS:
    case EPT_LINE_STRIP:
    case EPT_LINE_LOOP:
    case EPT_LINES:
      return out;
    case EPT_TRIANGLE_STRIP:
      for (u32 k = first; k < end; ++k) {
        if ((k & 1u) == 0)
          out = put(out, stride, v(k), v(k + 1), v(k + 2));
        else if (Indexed)
          out = put(out, stride, v(k + 1), v(k), v(k + 2));
        else
          out = put(out, stride, v(k), v(k + 2), v(k + 1));
      }
      return out;
    case EPT_TRIANGLE_FAN: {
      const u32 hub = v(0);
      for (u32 k = first; k < end; ++k) out = put(out, stride, hub, v(k + 1), v(k + 2));
      return out;
    }
    case EPT_TRIANGLES:
      for (u32 k = first; k < end; ++k) out = put(out, stride, v(3 * k), v(3 * k + 1), v(3 * k + 2));
      return out;
    case EPT_QUAD_STRIP:
      for (u32 k = first; k < end; ++k) {
        const u32 s = 2 * k;
        out = put(out, stride, v(s), v(s + 1), v(s + 2));
        if (Indexed)
          out = put(out, stride, v(s + 2), v(s + 1), v(s + 3));
        else
          out = put(out, stride, v(s + 1), v(s + 3), v(s + 2));
      }
      return out;
    case EPT_QUADS:
      for (u32 k = first; k < end; ++k) {
        const u32 q = 4 * k;
        out = put(out, stride, v(q + 1), v(q), v(q + 2));
        out = put(out, stride, v(q + 2), v(q), v(q + 3));
      }
      return out;
    default:
      TBX_ASSERT_MSG(false, "invalid primitive type %u", type);
      return out;
  }
}

template <class T>
T* appendIndexed(u16 type, u32 first, u32 end, u16 indexType, const void* in, T* out, u32 stride,
                 u32 vertexOffset) {
  if (first >= end) return out;
  // A 16-bit list copied into a packed 16-bit list needs no conversion.
  if (sizeof(T) == 2 && indexType == EIT_16BIT && type == EPT_TRIANGLES && stride == 6) {
    const u16* from = static_cast<const u16*>(in) + 3 * size_t(first);
    const size_t count = size_t(end - first) * 3;
    if (vertexOffset == 0) {
      std::memcpy(out, from, count * 2);
    } else {
      // Rebased in one flat loop the compiler vectorizes.
      u16* to = reinterpret_cast<u16*>(out);
      for (size_t i = 0; i < count; ++i) to[i] = static_cast<u16>(u32(from[i]) + vertexOffset);
    }
    return advance(out, (end - first) * 6);
  }
  switch (indexType) {
    case EIT_8BIT:
      return triangulate<true>(type, first, end, out, stride, SIndices<u8>{static_cast<const u8*>(in), vertexOffset});
    case EIT_16BIT:
      return triangulate<true>(type, first, end, out, stride,
                               SIndices<u16>{static_cast<const u16*>(in), vertexOffset});
    case EIT_32BIT:
      return triangulate<true>(type, first, end, out, stride,
                               SIndices<u32>{static_cast<const u32*>(in), vertexOffset});
    default:
      TBX_ASSERT_MSG(false, "corrupt CPrimitiveStream index type");
      return out;
  }
}

// Bytes of one element of the stream, and the distance between elements (a
// stride of 0 packs them tightly).
inline u64 elementSize(const SVertexStream& stream) {
  return u64(getVertexAttributeValueTypeSize(stream.ValueType)) * stream.ArraySize;
}
inline u64 elementStride(const SVertexStream& stream) {
  return stream.Stride ? u64(stream.Stride) : elementSize(stream);
}

// Whether the buffer holds anything the draw would read.
inline bool hasContents(const IBuffer* buffer) {
  return buffer && ((buffer->getFlags() & EBF_BOUND) != 0 || buffer->getData() != nullptr);
}

// The last element of every masked stream that lies inside its buffer
// (0xFFFFFFFF when they all hold every element a 32-bit index can name);
// elements up to it need no stream check.
u64 lastCoveredElement(const CVertexStreams& streams, u32 attributeMask) {
  u64 last = 0xFFFFFFFFu;
  u32 seen = 0;
  for (const SVertexStreamEntry& stream : streams) {
    if (stream.AttributeId >= 32 || !(attributeMask & (1u << stream.AttributeId))) continue;
    seen |= 1u << stream.AttributeId;
    const IBuffer* buffer = stream.Buffer.get();
    if (!hasContents(buffer)) continue;
    const u64 size = elementSize(stream);
    const u64 need = u64(stream.Offset) + size;
    if (need > buffer->getSize()) return 0;  // not even element 0: every index is checked in full
    const u64 stride = elementStride(stream);
    if (stride == 0) continue;
    const u64 covered = (buffer->getSize() - need) / stride;
    if (covered < last) last = covered;
  }
  // A masked attribute without a stream is a fault the full check reports.
  return seen == attributeMask ? last : 0;
}

template <class In>
bool checkIndices(const In* indices, u32 count, u32 vertexStart, u32 vertexEnd, const CVertexStreams& streams,
                  u32 attributeMask) {
  // Indices inside the vertex range and inside every stream pass in this
  // loop; the first one that does not goes through the full check, which
  // reports it.
  const u64 covered = lastCoveredElement(streams, attributeMask);
  const u64 fastEnd = covered + 1 < vertexEnd ? covered + 1 : vertexEnd;
  for (u32 i = 0; i < count; ++i) {
    const u32 index = indices[i];
    if (index >= vertexStart && index < fastEnd) continue;
    if (!checkVertexIndex(index, vertexStart, vertexEnd, streams, attributeMask)) return false;
  }
  return true;
}

}  // namespace

u32 CPrimitiveStream::getPrimitiveCount() const { return video::getPrimitiveCount(mPrimitiveType, mIndexCount); }

u16* appendTriangles16(u16 type, u32 first, u32 end, u16* out, u32 stride, u32 vertexOffset) {
  return triangulate<false>(type, first, end, out, stride, SVertexNumbers{vertexOffset});
}
u32* appendTriangles32(u16 type, u32 first, u32 end, u32* out, u32 stride, u32 vertexOffset) {
  return triangulate<false>(type, first, end, out, stride, SVertexNumbers{vertexOffset});
}
u16* appendIndexedTriangles16(u16 type, u32 first, u32 end, u16 indexType, const void* indices, u16* out,
                              u32 stride, u32 vertexOffset) {
  return appendIndexed(type, first, end, indexType, indices, out, stride, vertexOffset);
}
u32* appendIndexedTriangles32(u16 type, u32 first, u32 end, u16 indexType, const void* indices, u32* out,
                              u32 stride, u32 vertexOffset) {
  return appendIndexed(type, first, end, indexType, indices, out, stride, vertexOffset);
}

// ---- range checks ----------------------------------------------------------------

bool checkVertexStreamRange(u32 element, const SVertexStreamEntry& stream) {
  const IBuffer* buffer = stream.Buffer.get();
  if (!hasContents(buffer)) return true;
  // In 64 bits: offset + stride x element cannot wrap.
  const u64 first = u64(stream.Offset) + elementStride(stream) * element;
  const u64 end = first + elementSize(stream);
  if (end <= buffer->getSize()) return true;
  TBX_ASSERT_MSG(false, "indexing vertex stream (%s, 0x%08x + %u, %s x %u, %u, %u) at %u spans out of buffer's range",
                 getVertexAttributeName(static_cast<u8>(stream.AttributeId)),
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(buffer)), stream.Offset,
                 getVertexAttributeValueTypeName(stream.ValueType), unsigned(stream.ArraySize), unsigned(stream.Stride),
                 unsigned(stream.Divisor), element);
  return false;
}

bool checkVertexStreamsAt(u32 element, const CVertexStreams& streams, u32 attributeMask) {
  const SVertexStreamEntry* si = streams.begin();
  const SVertexStreamEntry* const siEnd = streams.end();
  while (attributeMask != 0) {
    if (si == siEnd) {
      TBX_ASSERT_MSG(si != siEnd, "review code logic, something is corrupt");
      return false;
    }
    const u32 bit = si->AttributeId < 32 ? 1u << si->AttributeId : 0u;
    if (attributeMask & bit) {
      attributeMask &= ~bit;
      if (!checkVertexStreamRange(element, *si)) return false;
    }
    ++si;
  }
  return true;
}

bool checkVertexIndex(u32 index, u32 vertexStart, u32 vertexEnd, const CVertexStreams& streams, u32 attributeMask) {
  if (index < vertexStart || index >= vertexEnd) {
    TBX_ASSERT_MSG(false, "index %u is out of specified vertex start (%u)/end (%u) span", index, vertexStart,
                   vertexEnd);
    return false;
  }
  return checkVertexStreamsAt(index, streams, attributeMask);
}

bool CPrimitiveStream::checkVertexStreams(const CVertexStreams& streams, u32 attributeMask, u32 instanceCount) const {
  // Per-instance streams leave the vertex mask; they are tested here, at the
  // first and the last element the instances read.
  u32 vertexMask = attributeMask;
  {
    u32 remaining = attributeMask;
    const SVertexStreamEntry* si = streams.begin();
    const SVertexStreamEntry* const siEnd = streams.end();
    while (remaining != 0) {
      if (si == siEnd) {
        TBX_ASSERT_MSG(si != siEnd, "review code logic!");
        return false;
      }
      const u32 bit = si->AttributeId < 32 ? 1u << si->AttributeId : 0u;
      if (remaining & bit) {
        remaining &= ~bit;
        if (si->Divisor != 0) {
          vertexMask &= ~bit;
          const u32 last = instanceCount ? (instanceCount - 1) / si->Divisor : 0;
          if (!checkVertexStreamRange(0, *si) || !checkVertexStreamRange(last, *si)) return false;
        }
      }
      ++si;
    }
  }

  const IBuffer* indices = mIndexBuffer.get();
  if (!indices) {
    // An empty vertex range reads nothing.
    if (mVertexEnd <= mFirstVertex) return true;
    return checkVertexStreamsAt(mFirstVertex, streams, vertexMask) &&
           checkVertexStreamsAt(mVertexEnd - 1, streams, vertexMask);
  }

  const bool bound = (indices->getFlags() & EBF_BOUND) != 0;
  const bool clientData = indices->getData() != nullptr;
  if (!clientData) {
    if (!bound) {
      if (mIndexCount == 0) return true;
      TBX_ASSERT_MSG(false, "empty index data");
      return false;
    }
    const IVideoDriver* driver = indices->getDriver();
    if (!driver || !driver->queryFeature(EVDF_MAP_BUFFER_FOR_READING)) return true;
  }

  const u32 indexSize = getIndexTypeSize(mIndexType);
  if (indexSize == 0) {
    TBX_ASSERT_MSG(false, "corrupt CPrimitiveStream index type");
    return false;
  }
  if (mIndexCount == 0) return true;
  // The indices themselves must lie inside the index buffer before a single
  // one is read.
  const u64 firstByte = u64(mFirstIndex) * indexSize;
  const u64 byteCount = u64(mIndexCount) * indexSize;
  if (firstByte + byteCount > indices->getSize()) {
    TBX_ASSERT_MSG(false, "index range (%u + %u x %u bytes) spans out of index buffer's range (%u bytes)", mFirstIndex,
                   mIndexCount, indexSize, indices->getSize());
    return false;
  }
  IBuffer* mapped = const_cast<IBuffer*>(indices);
  const void* data = mapped->map(EBA_READ, static_cast<u32>(firstByte), static_cast<u32>(byteCount));
  if (!data) return true;  // nothing could be read back
  bool ok = false;
  switch (mIndexType) {
    case EIT_8BIT:
      ok = checkIndices(static_cast<const u8*>(data), mIndexCount, mFirstVertex, mVertexEnd, streams, vertexMask);
      break;
    case EIT_16BIT:
      ok = checkIndices(static_cast<const u16*>(data), mIndexCount, mFirstVertex, mVertexEnd, streams, vertexMask);
      break;
    default:
      ok = checkIndices(static_cast<const u32*>(data), mIndexCount, mFirstVertex, mVertexEnd, streams, vertexMask);
      break;
  }
  mapped->unmap();
  return ok;
}

}  // namespace orvane::video
