// Material renderers: parameter layout, technique lookup, default values, and
// the value-type table that parameter storage and conversions follow.
#include "orvane/video/CMaterialRenderer.h"

#include <cstring>

#include "orvane/video/CMaterial.h"
#include "tbx/core/assert.h"

namespace orvane::video {
namespace {

// Bytes per element in a parameter block, by value type.
constexpr u8 VALUE_TYPE_SIZES[ESPVT_COUNT] = {
    1,  2,  3,  4,      // ubyte .. ubyte4
    4,  8,  12, 16,     // int .. int4
    4,  8,  12, 16,     // float .. float4
    16, 36, 4,          // float2x2, float3x3, float4x4 (a matrix-pool handle)
    4,  4,  4,  4,  4,  // samplers (texture handles)
    4,  16, 4,          // color, colorf, light (a light handle)
};

// Bit s of entry t: a value of type s may be written into a parameter of type t.
constexpr u32 bit(u8 type) { return 1u << type; }
constexpr u32 COLOR_LIKE = bit(ESPVT_FLOAT_VECTOR_4) | bit(ESPVT_COLOR) | bit(ESPVT_COLORF);
constexpr u32 acceptedSources(u8 target) {
  return (target == ESPVT_FLOAT_VECTOR_4 || target == ESPVT_COLOR || target == ESPVT_COLORF) ? COLOR_LIKE
                                                                                             : bit(target);
}

const std::string EMPTY_NAME;

}  // namespace

u32 getShaderParameterValueTypeSize(u8 valueType) {
  return valueType < ESPVT_COUNT ? VALUE_TYPE_SIZES[valueType] : 0;
}

bool isShaderParameterValueTypeConvertible(u8 sourceType, u8 targetType) {
  TBX_ASSERT(sourceType < ESPVT_COUNT);
  TBX_ASSERT(targetType < ESPVT_COUNT);
  if (sourceType >= ESPVT_COUNT || targetType >= ESPVT_COUNT) return false;
  return (acceptedSources(targetType) & bit(sourceType)) != 0;
}

CMaterialRenderer::CMaterialRenderer(IVideoDriver* driver, const char* name,
                                     std::vector<std::string> modifierNames,
                                     std::vector<STechnique> techniques,
                                     const std::vector<SShaderParameterDesc>& parameters)
    : mDriver(driver),
      mName(name ? name : ""),
      mModifierNames(std::move(modifierNames)),
      mTechniques(std::move(techniques)) {
  TBX_ASSERT(mModifierNames.size() < 8);
  TBX_ASSERT(mTechniques.size() <= 255);
  TBX_ASSERT(mModifierNames.size() >= 8 || mTechniques.size() % (size_t(1) << mModifierNames.size()) == 0);
  TBX_ASSERT(parameters.size() < INVALID_PARAMETER_ID);

  u32 offset = 0;
  mParameters.reserve(parameters.size());
  for (const SShaderParameterDesc& desc : parameters) {
    mParameters.emplace_back(desc.Name.c_str(), desc.Semantic, desc.ValueType, desc.ArraySize,
                             static_cast<s32>(offset), SShaderParameterDef::UNSET, SShaderParameterDef::NO_EXTRA,
                             desc.Flags);
    // Every parameter starts at a 4-byte boundary.
    offset += (getShaderParameterValueTypeSize(desc.ValueType) * desc.ArraySize + 3) & ~3u;
  }
  mDefaultParameters.assign(offset, 0);
}

CMaterialRenderer::~CMaterialRenderer() {
  if (!mDefaultParameters.empty()) CMaterial::releaseParameterValues(*this, mDefaultParameters.data());
}

const std::string& CMaterialRenderer::getTechniqueModifier(u8 modifier) const {
  TBX_ASSERT_MSG(modifier < getTechniqueModifierCount(),
                 "invalid techinque modifier (%d) for renderer \"%s\", count is %d", modifier, getName(),
                 getTechniqueModifierCount());
  return modifier < mModifierNames.size() ? mModifierNames[modifier] : EMPTY_NAME;
}

u8 CMaterialRenderer::getBaseTechniqueId(const char* name) const {
  if (!name) return INVALID_TECHNIQUE;
  const u8 baseCount = getBaseTechniqueCount();
  for (u32 base = 0; base < baseCount; ++base) {
    if (mTechniques[base << mModifierNames.size()].Name == name) return static_cast<u8>(base);
  }
  return INVALID_TECHNIQUE;
}

const char* CMaterialRenderer::getParameterName(u16 id) const {
  const SShaderParameterDef* def = getParameterDef(id);
  return def ? def->Name.text() : "";
}

u16 CMaterialRenderer::getParameterID(const char* name) const {
  // A text that was never interned names no parameter: nothing is interned.
  const core::SSharedString wanted = core::SSharedString::find(name);
  if (wanted.isNull()) return INVALID_PARAMETER_ID;
  for (u16 id = 0; id < mParameters.size(); ++id) {
    if (mParameters[id].Name == wanted) return id;
  }
  return INVALID_PARAMETER_ID;
}

bool CMaterialRenderer::setDefaultParameters(const CMaterial& source) {
  if (source.getMaterialRenderer().get() != this) return false;
  if (mDefaultParameters.empty()) return true;
  CMaterial::releaseParameterValues(*this, mDefaultParameters.data());
  std::memcpy(mDefaultParameters.data(), source.getParameterBlock(), mDefaultParameters.size());
  CMaterial::grabParameterValues(*this, mDefaultParameters.data());
  return true;
}

}  // namespace orvane::video
