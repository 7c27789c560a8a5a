// Primitive counts and the triangle lists made from strips, fans and lists,
// from vertex numbers or from indices.
#include "orvane/video/CPrimitiveStream.h"

#include <cstring>

#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Vertex number (or index position) j of triangle k.
inline u32 corner(u16 type, u32 k, u32 j) {
  switch (type) {
    case EPT_TRIANGLE_STRIP:
      return k + ((k & 1u) ? (j == 0 ? 0 : j == 1 ? 2 : 1) : j);
    case EPT_TRIANGLE_FAN:
      return j == 0 ? 0 : k + j;
    default:
      return 3 * k + j;
  }
}

inline bool formsTriangles(u16 type) {
  return type == EPT_TRIANGLE_STRIP || type == EPT_TRIANGLE_FAN || type == EPT_TRIANGLES;
}

template <class T>
T* advance(T* out, u32 stride) {
  return reinterpret_cast<T*>(reinterpret_cast<u8*>(out) + stride);
}

template <class T>
T* generate(u16 type, u32 first, u32 end, T* out, u32 stride, u32 vertexOffset) {
  if (!formsTriangles(type)) return out;
  for (u32 k = first; k < end; ++k, out = advance(out, stride))
    for (u32 j = 0; j < 3; ++j) out[j] = static_cast<T>(corner(type, k, j) + vertexOffset);
  return out;
}

template <class T, class In>
T* convert(u16 type, u32 first, u32 end, const In* in, T* out, u32 stride, u32 vertexOffset) {
  for (u32 k = first; k < end; ++k, out = advance(out, stride))
    for (u32 j = 0; j < 3; ++j) out[j] = static_cast<T>(in[corner(type, k, j)] + vertexOffset);
  return out;
}

template <class T>
T* convertAny(u16 type, u32 first, u32 end, u16 indexType, const void* in, T* out, u32 stride, u32 vertexOffset) {
  if (!formsTriangles(type) || first >= end) return out;
  if (sizeof(T) == 2 && indexType == EIT_16BIT && type == EPT_TRIANGLES && stride == 6 && vertexOffset == 0) {
    std::memcpy(out, static_cast<const u16*>(in) + 3 * first, size_t(end - first) * 6);
    return advance(out, (end - first) * 6);
  }
  switch (indexType) {
    case EIT_8BIT:
      return convert(type, first, end, static_cast<const u8*>(in), out, stride, vertexOffset);
    case EIT_16BIT:
      return convert(type, first, end, static_cast<const u16*>(in), out, stride, vertexOffset);
    case EIT_32BIT:
      return convert(type, first, end, static_cast<const u32*>(in), out, stride, vertexOffset);
    default:
      return out;
  }
}

}  // namespace

u32 CPrimitiveStream::getPrimitiveCount() const { return video::getPrimitiveCount(mPrimitiveType, mIndexCount); }

u32 getIndexTypeSize(u16 indexType) {
  static const u32 SIZES[] = {1, 2, 4};
  return indexType < 3 ? SIZES[indexType] : 0;
}

u16* generateTriangleList(u16 type, u32 first, u32 end, u16* out, u32 stride, u32 vertexOffset) {
  return generate(type, first, end, out, stride, vertexOffset);
}
u32* generateTriangleList(u16 type, u32 first, u32 end, u32* out, u32 stride, u32 vertexOffset) {
  return generate(type, first, end, out, stride, vertexOffset);
}
u16* convertToTriangleList(u16 type, u32 first, u32 end, u16 indexType, const void* in, u16* out, u32 stride,
                           u32 vertexOffset) {
  return convertAny(type, first, end, indexType, in, out, stride, vertexOffset);
}
u32* convertToTriangleList(u16 type, u32 first, u32 end, u16 indexType, const void* in, u32* out, u32 stride,
                           u32 vertexOffset) {
  return convertAny(type, first, end, indexType, in, out, stride, vertexOffset);
}

}  // namespace orvane::video
