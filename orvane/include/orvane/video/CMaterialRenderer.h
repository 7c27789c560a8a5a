// A material renderer (an effect): named techniques of passes, each pass a
// render state and a shader whose parameters are fed by the renderer's
// material parameters, by global parameters or by the driver; the renderer's
// parameter descriptions and their default values, from which every material
// instance starts. A renderer lives in one memory block and is only ever made
// by the material renderer manager's definition sequence.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/SColor.h"
#include "orvane/core/SSharedString.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"
#include "orvane/video/IShader.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/SLight.h"
#include "orvane/video/SRenderState.h"
#include "orvane/video/SShaderParameterDef.h"

namespace orvane::io {
class CAttributes;
}

namespace orvane::video {

class IVideoDriver;
class CMaterial;
class CMaterialRenderer;
class IMaterialRendererFactory;
using CMaterialRendererPtr = boost::intrusive_ptr<CMaterialRenderer>;

// Bytes one element of a value type takes in a parameter block; 0 for codes
// without a type. Matrices of 4x4, textures and lights take a 4-byte handle
// (CMatrixPool.h, CHandleTable.h), the width of the pointer they once were.
u32 getShaderParameterValueTypeSize(u8 valueType);
// Whether a value of the source type may be written into a parameter of the
// target type: every type accepts itself; "float4", "color" and "colorf"
// accept each other.
bool isShaderParameterValueTypeConvertible(u8 sourceType, u8 targetType);

// One pass of a technique. Its tables point into the renderer's block:
// - the definition list: one binding slot per bindable shader parameter (the
//   vertex stage's, then the fragment stage's, each stage's engine-supplied
//   parameters left out): a material parameter index, GLOBAL_BINDING plus a
//   global parameter id, or UNBOUND when the driver feeds the parameter;
// - the pairs: (renderer value << 16) | shader entry for every bound
//   parameter, ordinary pairs first, then the special ones (textures, lights,
//   texture properties and modifiers), then the global ones;
// - the automatic list: the shader entries the driver feeds itself.
// A shader entry is the parameter's index in its stage | stage << 14.
struct SRenderPass {
  static constexpr u16 GLOBAL_BINDING = 0x8000;
  static constexpr u16 UNBOUND = 0xFFFF;
  static constexpr u16 STAGE_SHIFT = 14;

  SRenderPass(const SRenderState& renderState, IShader* shader, const u16* definitionList, const u32* pairs,
              const u16* automaticList, u16 ordinaryPairCount, u16 specialPairCount, u16 automaticCount);

  // The length of the definition list: the shader's bindable parameters.
  u16 getDefinitionCount() const { return Shader ? Shader->getMaterialParameterCount(ESPS_MAIN) : 0; }
  // Every pair, global ones included: the shader's parameters minus the
  // automatic ones.
  u16 getPairCount() const;
  u16 getGlobalPairCount() const {
    return static_cast<u16>(getPairCount() - OrdinaryPairCount - SpecialPairCount);
  }

  // Copies a different state and marks it changed for the driver and for
  // the technique's state key; an equal state changes nothing.
  void setRenderState(const SRenderState& renderState);

  // With the detail option (bit of value 2 of *options) a "Shader" group
  // with the shader's description, then always a "Render States" group.
  void serializeAttributes(io::CAttributes* attributes, const u32* options = nullptr) const;

  SRenderState RenderState;
  IShaderPtr Shader;
  const u16* DefinitionList = nullptr;
  const u32* Pairs = nullptr;
  const u16* AutomaticList = nullptr;
  u16 OrdinaryPairCount = 0;
  u16 SpecialPairCount = 0;
  u16 AutomaticCount = 0;
  // Set when the render state changed; the driver clears it when it copies
  // the state.
  u8 RenderStateChanged = 1;
  // Set when the render state changed; cleared when the technique's state
  // key takes the new state's hash.
  u8 RenderStateHashDirty = 1;
};

struct STechnique {
  u8 getPassCount() const { return PassCount; }

  // A generated variant is named after its base technique, each modifier's
  // name following a "|".
  core::SSharedString Name;
  // The technique's passes are consecutive.
  SRenderPass* Passes = nullptr;
  u8 PassCount = 0;
  // Set for a one-pass technique whose shader is neither skinned nor lit by
  // irradiance: the only techniques dynamic batching merges.
  u8 Batchable = 0;
};

// What a renderer is built from: the definition's finished techniques, their
// passes with the binding slots of each pass, the parameter descriptions with
// their offsets in the default block, and the name.
struct SMaterialRendererPassSource {
  SRenderState RenderState;
  IShader* Shader = nullptr;
  // The pass's definition list, or null for a pass without one.
  const u16* BindingSlots = nullptr;
  // The parameters the driver feeds: the engine-supplied ones and those the
  // definition left unbound.
  u16 AutomaticCount = 0;
};

struct SMaterialRendererTechniqueSource {
  core::SSharedString Name;
  const SMaterialRendererPassSource* Passes = nullptr;
  u8 PassCount = 0;
};

struct SMaterialRendererSource {
  IVideoDriver* Driver = nullptr;
  u16 ID = 0xFFFF;
  const char* Name = "";
  // The modifier names come from it; null for a renderer without modifiers.
  IMaterialRendererFactory* Factory = nullptr;
  const SMaterialRendererTechniqueSource* Techniques = nullptr;
  u32 TechniqueCount = 0;
  const SShaderParameterDef* Parameters = nullptr;
  u16 ParameterCount = 0;
  u32 DefaultValueSize = 0;
};

class CMaterialRenderer : public IReferenceCounted {
 public:
  static constexpr u16 INVALID_ID = 0xFFFF;
  static constexpr u16 INVALID_PARAMETER_ID = 0xFFFF;
  static constexpr u8 INVALID_TECHNIQUE = 0xFF;
  // The options bit of serializeAttributes that asks for the passes' shaders
  // and for the driver's default textures in empty samplers.
  static constexpr u32 SERIALIZE_DETAILS = 2;

  // Lays the renderer out in one block from the engine allocator and makes
  // `out` hold it; false, and `out` empty, when the block cannot be had.
  static bool allocate(CMaterialRendererPtr& out, const SMaterialRendererSource& source);
  // The block goes back to the engine allocator.
  static void operator delete(void* block);

  // Where the parts of the block start (CMaterialRenderer.cpp).
  struct SLayout;

  CMaterialRenderer(const CMaterialRenderer&) = delete;
  CMaterialRenderer& operator=(const CMaterialRenderer&) = delete;

  IVideoDriver* getVideoDriver() const { return mDriver; }
  const char* getName() const { return mName; }
  // The renderer's id in its manager; 0xFFFF until registered.
  u16 getID() const { return mID; }
  void setID(u16 id) { mID = id; }
  u32 getBlockSize() const { return mBlockSize; }

  // ---- techniques ----
  u8 getTechniqueModifierCount() const { return mModifierCount; }
  // The modifier's name; an index out of range is reported and answers the
  // null name.
  const core::SSharedString& getTechniqueModifier(u8 modifier) const;
  u8 getTechniqueCount() const { return mTechniqueCount; }
  u8 getBaseTechniqueCount() const {
    return mModifierCount < 8 ? static_cast<u8>(mTechniqueCount >> mModifierCount) : 0;
  }
  // An index not below the count is reported (and answers technique 0).
  const STechnique& getTechnique(u8 technique) const {
    return technique < mTechniqueCount ? mTechniques[technique] : techniqueOutOfRange(technique);
  }
  STechnique& getTechnique(u8 technique) {
    return technique < mTechniqueCount ? mTechniques[technique] : techniqueOutOfRange(technique);
  }
  const char* getTechniqueName(u8 technique) const { return getTechnique(technique).Name.text(); }
  // The technique of that shared name (compared by record); 255 for none or
  // the empty name.
  u8 getTechniqueIndex(const core::SSharedString& name) const;
  // The base technique index (technique >> modifier count) of the base
  // technique of that name; variants are never found. 255 for none.
  u8 getBaseTechniqueIndex(const core::SSharedString& name) const;
  // The same by text; a text never interned names no technique.
  u8 getBaseTechniqueId(const char* name) const;

  // ---- passes ----
  // Every pass of the renderer (the passes of the last technique end them).
  u32 getPassCount() const;
  u8 getPassCount(u8 technique) const { return getTechnique(technique).PassCount; }
  // The position of the technique's pass among every pass of the renderer.
  u32 getBatchPassIndex(u8 technique, u8 pass) const {
    return static_cast<u32>(getTechnique(technique).Passes - mPasses) + pass;
  }
  const SRenderPass& getPass(u8 technique, u8 pass) const { return getTechnique(technique).Passes[pass]; }
  SRenderPass& getPass(u8 technique, u8 pass) { return getTechnique(technique).Passes[pass]; }
  const u16* getPassParameterMap(u8 technique, u8 pass) const { return getPass(technique, pass).DefinitionList; }
  // The first pass's shader id in the high half and the hash of its render
  // state in the low half; recomputed when the technique has several passes
  // or its first pass's state changed.
  u32 getTechniqueStateKey(u8 technique);
  // Recomputes the low half of the key: h = h x 13 + byte over the bytes of
  // the first pass's render state, in 16 bits.
  void updateRenderStateHash(u8 technique);
  // The number of distinct material parameters of type "light" the pass binds.
  u16 getPassLightParameterCount(u8 technique, u8 pass) const;
  // The first binding slot of the pass's stages [firstStage, endStage) whose
  // parameter (material or global) has the type; with acceptTextures the
  // texture-like types match each other. UNBOUND when none.
  u16 findPassParameterOfType(u8 technique, u8 pass, u8 firstStage, u8 endStage, u8 type,
                              bool acceptTextures) const;

  // ---- parameters ----
  u16 getParameterCount() const { return mParameterCount; }
  // Null for an index not below the count. Its Index field is the byte
  // offset of its values in the default block.
  const SShaderParameterDef* getParameterDef(u16 index) const {
    return index < mParameterCount ? &mParameters[index] : nullptr;
  }
  const char* getParameterName(u16 index) const;
  // The index of the parameter of that name from `start` on; 0xFFFF when
  // there is none. Nothing is interned.
  u16 getParameterID(const char* name, u16 start = 0) const;
  // The first parameter from `start` on of that type; with acceptTextures
  // "texture" and the two frame-buffer types match each other.
  u16 findParameterOfType(u8 type, u16 start = 0, bool acceptTextures = false) const;
  u32 getParameterDataSize() const { return mDefaultValueSize; }
  const u8* getDefaultParameterBlock() const { return mDefaultValues; }
  // Makes a material's current values this renderer's defaults (the material
  // must be one of this renderer's).
  bool setDefaultParameters(const CMaterial& source);

  // ---- default values ----
  // Typed writes of `count` elements from `first` on, source element i read
  // at i x stride. The parameter's value type must accept the source type
  // and first + count must lie within its array. The same type with a stride
  // of 0 or of the element size is copied as it is; other accepted types
  // are converted element by element, and a stride of 0 then writes nothing.
  bool setParameter(u16 index, const s32* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::vector2di* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::vector3di* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::vector4di* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const f32* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::vector2df* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::vector3df* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::vector4df* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::matrix2* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const core::matrix3* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const SColor* values, u32 first, u32 count, u32 stride = 0);
  bool setParameter(u16 index, const SColorf* values, u32 first, u32 count, u32 stride = 0);
  // Each matrix goes into the element's pooled matrix (one is taken when the
  // element has none); a stride of 0 means 64 bytes.
  bool setParameter(u16 index, const core::matrix4* values, u32 first, u32 count, u32 stride = 0);
  // Texture references into a sampler parameter; a stride of 0 writes
  // nothing. False for a parameter that is not a sampler.
  bool setParameter(u16 index, ITexture* const* values, u32 first, u32 count, u32 stride = 0);
  // Light references; a stride of 0 writes nothing.
  bool setParameter(u16 index, SLight* const* values, u32 first, u32 count, u32 stride = 0);
  // One element: the colour as bytes ("color") or as four floats of byte /
  // 255 ("float4", "colorf").
  bool setParameter(u16 index, u32 element, SColor color);
  // One element; the texture must fit the sampler type (null fits all).
  bool setParameter(u16 index, u32 element, ITexture* texture);
  bool setParameter(u16 index, u32 element, const core::matrix4& matrix);
  bool setParameter(u16 index, u32 element, SLight* light);
  // The typed writes with the source type given at run time: textures and
  // lights as arrays of pointers, 4x4 matrices as 16 floats each; the
  // "ubyte" types set nothing and answer false.
  bool setParameterValues(u16 index, u8 sourceType, const void* values, u32 first, u32 count, u32 stride = 0);

  // Every element of every parameter back to its type's default: 0 for the
  // integer, float and vector types up to three components and for "int4",
  // (1, 1, 1, 1) for "float4" and "colorf", opaque white for "color",
  // identities for "float2x2" and "float3x3", and no matrix, texture or
  // light.
  void resetParameterValues();
  // Gives back the parameter's matrices, textures and lights (every element).
  void releaseParameterValue(u16 index);
  void releaseParameterValues();

  // "Name", "Parameter Count", the parameters with their default values,
  // the technique modifiers, "Technique Count" and the techniques with their
  // passes. Options: SERIALIZE_DETAILS.
  void serializeAttributes(io::CAttributes* attributes, const u32* options = nullptr) const;

 private:
  STechnique& techniqueOutOfRange(u8 technique) const;
  CMaterialRenderer(const SMaterialRendererSource& source, const SLayout& layout);
  ~CMaterialRenderer() override;

  u8* defaultData(u16 index) { return mDefaultValues + mParameters[index].Index; }
  bool writeDefaults(u16 index, u8 sourceType, const void* values, u32 first, u32 count, u32 stride);
  // The element range is the parameter's; reported and refused otherwise.
  bool checkRange(const SShaderParameterDef& def, u32 first, u32 count) const;

  IVideoDriver* mDriver;
  const char* mName;
  u16 mID;
  u16 mParameterCount;
  u8 mModifierCount;
  u8 mTechniqueCount;
  u32 mDefaultValueSize;
  core::SSharedString* mModifierNames;
  STechnique* mTechniques;
  SRenderPass* mPasses;
  SShaderParameterDef* mParameters;
  u8* mDefaultValues;
  u32* mTechniqueStateKeys;
  u32 mBlockSize;
};

}  // namespace orvane::video
