// Operations on raw vertex data for the batch utilities, the batch compilers
// and the scene's batch meshes: bounding boxes of positions of any component
// type, optionally transformed, a matrix from three rows, and the number of
// instances a material draws at once. (Packing normals, transforming packed
// positions and normals and strided fills are the batch utilities', in
// orvane/core/BatchUtils.h.)
#pragma once

#include <limits>

#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::video {

class CMaterial;

// A box is six values: minimum x, y, z, then maximum x, y, z.

// The box that any vertex shrinks to itself: the largest value as minimum,
// the most negative as maximum (for signed shorts 0x7FFF and 0x8000).
template <typename T>
void makeEmptyVertexBox(T (&box)[6]) {
  for (u32 c = 0; c < 3; ++c) {
    box[c] = std::numeric_limits<T>::max();
    box[3 + c] = std::numeric_limits<T>::lowest();
  }
}

// The box of `count` elements of up to three components each, `stride`
// bytes apart: components past the third are ignored, missing ones are 0 in
// both corners, and no element gives the all-zero box. A null source or a
// stride shorter than three components is reported (the box is then zero).
void computeVertexBox(const s8* positions, u32 componentCount, u32 stride, u32 count, s8 (&box)[6]);
void computeVertexBox(const u8* positions, u32 componentCount, u32 stride, u32 count, u8 (&box)[6]);
void computeVertexBox(const s16* positions, u32 componentCount, u32 stride, u32 count, s16 (&box)[6]);
void computeVertexBox(const u16* positions, u32 componentCount, u32 stride, u32 count, u16 (&box)[6]);
void computeVertexBox(const s32* positions, u32 componentCount, u32 stride, u32 count, s32 (&box)[6]);
void computeVertexBox(const u32* positions, u32 componentCount, u32 stride, u32 count, u32 (&box)[6]);
void computeVertexBox(const f32* positions, u32 componentCount, u32 stride, u32 count, f32 (&box)[6]);

// The box of positions of a vertex component type (0 "Byte" ... 6 "Float")
// as floats; false (reported, the box zero) for another type.
bool computeVertexBoundingBox(const void* positions, u16 componentType, u32 componentCount, u32 stride, u32 count,
                              f32 (&box)[6]);
// The box of the positions each transformed by the matrix (translation
// included); only "Float" positions are accepted.
bool computeTransformedVertexBoundingBox(const void* positions, u16 componentType, u32 componentCount, u32 stride,
                                         u32 count, f32 (&box)[6], const core::matrix4& matrix);

// The same without the checks, for callers that read positions of fewer
// components packed tighter (texture coordinates, the streams' own box).
void computeVertexBoundingBoxUnchecked(const u8* positions, u16 componentType, u32 componentCount, u32 stride,
                                       u32 count, f32 (&box)[6]);

// A matrix with the three rows in its upper 3 x 3, no translation, a zero
// fourth column and 1 in the corner.
core::matrix4 makeMatrixFromRows(const core::vector3df& row0, const core::vector3df& row1,
                                 const core::vector3df& row2);

// How many instances the material's technique draws at once: the smallest
// array size among the instanciable parameters of both stages of its first
// pass's shader; 0 when it has none.
u16 getMaterialInstanceLimit(const CMaterial& material, u8 technique);

}  // namespace orvane::video
