// Bounding boxes of raw vertex positions per component type, the matrix from
// three rows and the instance limit of a material.
#include "orvane/video/vertexData.h"

#include <algorithm>
#include <cstring>

#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"
#include "orvane/video/SVertexStream.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// The first vertex sets both corners, the others widen them; elements are
// read by copy, so any alignment of the source is fine.
template <typename T, u32 Components>
void widen(const u8* first, u32 stride, u32 count, T (&box)[6]) {
  // Components that aren't copied stay 0 for the whole run. With two components, the vertices (1,
  // 5) and (3, 2) give the box {1, 2, 0, 3, 5, 0}.
  T element[3] = {T(0), T(0), T(0)};
  std::memcpy(element, first, sizeof(T) * Components);
  for (u32 c = 0; c < 3; ++c) box[c] = box[3 + c] = element[c];
  // The stride is added before the read because vertex 0 has already been used. The caller must
  // pass a count of at least 1.
  for (u32 v = 1; v < count; ++v) {
    first += stride;
    std::memcpy(element, first, sizeof(T) * Components);
    for (u32 c = 0; c < Components; ++c) {
      box[c] = std::min(box[c], element[c]);
      box[3 + c] = std::max(box[3 + c], element[c]);
    }
  }
}

// Turns the run-time component count into the compile-time one of widen. Entries 0 to 2 of the box
// are the minimum, 3 to 5 the maximum. No vertices or no components leave a box of zeros, and
// components past the third are ignored.
template <typename T>
void boxOf(const u8* first, u32 componentCount, u32 stride, u32 count, T (&box)[6]) {
  for (T& value : box) value = T(0);
  if (count == 0) return;
  switch (std::min(componentCount, 3u)) {
    case 0:
      return;
    case 1:
      return widen<T, 1>(first, stride, count, box);
    case 2:
      return widen<T, 2>(first, stride, count, box);
    default:
      return widen<T, 3>(first, stride, count, box);
  }
}

// The stride must have room for three values even when fewer components are read: two s16
// components at stride 4 are refused, since 6 bytes are asked for. A refused source gives a box of
// zeros.
template <typename T>
void checkedBoxOf(const T* positions, u32 componentCount, u32 stride, u32 count, T (&box)[6]) {
  const bool valid = positions != nullptr && stride >= 3 * sizeof(T);
  TBX_ASSERT_MSG(valid, "vertex box of %s source with stride %u", positions ? "a" : "a null", stride);
  if (!valid) {
    for (T& value : box) value = T(0);
    return;
  }
  boxOf(reinterpret_cast<const u8*>(positions), componentCount, stride, count, box);
}

// The comparisons are done in the source type and only the six results become floats, so large
// integers are ordered exactly. The result itself may round: 16777217 becomes 16777216.
template <typename T>
void floatBoxOf(const u8* positions, u32 componentCount, u32 stride, u32 count, f32 (&box)[6]) {
  T typed[6];
  boxOf(positions, componentCount, stride, count, typed);
  for (u32 i = 0; i < 6; ++i) box[i] = static_cast<f32>(typed[i]);
}

}  // namespace

// In these overloads the pointer and the box fix T together, so the box has the source's own type
// and nothing is converted.
void computeVertexBox(const s8* p, u32 components, u32 stride, u32 count, s8 (&box)[6]) {
  checkedBoxOf(p, components, stride, count, box);
}
void computeVertexBox(const u8* p, u32 components, u32 stride, u32 count, u8 (&box)[6]) {
  checkedBoxOf(p, components, stride, count, box);
}
void computeVertexBox(const s16* p, u32 components, u32 stride, u32 count, s16 (&box)[6]) {
  checkedBoxOf(p, components, stride, count, box);
}
void computeVertexBox(const u16* p, u32 components, u32 stride, u32 count, u16 (&box)[6]) {
  checkedBoxOf(p, components, stride, count, box);
}
void computeVertexBox(const s32* p, u32 components, u32 stride, u32 count, s32 (&box)[6]) {
  checkedBoxOf(p, components, stride, count, box);
}
void computeVertexBox(const u32* p, u32 components, u32 stride, u32 count, u32 (&box)[6]) {
  checkedBoxOf(p, components, stride, count, box);
}
void computeVertexBox(const f32* p, u32 components, u32 stride, u32 count, f32 (&box)[6]) {
  checkedBoxOf(p, components, stride, count, box);
}

// Neither the pointer nor the stride is checked here, so callers have to do it, as
// computeVertexBoundingBox does. A component type without a case gives a box of zeros.
void computeVertexBoundingBoxUnchecked(const u8* positions, u16 componentType, u32 componentCount, u32 stride,
                                       u32 count, f32 (&box)[6]) {
  switch (componentType) {
    case EVAVT_BYTE:
      return floatBoxOf<s8>(positions, componentCount, stride, count, box);
    case EVAVT_UBYTE:
      return floatBoxOf<u8>(positions, componentCount, stride, count, box);
    case EVAVT_SHORT:
      return floatBoxOf<s16>(positions, componentCount, stride, count, box);
    case EVAVT_USHORT:
      return floatBoxOf<u16>(positions, componentCount, stride, count, box);
    case EVAVT_INT:
      return floatBoxOf<s32>(positions, componentCount, stride, count, box);
    case EVAVT_UINT:
      return floatBoxOf<u32>(positions, componentCount, stride, count, box);
    case EVAVT_FLOAT:
      // Floats need no conversion, so they are boxed straight into the caller's array.
      return boxOf(positions, componentCount, stride, count, box);
    default:
      for (f32& value : box) value = 0.f;
  }
}

// False means the source was refused and the box zeroed. A valid source with a count of 0 also
// gives a zero box, but returns true.
bool computeVertexBoundingBox(const void* positions, u16 componentType, u32 componentCount, u32 stride, u32 count,
                              f32 (&box)[6]) {
  // A size of 0 has to be refused by itself: 3 * 0 would let every stride through the check below.
  const u32 size = getVertexAttributeValueTypeSize(componentType);
  const bool valid = size != 0 && positions != nullptr && stride >= 3 * size;
  TBX_ASSERT_MSG(valid, "vertex box of component type %u, stride %u, %s source", componentType, stride,
                 positions ? "a" : "a null");
  if (!valid) {
    for (f32& value : box) value = 0.f;
    return false;
  }
  computeVertexBoundingBoxUnchecked(static_cast<const u8*>(positions), componentType, componentCount, stride, count,
                                    box);
  return true;
}

// Every vertex is transformed before it widens the box, so the result fits the transformed points
// themselves and not the transformed corners of an untransformed box. Only float positions are
// accepted.
bool computeTransformedVertexBoundingBox(const void* positions, u16 componentType, u32 componentCount, u32 stride,
                                         u32 count, f32 (&box)[6], const core::matrix4& matrix) {
  for (f32& value : box) value = 0.f;
  const bool valid = componentType == EVAVT_FLOAT && positions != nullptr && stride >= 3 * sizeof(f32);
  TBX_ASSERT_MSG(valid, "transformed vertex box of component type %u, stride %u, %s source", componentType, stride,
                 positions ? "a" : "a null");
  if (!valid || count == 0) return valid;
  const u32 components = std::min(componentCount, 3u);
  const u8* element = static_cast<const u8*>(positions);
  for (u32 v = 0; v < count; ++v, element += stride) {
    // Set to zero again for each vertex, so missing components are 0 when the matrix is applied.
    // With no components at all, each vertex is the transformed origin.
    f32 point[3] = {0.f, 0.f, 0.f};
    std::memcpy(point, element, sizeof(f32) * components);
    core::vector3df p(point[0], point[1], point[2]);
    matrix.transformVect(p);
    const f32 q[3] = {p.X, p.Y, p.Z};
    for (u32 c = 0; c < 3; ++c) {
      // The first vertex replaces the zeros written at the start. Otherwise a single point (5, 5,
      // 5) would give a minimum of 0.
      box[c] = v == 0 ? q[c] : std::min(box[c], q[c]);
      box[3 + c] = v == 0 ? q[c] : std::max(box[3 + c], q[c]);
    }
  }
  return true;
}

// The fourth row is left as the default constructor made it.
core::matrix4 makeMatrixFromRows(const core::vector3df& row0, const core::vector3df& row1,
                                 const core::vector3df& row2) {
  return core::matrix4().setRow(0, row0).setRow(1, row1).setRow(2, row2);
}

// Takes the smallest array size among the instanciable parameters in all stages of the technique's
// first pass: sizes 32, 16 and 64 give 16. A result of 0 stands for an invalid technique, a pass
// without a shader, or no such parameter.
u16 getMaterialInstanceLimit(const CMaterial& material, u8 technique) {
  const CMaterialRenderer* renderer = material.getMaterialRenderer().get();
  // The order matters: the technique index is checked before its pass count is asked for, and at
  // least one pass is needed because pass 0 is read below.
  const bool valid = renderer && technique < renderer->getTechniqueCount() && renderer->getPassCount(technique) > 0;
  TBX_ASSERT_MSG(valid, "instance limit of technique %u of material \"%s\"", technique, material.getName());
  if (!valid) return 0;
  const IShader* shader = renderer->getPass(technique, 0).Shader.get();
  if (!shader) return 0;
  u16 limit = 0;
  for (u8 stage = 0; stage < ESS_COUNT; ++stage) {
    const u16 count = shader->getParameterCount(stage, ESPS_MAIN);
    for (u16 i = 0; i < count; ++i) {
      const SShaderParameterDef* parameter = shader->getParameter(i, stage, ESPS_MAIN);
      // A limit of 0 means that none has been found yet, so the first parameter sets it whatever
      // its size.
      if (parameter && parameter->isInstanciable() && (limit == 0 || parameter->ArraySize < limit))
        limit = parameter->ArraySize;
    }
  }
  return limit;
}

}  // namespace orvane::video
