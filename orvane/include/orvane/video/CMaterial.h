// A material: one instance of a material renderer with its selected technique
// and a typed parameter block holding one value per parameter the renderer
// declares. Materials are shared through intrusive pointers.
#pragma once

#include <atomic>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/SLight.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

class CMaterial;
class CMaterialRendererManager;
using CMaterialPtr = boost::intrusive_ptr<CMaterial>;

// A registry of live materials (the scene's root node). It holds one
// reference to each material it lists; when every other reference is gone
// the material asks to be removed, and the registry drops its reference.
class IMaterialOwner {
 public:
  virtual void removeMaterial(CMaterial* material) = 0;

 protected:
  ~IMaterialOwner() = default;
};

// The technique state a material is created with.
struct SMaterialState {
  u8 Technique = 0;
  u8 Group = 0;
  u16 DirtyTechniques = 0xFFFF;
  u16 RebindTechniques = 0xFFFF;
};

class CMaterial {
 public:
  // Hash code of a technique with more than one pass.
  static constexpr u32 NO_HASH_CODE = 0xFFFFFFFF;
  // Options of serializeAttributes: show empty samplers as the texture
  // manager's placeholder texture.
  static constexpr u32 SERIALIZE_SHOW_PLACEHOLDERS = 2;

  // A new material at base technique `baseTechnique` with the renderer's
  // default parameters.
  static CMaterialPtr allocate(const CMaterialRendererPtr& renderer, const char* name, u8 baseTechnique = 0);
  // The general creator. A null initial block stands for the renderer's
  // defaults. With a source material (same renderer) its hash codes are
  // copied and the parameter-change mask is set. Empty when the allocation
  // fails or the arguments break the rules (reported).
  static CMaterialPtr create(const CMaterialRendererPtr& renderer, const char* name,
                             const SMaterialState& state, const u8* initialParameters,
                             const CMaterial* source);

  CMaterial(const CMaterial&) = delete;
  CMaterial& operator=(const CMaterial&) = delete;

  // A copy with its own values; a null name keeps this material's name.
  CMaterialPtr clone(const char* name = nullptr) const;
  // Takes technique, group, values and hash codes of a material of the same
  // renderer; false (nothing changed) for another renderer.
  bool assign(const CMaterialPtr& other);
  // Base technique 0 (modifier bits kept), group 0, masks set, default values.
  void reset();
  // Releases the values and zeroes the block; the masks are not touched.
  void clearParameters();

  const char* getName() const { return mName.c_str(); }
  const CMaterialRendererPtr& getMaterialRenderer() const { return mRenderer; }

  // Techniques. The technique byte is (base technique << M) | modifier bits,
  // M being the renderer's modifier count.
  // The technique the driver draws with: the technique byte remapped through
  // the driver's current technique map.
  u8 getTechnique() const;
  // The same for a given technique map (-1 none) and renderer manager.
  u8 getTechnique(s32 currentModifier, const CMaterialRendererManager* manager) const;
  u8 getTechniqueByte() const { return mTechnique; }
  u8 getBaseTechnique() const { return static_cast<u8>(mTechnique >> getTechniqueModifierCount()); }
  void setBaseTechnique(u8 technique);
  // Sets the technique byte itself (the technique's index in the renderer's
  // table, modifier bits included); an index past the renderer's techniques
  // is reported and not taken.
  void setTechnique(u8 technique);
  u8 getBaseTechniqueCount() const { return mRenderer->getBaseTechniqueCount(); }
  u8 getTechniqueModifierCount() const { return mRenderer->getTechniqueModifierCount(); }
  bool getTechniqueModifier(u8 modifier) const;
  u8 getTechniqueModifiers() const {
    return static_cast<u8>(mTechnique & ((1u << getTechniqueModifierCount()) - 1));
  }
  // Takes the low M bits from the mask; a bit at or above M is reported.
  void setTechniqueModifiers(u8 modifiers);
  u8 getGroup() const { return mGroup; }
  void setGroup(u8 group) { mGroup = group; }

  // Bit t of dirtyTechniques: the values changed since the driver committed
  // technique t. Bit t of rebindTechniques: hash code t is out of date.
  u16 getDirtyTechniques() const { return mDirtyTechniques; }
  u16 getRebindTechniques() const { return mRebindTechniques; }
  bool isTechniqueDirty(u8 technique) const { return technique < 16 && (mDirtyTechniques >> technique) & 1; }
  // Marks every technique changed and every hash code stale.
  void setDirty() {
    mDirtyTechniques = mRebindTechniques = 0xFFFF;
    mSignatureStale = true;
  }
  // After the driver committed a technique: clears its parameter-change bit
  // and, when its hash code is stale and it has one pass, recomputes the hash
  // code without the semantics the pass's shader excludes.
  void refreshTechnique(u8 technique);

  u32 getHashCode(u8 technique) const { return mHashCodes[technique]; }
  void computeHashCode(u8 technique, u64 excludedSemantics);
  void updateHashCode(u8 technique, u64 excludedSemantics);
  // The render-list ordering of two materials' techniques.
  bool isLessThan(u8 technique, u8 passCount, const CMaterial& other, u8 otherTechnique) const;
  // Whether two materials' techniques can share one batch.
  bool hasSameParameters(u8 technique, u8 passCount, const CMaterial& other, u8 otherTechnique,
                         u64 excludedSemantics, bool skipFlagged) const;
  // A hash of what hasSameParameters compares over all the technique's
  // passes (nothing excluded, nothing skipped), with the passes' shaders:
  // materials whose techniques draw with equal shaders and equal parameters
  // have equal signatures, so unequal signatures never share a render
  // state. The render states themselves are not part of it. Worked out when
  // first asked after a change of values or for another technique, then
  // kept.
  u64 getStateSignature(u8 technique) const;
  // The technique's state as one key: the renderer's technique state key
  // and the parameter hash code, high halves in the high word
  // (renderer key & 0xFFFF0000 | hash >> 16), low halves in the low word
  // (renderer key << 16 | hash & 0xFFFF).
  u64 getStateKey(u8 technique) const;

  void serializeAttributes(io::CAttributes* attributes, const u32* options = nullptr) const;
  void serializeParameterAttributes(io::CAttributes* attributes, const u32* options = nullptr) const;

  // Owner and user data.
  IMaterialOwner* getOwner() const { return mOwner; }
  void setOwner(IMaterialOwner* owner) { mOwner = owner; }
  void removeFromOwnerList();
  IReferenceCounted* getUserData() const { return mUserData.get(); }
  void setUserData(IReferenceCounted* data) { mUserData = data; }

  s32 getReferenceCount() const { return mReferenceCounter.load(std::memory_order_relaxed); }

  // Parameters, addressed by the id of their definition in the renderer.
  u16 getParameterCount() const { return mRenderer->getParameterCount(); }
  u16 getParameterID(const char* name) const { return mRenderer->getParameterID(name); }
  const SShaderParameterDef* getParameterDef(u16 id) const { return mRenderer->getParameterDef(id); }
  // The raw block: plain values, and 4-byte handles for 4x4 matrices
  // (CMatrixPool.h), textures and lights (CHandleTable.h).
  const u8* getParameterBlock() const { return reinterpret_cast<const u8*>(this + 1); }

  // Element reads: true when the parameter has the value's type and the
  // index is below its array size.
  bool getParameter(u16 id, u32 index, s32& value) const;
  bool getParameter(u16 id, u32 index, core::vector2di& value) const;
  bool getParameter(u16 id, u32 index, core::vector3di& value) const;
  bool getParameter(u16 id, u32 index, core::vector4di& value) const;
  bool getParameter(u16 id, u32 index, f32& value) const;
  bool getParameter(u16 id, u32 index, core::vector2df& value) const;
  bool getParameter(u16 id, u32 index, core::vector3df& value) const;
  bool getParameter(u16 id, u32 index, core::vector4df& value) const;
  bool getParameter(u16 id, u32 index, core::matrix3& value) const;
  // An unset matrix reads as the identity.
  bool getParameter(u16 id, u32 index, core::matrix4& value) const;
  // Without a new reference.
  bool getParameter(u16 id, u32 index, ITexture*& value) const;
  bool getParameter(u16 id, u32 index, ITexturePtr& value) const;
  bool getParameter(u16 id, u32 index, SColor& value) const;
  bool getParameter(u16 id, u32 index, SColorf& value) const;
  bool getParameter(u16 id, u32 index, SLightPtr& value) const;

  // Array reads of all elements; element i goes to i x stride (0: packed).
  bool getParameter(u16 id, s32* values, u32 stride = 0) const;
  bool getParameter(u16 id, core::vector2di* values, u32 stride = 0) const;
  bool getParameter(u16 id, core::vector3di* values, u32 stride = 0) const;
  bool getParameter(u16 id, core::vector4di* values, u32 stride = 0) const;
  bool getParameter(u16 id, f32* values, u32 stride = 0) const;
  bool getParameter(u16 id, core::vector2df* values, u32 stride = 0) const;
  bool getParameter(u16 id, core::vector3df* values, u32 stride = 0) const;
  bool getParameter(u16 id, core::vector4df* values, u32 stride = 0) const;
  bool getParameter(u16 id, core::matrix4* values, u32 stride = 0) const;

  // Exact element writes: only a value of the parameter's own type. The
  // material is marked only when the value changes (4x4 matrices always).
  bool setParameter(u16 id, u32 index, s32 value);
  bool setParameter(u16 id, u32 index, const core::vector2di& value);
  bool setParameter(u16 id, u32 index, const core::vector3di& value);
  bool setParameter(u16 id, u32 index, const core::vector4di& value);
  bool setParameter(u16 id, u32 index, f32 value);
  bool setParameter(u16 id, u32 index, const core::vector2df& value);
  bool setParameter(u16 id, u32 index, const core::vector3df& value);
  bool setParameter(u16 id, u32 index, const core::vector4df& value);
  bool setParameter(u16 id, u32 index, const core::matrix3& value);
  bool setParameter(u16 id, u32 index, const core::matrix4& value);
  // Exact array write of `count` 4x4 matrices from element `first` on, as
  // many element writes in one: nothing is written (false) unless the
  // parameter holds 4x4 matrices and first + count stays within its array.
  bool setParameter(u16 id, const core::matrix4* values, u32 first, u32 count);
  // The same array write for a caller that computes the matrices in place:
  // `blocks` receives the 16 floats of each of the `count` elements from
  // `first` on (a block is taken for an element that has none; null where
  // the pool cannot grow) and the material is marked changed. The caller
  // writes every block it gets before the material is used. False, with
  // nothing taken or marked, as for the array write.
  bool getWritableMatrices(u16 id, u32 first, u32 count, f32** blocks);
  // The texture must fit the sampler type; null fits every sampler.
  bool setParameter(u16 id, u32 index, ITexture* texture);
  bool setParameter(u16 id, u32 index, const ITexturePtr& texture) {
    return setParameter(id, index, texture.get());
  }
  bool setParameter(u16 id, u32 index, SColor value);
  bool setParameter(u16 id, u32 index, const SColorf& value);
  bool setParameter(u16 id, u32 index, SLight* light);
  bool setParameter(u16 id, u32 index, const SLightPtr& light) {
    return setParameter(id, index, light.get());
  }

  // Converting element writes: also the types the conversion table allows.
  bool setParameterConverted(u16 id, u32 index, s32 value);
  bool setParameterConverted(u16 id, u32 index, f32 value);
  bool setParameterConverted(u16 id, u32 index, const core::vector2df& value);
  bool setParameterConverted(u16 id, u32 index, const core::vector3df& value);
  bool setParameterConverted(u16 id, u32 index, const core::vector4df& value);
  bool setParameterConverted(u16 id, u32 index, SColor value);
  bool setParameterConverted(u16 id, u32 index, ITexture* texture);
  bool setParameterConverted(u16 id, u32 index, const ITexturePtr& texture) {
    return setParameterConverted(id, index, texture.get());
  }

  // Converting array writes of `count` elements from `first` on, the source
  // element i at i x stride (0: the source element size). They mark the
  // material whenever the types fit. Callers keep first + count within the
  // array; elements beyond it are not written.
  bool setParameterConverted(u16 id, const s32* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::vector2di* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::vector3di* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::vector4di* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const f32* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::vector2df* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::vector3df* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::vector4df* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::matrix2* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::matrix3* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const core::matrix4* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, ITexture* const* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const SColor* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, const SColorf* values, u32 first, u32 count, u32 stride = 0);
  bool setParameterConverted(u16 id, SLight* const* values, u32 first, u32 count, u32 stride = 0);
  // The same with the source type given at run time (codes 4 to 22; others
  // answer false). Textures and lights are passed as arrays of pointers,
  // 4x4 matrices as 16 floats each.
  bool setParameterConverted(u16 id, u8 sourceType, const void* values, u32 first, u32 count, u32 stride = 0);

 private:
  friend void intrusive_ptr_add_ref(const CMaterial* material);
  friend void intrusive_ptr_release(const CMaterial* material);
  friend class CMaterialRenderer;

  CMaterial(const CMaterialRendererPtr& renderer, const char* name, const SMaterialState& state);
  ~CMaterial();

  u8* parameterBlock() { return reinterpret_cast<u8*>(this + 1); }
  u8* parameterData(const SShaderParameterDef& def) { return parameterBlock() + def.Index; }
  // The slots of `count` 4x4 matrix elements from `first` on, with the
  // material marked changed (when count > 0); null, nothing marked, unless
  // the parameter holds 4x4 matrices and the range stays within its array.
  u8* matrixRangeForWrite(u16 id, u32 first, u32 count);
  const u8* parameterData(const SShaderParameterDef& def) const { return getParameterBlock() + def.Index; }
  // Takes over the values of a byte-copied block (new matrix blocks, one more
  // reference to every texture and light) and gives them back.
  bool passesExist(u8 passCount, u8 technique, const CMaterial& other, u8 otherTechnique) const;
  static void grabParameterValues(const CMaterialRenderer& renderer, u8* block);
  static void releaseParameterValues(const CMaterialRenderer& renderer, u8* block);

  bool readPlain(u16 id, u32 index, u8 type, void* value) const;
  bool readPlainArray(u16 id, u8 type, void* values, u32 stride) const;
  bool writePlain(u16 id, u32 index, u8 type, const void* value);
  // Stores one element in the parameter's own representation, marking the
  // material only when it differs from the stored one.
  void storeValue(const SShaderParameterDef& def, u32 index, const void* value);
  bool writeTexture(u16 id, u32 index, ITexture* texture);
  bool writeLight(u16 id, u32 index, SLight* light);
  bool writeConvertedElement(u16 id, u32 index, u8 sourceType, const void* value);
  bool writeConvertedArray(u16 id, u8 sourceType, const void* values, u32 first, u32 count, u32 stride);

  mutable std::atomic<s32> mReferenceCounter{0};
  CMaterialRendererPtr mRenderer;
  u8 mTechnique;
  u8 mGroup;
  u16 mDirtyTechniques;
  u16 mRebindTechniques;
  u32* mHashCodes = nullptr;
  std::string mName;
  boost::intrusive_ptr<IReferenceCounted> mUserData;
  IMaterialOwner* mOwner = nullptr;
  // getStateSignature's last answer and its technique; stale after a change.
  mutable u64 mStateSignature = 0;
  mutable u8 mSignatureTechnique = 0;
  mutable bool mSignatureStale = true;
  // The parameter block and the hash codes follow the object in its allocation.
};

void intrusive_ptr_add_ref(const CMaterial* material);
// With two references left and an owner, the owner is asked to remove the
// material first; the last reference destroys it.
void intrusive_ptr_release(const CMaterial* material);

}  // namespace orvane::video
