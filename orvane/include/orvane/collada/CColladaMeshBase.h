// What the skinned and morphing collada meshes share over the collada mesh
// base: the buffers whose attribute binding must be refreshed, their state
// flags and the changes made to them, the transformation a buffer is drawn
// with, and the refresh of one buffer's vertex-attribute binding.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/IColladaMesh.h"
#include "orvane/core/matrix4.h"
#include "orvane/video/CVertexStreams.h"

namespace orvane::collada {

class CColladaMeshBase : public IColladaMesh {
 public:
  // What a buffer's refresh hands the buffer's streams and attribute mask to.
  class IVertexStreamPreparer {
   public:
    virtual void prepareVertexStreams(u32 first, const video::CVertexStreamsPtr& streams, u32 attributeMask,
                                      u32 last) = 0;

   protected:
    ~IVertexStreamPreparer() = default;
  };

  // The attributes a refresh ever hands on: position, normal, tangents and
  // binormals.
  static constexpr u32 REFRESHED_ATTRIBUTES = 0x3FC8001;

  explicit CColladaMeshBase(const CColladaDatabase& database) : IColladaMesh(database) {}

  u32 getDirtyBuffers() const { return mDirtyBuffers; }
  // False (with an error line) for a buffer of 32 or more.
  bool markBufferDirty(u32 buffer);
  u32 getStateFlags() const { return mStateFlags; }
  void setStateFlags(u32 flags) { mStateFlags = flags; }
  // The second flag word; bit 0: buffers are drawn relative to a reference
  // transformation (see getBufferTransform).
  u32 getMeshFlags() const { return mFlags; }
  void setMeshFlags(u32 flags) { mFlags = flags; }

  // ---- state flags ----
  void setStateBit0(bool value) { setBit(0, value); }
  // Unless bit 3 holds it, bit 2 := bit 0, or bit 1 and `value`; then bits 1
  // and 3 are cleared, bit 1 := bit 0, bit 5 clears bit 4, bit 2 sets bit 4,
  // and bits 5 and 8 are cleared.
  void updateStateFlags(bool value);
  // Bit 2 := the value, and bit 3 holds it.
  void setStateBit2(bool value) {
    setBit(2, value);
    mStateFlags |= 0x8;
  }
  void setStateBit5() { mStateFlags |= 0x20; }
  // Bits 2 and 4 both set when the value or bit 0 is, both clear otherwise.
  void setStateBits2And4(bool value) {
    mStateFlags &= ~0x14u;
    if (value || (mStateFlags & 1u)) mStateFlags |= 0x14;
  }
  // The mesh's own bit-0 setter: the meshes pass the value on to their parts
  // and end with setStateBit0.
  virtual void applyStateBit0(bool value) { setStateBit0(value); }

  core::aabbox3df copyBoundingBox() const { return getBoundingBox(); }

  // The transformation buffers are drawn with under the parent's: the
  // identity while bit 0 of the state flags is set; relative to the stored
  // reference while bit 0 of the mesh flags is (state bit 6 stores the parent
  // as the reference, bit 7 inverts it, each once); otherwise the mesh's own
  // transformation under the parent's.
  void getBufferTransform(core::matrix4& out, const core::matrix4& parent);
  // Sets the driver's world transformation to the buffer transformation.
  void applyTransformation(video::IVideoDriver* driver, const core::matrix4& world,
                           const core::aabbox3df& worldBox) override;

  // Hands the buffer's streams, with the attributes its material's technique
  // reads (of REFRESHED_ATTRIBUTES), to the preparer and clears the buffer's
  // dirty bit. Unless bit 2 holds the state, bit 0 is set for the refresh
  // and cleared after it. A buffer of 32 or more, or one without streams,
  // material or renderer, is refused with an error line (false).
  bool refreshBufferBinding(IVertexStreamPreparer& preparer, u32 buffer);

 protected:
  // The mesh's own transformation; only its rotation and translation (3 x 4)
  // are used.
  virtual core::matrix4 getOwnTransformation() const { return core::matrix4(); }

  u32 mDirtyBuffers = 0;
  u32 mStateFlags = 0;
  core::matrix4 mReferenceTransformation;
  core::matrix4 mInverseReference;

 private:
  void setBit(u32 bit, bool value) {
    mStateFlags = value ? mStateFlags | (1u << bit) : mStateFlags & ~(1u << bit);
  }
};

using CColladaMeshBasePtr = boost::intrusive_ptr<CColladaMeshBase>;

// The vertex attributes the material's current technique reads: those of
// its passes' shaders. 0 without a material or renderer.
u32 getTechniqueAttributeMask(const video::CMaterial* material);

}  // namespace orvane::collada
