// A material renderer (an effect): its techniques and passes, its parameter
// definitions and the default parameter block that its material instances
// start from.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/video/IShader.h"
#include "orvane/video/SShaderParameterDef.h"
#include "orvane/video/SRenderState.h"

namespace orvane::video {

class IVideoDriver;
class CMaterial;

// Bytes one element of a value type takes in a parameter block; 0 for codes
// without a type. Matrices of 4x4, textures and lights take a 4-byte handle
// (CMatrixPool.h, CHandleTable.h), the width of the pointer they once were.
u32 getShaderParameterValueTypeSize(u8 valueType);
// Whether a value of the source type may be written into a parameter of the
// target type: every type accepts itself; "float4", "color" and "colorf"
// accept each other.
bool isShaderParameterValueTypeConvertible(u8 sourceType, u8 targetType);

// A pass: the render-state block the driver copies when it binds the pass, a
// flag set when that block changed, its shader, and one entry per
// material-bound shader parameter: the id of the material parameter that
// feeds it, or a value with bit 15 set when none does (a global parameter).
struct SPass {
  SRenderState RenderState;
  u8 RenderStateChanged = 0;
  IShaderPtr Shader;
  std::vector<u16> ParameterMap;
};

struct STechnique {
  std::string Name;
  std::vector<SPass> Passes;
  u8 Batchable = 0;

  u8 getPassCount() const { return static_cast<u8>(Passes.size()); }
};

// What a renderer is built from: a parameter's name, semantic, value type,
// flags and element count. Storage offsets are given by the renderer.
struct SShaderParameterDesc {
  std::string Name;
  u8 Semantic = ESPT_UNKNOWN;
  u8 ValueType = ESPVT_UNKNOWN;
  u8 Flags = 0;
  u16 ArraySize = 1;
};

class CMaterialRenderer : public IReferenceCounted {
 public:
  static constexpr u16 INVALID_PARAMETER_ID = 0xFFFF;
  static constexpr u8 INVALID_TECHNIQUE = 0xFF;

  // The technique count must be a multiple of 1 << the modifier count: with M
  // modifiers technique = (base technique << M) | modifier bits. Parameters
  // are laid out in order, each at a 4-byte boundary; the default block is
  // zero (no textures or lights, identity matrices).
  CMaterialRenderer(IVideoDriver* driver, const char* name, std::vector<std::string> modifierNames,
                    std::vector<STechnique> techniques, const std::vector<SShaderParameterDesc>& parameters);

  IVideoDriver* getVideoDriver() const { return mDriver; }
  const char* getName() const { return mName.c_str(); }
  // The renderer's index in its renderer manager; 0xFFFF until registered.
  u16 getID() const { return mID; }
  void setID(u16 id) { mID = id; }

  u8 getTechniqueModifierCount() const { return static_cast<u8>(mModifierNames.size()); }
  // The modifier's name; an index out of range is reported and answers "".
  const std::string& getTechniqueModifier(u8 modifier) const;
  u8 getTechniqueCount() const { return static_cast<u8>(mTechniques.size()); }
  u8 getBaseTechniqueCount() const { return static_cast<u8>(mTechniques.size() >> mModifierNames.size()); }
  const STechnique& getTechnique(u8 technique) const { return mTechniques[technique]; }
  STechnique& getTechnique(u8 technique) { return mTechniques[technique]; }
  const char* getTechniqueName(u8 technique) const { return mTechniques[technique].Name.c_str(); }
  // The base technique whose first technique (base << M) bears the name; 0xFF
  // when there is none.
  u8 getBaseTechniqueId(const char* name) const;
  u8 getPassCount(u8 technique) const { return mTechniques[technique].getPassCount(); }
  const SPass& getPass(u8 technique, u8 pass) const { return mTechniques[technique].Passes[pass]; }
  const u16* getPassParameterMap(u8 technique, u8 pass) const {
    return mTechniques[technique].Passes[pass].ParameterMap.data();
  }

  u16 getParameterCount() const { return static_cast<u16>(mParameters.size()); }
  // Null for an id not below the count.
  const SShaderParameterDef* getParameterDef(u16 id) const {
    return id < mParameters.size() ? &mParameters[id] : nullptr;
  }
  const char* getParameterName(u16 id) const;
  // The id of the parameter of that name; 0xFFFF when there is none.
  u16 getParameterID(const char* name) const;
  u32 getParameterDataSize() const { return static_cast<u32>(mDefaultParameters.size()); }
  const u8* getDefaultParameterBlock() const { return mDefaultParameters.data(); }
  // Makes a material's current values this renderer's defaults (the material
  // must be one of this renderer's).
  bool setDefaultParameters(const CMaterial& source);

 protected:
  ~CMaterialRenderer() override;

 private:
  IVideoDriver* mDriver;
  std::string mName;
  u16 mID = 0xFFFF;
  std::vector<std::string> mModifierNames;
  std::vector<STechnique> mTechniques;
  // Index is the offset of each parameter's values in the default block.
  std::vector<SShaderParameterDef> mParameters;
  std::vector<u8> mDefaultParameters;
};

using CMaterialRendererPtr = boost::intrusive_ptr<CMaterialRenderer>;

}  // namespace orvane::video
