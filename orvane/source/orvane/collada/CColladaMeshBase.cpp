// The shared operations of the skinned and morphing collada meshes.
#include "orvane/collada/CColladaMeshBase.h"

#include "orvane/os.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::collada {

// Joins the attributes read by the shaders of all passes of the current technique: passes with
// masks 0x3 and 0x9 give 0xB. A missing material or renderer, or a technique out of range, gives
// 0.
u32 getTechniqueAttributeMask(const video::CMaterial* material) {
  if (!material || !material->getMaterialRenderer()) return 0;
  const video::CMaterialRendererPtr renderer = material->getMaterialRenderer();
  const u8 technique = material->getTechnique();
  if (technique >= renderer->getTechniqueCount()) return 0;
  u32 mask = 0;
  for (u8 p = 0; p < renderer->getPassCount(technique); ++p)
    if (const video::IShaderPtr& shader = renderer->getPass(technique, p).Shader)
      mask |= shader->getVertexAttributeMask();
  return mask;
}

bool CColladaMeshBase::markBufferDirty(u32 buffer) {
  // Each buffer has one bit in a 32-bit mask, and shifting by 32 or more would be undefined.
  // Buffer 5 sets 0x20.
  if (buffer >= 32) {
    os::logf(ELL_ERROR, "collada mesh %s: buffer %u is out of range", getName(), buffer);
    return false;
  }
  mDirtyBuffers |= 1u << buffer;
  return true;
}

// Derives the next flags from the current ones. Starting from 0x2 with `value` true, 0x4 is set,
// 0x2 is cleared, and 0x4 then brings in 0x10, which gives 0x14.
void CColladaMeshBase::updateStateFlags(bool value) {
  u32 flags = mStateFlags;
  // Bit 0x8 holds 0x4 as it is for this one update, since 0x8 itself is cleared just below.
  if (!(flags & 0x8)) {
    const bool bit2 = (flags & 0x1) || ((flags & 0x2) && value);
    flags = bit2 ? flags | 0x4 : flags & ~0x4u;
  }
  flags &= ~0xAu;
  if (flags & 0x1) flags |= 0x2;
  // The order matters: 0x20 clears 0x10 first, and 0x4 may then set it again, so 0x4 wins when
  // both are set.
  if (flags & 0x20) flags &= ~0x10u;
  if (flags & 0x4) flags |= 0x10;
  flags &= ~0x120u;
  mStateFlags = flags;
}

void CColladaMeshBase::getBufferTransform(core::matrix4& out, const core::matrix4& parent) {
  if (mStateFlags & 0x1) {
    out.makeIdentity();
    return;
  }
  if (mFlags & 0x1) {
    // The reference is captured before the inverse is computed from it. When both bits are set and
    // the parent is invertible, this call yields the identity, and later calls give the parent's
    // movement since then.
    if (mStateFlags & 0x40) {
      mReferenceTransformation = parent;
      mStateFlags &= ~0x40u;
    }
    if (mStateFlags & 0x80) {
      // A singular reference stays as copied.
      mInverseReference = mReferenceTransformation;
      mInverseReference.makeInverse();
      mStateFlags &= ~0x80u;
    }
    out = parent * mInverseReference;
    return;
  }
  // Column-vector reading: element (row r, column c) is M[4c + r]. The own
  // rotation goes under the parent's, its translation through the parent's
  // rotation onto the parent's translation; the bottom row is (0, 0, 0, 1).
  const core::matrix4 own = getOwnTransformation();
  // With a parent that scales by 2 and lies at x = 10, an own translation of x = 1 ends at 10 + 2
  // * 1 = 12. `out` must not be the parent matrix, which is still read while `out` is written.
  for (u32 c = 0; c < 4; ++c) {
    for (u32 r = 0; r < 3; ++r) {
      f32 sum = c == 3 ? parent[12 + r] : 0.0f;
      for (u32 k = 0; k < 3; ++k) sum += parent[4 * k + r] * own[4 * c + k];
      out[4 * c + r] = sum;
    }
    out[4 * c + 3] = c == 3 ? 1.0f : 0.0f;
  }
}

void CColladaMeshBase::applyTransformation(video::IVideoDriver* driver, const core::matrix4& world,
                                           const core::aabbox3df&) {
  if (!driver) return;
  core::matrix4 transform;
  getBufferTransform(transform, world);
  driver->setTransform(video::ETS_WORLD, transform);
}

bool CColladaMeshBase::refreshBufferBinding(IVertexStreamPreparer& preparer, u32 buffer) {
  // The limit of 32 also keeps the shift that clears the dirty bit below in range.
  scene::CMeshBuffer* meshBuffer = buffer < 32 ? getMeshBuffer(buffer) : nullptr;
  const video::CMaterialPtr material = meshBuffer ? getMaterial(buffer) : nullptr;
  if (!meshBuffer || !meshBuffer->getVertexStreams() || !material || !material->getMaterialRenderer()) {
    os::logf(ELL_ERROR, "collada mesh %s: buffer %u has no streams, material or renderer to refresh",
             getName(), buffer);
    return false;
  }
  // If 0x4 is clear, state bit 0 is applied around the preparation and taken back afterwards. A
  // return added between the two calls would leave it applied.
  const bool toggle = (mStateFlags & 0x4) == 0;
  if (toggle) applyStateBit0(true);
  const video::CVertexStreamsPtr& streams = meshBuffer->getVertexStreams();
  // Only attributes that the shaders read, the streams have and the refresh covers are prepared.
  const u32 mask =
      getTechniqueAttributeMask(material.get()) & streams->getAttributeMask() & REFRESHED_ATTRIBUTES;
  preparer.prepareVertexStreams(0, streams, mask, 0);
  mDirtyBuffers &= ~(1u << buffer);
  if (toggle) applyStateBit0(false);
  return true;
}

}  // namespace orvane::collada
