// The video driver's global shader parameters: registration at
// initialisation, the dynamic lights, fog and frame-buffer ids, the ids a
// shader's parameters resolve to, and irradiance for the object box.
#include <cstdio>
#include <string>

#include "orvane/os.h"
#include "orvane/scene/CIrradianceProvider.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IShader.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace orvane::video {

namespace {

// Semantics of the global parameters.
constexpr u8 SEM_LIGHT = 16;
// The light range is inclusive: semantics 16 to 36 all count as lights, and foldLightSemantic()
// turns each of them into 16.
constexpr u8 SEM_LIGHT_LAST = 36;
constexpr u8 SEM_SCENE_AMBIENT_LIGHT = 37;
constexpr u8 SEM_COLOR_MATRIX = 38;
constexpr u8 SEM_FOG_COLOR = 39;
// Fog semantics run 39, 40, 41 for colour, density and start/end. The distance from SEM_FOG_COLOR
// is used directly as an offset into a fog set, so the three must stay consecutive.
constexpr u8 SEM_FOG_START_END = 41;
constexpr u8 SEM_FRAMEBUFFER_COLOR = 42;
constexpr u8 SEM_FRAMEBUFFER_DEPTH = 43;
constexpr u32 FOG_SETS = 4;

}  // namespace

bool IVideoDriver::initialize(const IRenderTargetPtr& windowTarget, const SDriverCaps& caps) {
  // The global parameters are declared once, for the first limits.
  if (!(mFlags & EDF_INITIALIZED)) mDriverCaps = caps;
  // These two options are looked at on every call, before the early return, so calling again on an
  // initialised driver can still switch them on. Nothing here switches them off.
  if (queryFeature(EVDF_FORCE_COMMIT_TEXTURE)) mOptions |= EVDO_FORCE_COMMIT_TEXTURE;
  if (queryFeature(EVDF_FORCE_COMMIT_SHADER)) mOptions |= EVDO_FORCE_COMMIT_SHADER;
  if (mFlags & EDF_INITIALIZED) return true;
  // A failure leaves EDF_INITIALIZED clear, so a later call takes its own caps and tries the
  // registration again.
  if (!registerGlobalParameters()) return false;
  TBX_ASSERT_MSG(mStackTop < 0, "the render-target stack is not empty at initialisation");
  if (windowTarget) {
    pushRenderTarget(windowTarget);
    mWindowTargets[0] = windowTarget;
  }
  mFlags |= EDF_INITIALIZED;
  return true;
}

// Registers each group in a fixed order and stores only the first id of the light, fog and
// frame-buffer groups. The lookups below compute the other ids by arithmetic, which is why a gap
// in the numbering makes the registration fail. Changing the order of a loop here means changing
// the matching formula.
bool IVideoDriver::registerGlobalParameters() {
  CGlobalMaterialParameterManager* globals = mGlobalParameterManager;
  if (!globals) return false;
  // One registration: the id must exist, follow the group's previous id and
  // keep the semantic and value type; a new parameter gets the row's default.
  bool added = false;
  const auto add = [&](const char* name, u8 semantic, u8 valueType, u8 subIndex, u16 previous, u16& id) {
    const SGlobalParameterAddResult result = globals->addParameter(name, semantic, valueType, 1, subIndex);
    id = result.Id;
    added = result.Added;
    const SGlobalParameterDef* def = globals->getParameterDef(id);
    // A previous id of 0xFFFF marks the start of a group, where any id will do. After that the ids
    // must be adjacent: with previous 7 only id 8 is accepted.
    const bool ok = def && (previous == 0xFFFF || id == previous + 1) && def->Semantic == semantic &&
                    def->ValueType == valueType;
    if (!ok) os::logf(ELL_ERROR, "registering global shader parameter %s failed", name);
    return ok;
  };
  char name[64];
  u16 id = 0xFFFF;
  u16 previous = 0xFFFF;
  for (u32 u = 0; u < mDriverCaps.maxDynamicLights; ++u) {
    std::snprintf(name, sizeof(name), "%s%u", "DynamicLight", u);
    if (!add(name, SEM_LIGHT, ESPVT_LIGHT, static_cast<u8>(u), previous, id)) return false;
    if (u == 0) mFirstDynamicLightId = id;
    // The default goes in only when the manager reports the parameter as newly added, so a value
    // already held by an existing parameter is not overwritten.
    if (added) globals->setParameter(id, 0, mDefaultLight.get());
    previous = id;
  }
  if (!add("SceneAmbientLight", SEM_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 255, 0xFFFF, mSceneAmbientLightId)) return false;
  if (!add("ColorMatrix", SEM_COLOR_MATRIX, ESPVT_FLOAT_MATRIX_4, 255, 0xFFFF, mColorMatrixId)) return false;
  previous = 0xFFFF;
  // Ids are interleaved by set, not by kind: FogColor0, FogDensity0, FogStartEnd0, FogColor1 and
  // so on. That gives the stride of 3 in getFogParameterID().
  for (u32 u = 0; u < FOG_SETS; ++u) {
    static const char* const kFogNames[] = {"FogColor", "FogDensity", "FogStartEnd"};
    static const u8 kFogTypes[] = {ESPVT_COLOR, ESPVT_FLOAT, ESPVT_FLOAT_VECTOR_3};
    for (u32 k = 0; k < 3; ++k) {
      std::snprintf(name, sizeof(name), "%s%u", kFogNames[k], u);
      if (!add(name, static_cast<u8>(SEM_FOG_COLOR + k), kFogTypes[k], 255, previous, id)) return false;
      if (previous == 0xFFFF) mFirstFogId = id;
      previous = id;
      if (!added) continue;
      if (k == 0) globals->setParameter(id, 0, SColor(0xFFFF8000u));
      if (k == 1) globals->setParameter(id, 0, 1.0f);
      if (k == 2) globals->setParameter(id, 0, core::vector3df(0.0f, 1.0f, 1.0f));
    }
  }
  previous = 0xFFFF;
  // Colour and depth alternate for each unit, which gives the stride of 2 in
  // getFramebufferParameterID(). With no units the loop registers nothing and the group has no
  // ids.
  for (u32 u = 0; u < mDriverCaps.fboTextureUnits; ++u) {
    std::snprintf(name, sizeof(name), "%s%u", "FramebufferColor", u);
    if (!add(name, SEM_FRAMEBUFFER_COLOR, ESPVT_SAMPLER_2D, 255, previous, id)) return false;
    if (u == 0) mFirstFramebufferId = id;
    previous = id;
    std::snprintf(name, sizeof(name), "%s%u", "FramebufferDepth", u);
    if (!add(name, SEM_FRAMEBUFFER_DEPTH, ESPVT_SAMPLER_2D, 255, previous, id)) return false;
    previous = id;
  }
  return true;
}

// Equal types match, and a plain texture, a frame-buffer colour and a frame-buffer depth may stand
// in for one another. The order of the arguments does not matter.
bool IVideoDriver::isShaderParameterTypeCompatible(u8 a, u8 b) {
  const auto textureLike = [](u8 s) { return s == ESPT_TEXTURE || s == ESPT_FRAMEBUFFER_COLOR || s == ESPT_FRAMEBUFFER_DEPTH; };
  return a == b || (textureLike(a) && textureLike(b));
}

u8 IVideoDriver::foldLightSemantic(u8 semantic) {
  return semantic >= SEM_LIGHT && semantic <= SEM_LIGHT_LAST ? SEM_LIGHT : semantic;
}

u16 IVideoDriver::getFogParameterID(u8 semantic, u8 index) const {
  const bool valid = index < FOG_SETS && mFirstFogId != 0xFFFF && semantic >= SEM_FOG_COLOR &&
                     semantic <= SEM_FOG_START_END;
  TBX_ASSERT_MSG(valid, "fog parameter %u of fog set %u", semantic, index);
  // With a first fog id of 10, the density (semantic 40) of set 2 is 10 + 1 + 3 * 2 = 17.
  return valid ? static_cast<u16>(mFirstFogId + (semantic - SEM_FOG_COLOR) + 3 * index) : 0xFFFF;
}

u16 IVideoDriver::getFramebufferParameterID(u8 semantic, u8 index) const {
  const bool valid = index < mDriverCaps.fboTextureUnits && mFirstFramebufferId != 0xFFFF &&
                     (semantic == SEM_FRAMEBUFFER_COLOR || semantic == SEM_FRAMEBUFFER_DEPTH);
  TBX_ASSERT_MSG(valid, "frame-buffer parameter %u of frame-buffer texture %u", semantic, index);
  // With a first id of 30, the depth of unit 2 is 30 + 2 * 2 + 1 = 35.
  return valid ? static_cast<u16>(mFirstFramebufferId + 2 * index + (semantic - SEM_FRAMEBUFFER_COLOR)) : 0xFFFF;
}

// Maps one shader parameter to a global id, choosing by its semantic. A null shader, an unknown
// parameter or a failed lookup gives 0xFFFF, which callers must check for. The method is not const
// because the last branch can add a parameter to the manager.
u16 IVideoDriver::getGlobalParameterID(const IShader* shader, u16 index, u8 stage, u8 lightBase) {
  if (!shader) return 0xFFFF;
  const SShaderParameterDef* record = shader->getParameter(index, stage, ESPS_MAIN);
  if (!record) return 0xFFFF;
  const u8 s = record->Type;
  // Numbered sets: a sub id of 255 (no number in the name) is the first.
  const u8 number = record->SubID == SShaderParameterDef::UNSET ? 0 : record->SubID;
  u16 result = 0xFFFF;
  if (s >= SEM_LIGHT && s <= SEM_LIGHT_LAST) {
    // A shader without per-light values (lowest index 255) numbers its
    // lights from 0.
    const u8 lowest = shader->getLowestLightIndex();
    // Light numbers are taken relative to the shader's lowest one, then to lightBase. With lowest
    // 2 and lightBase 1, light 4 gives relative 2 and slot 1, while light 2 gives relative 0,
    // which is below the base and ends in slot 0 with a warning.
    const s32 relative = s32(number) - (lowest == 255 ? 0 : s32(lowest));
    s32 slot = relative - lightBase;
    if (relative < lightBase) {
      os::logf(ELL_WARNING, "%s: binding dynamic light with ID value less than IDs of lights in material instance",
               record->Name.text());
      slot = 0;
    }
    // A slot past the bound lights names no light: never a neighbour's id.
    const bool valid = slot < s32(mDriverCaps.maxDynamicLights) && mFirstDynamicLightId != 0xFFFF;
    TBX_ASSERT_MSG(valid, "dynamic light slot %d of %u", slot, mDriverCaps.maxDynamicLights);
    result = valid ? static_cast<u16>(mFirstDynamicLightId + slot) : 0xFFFF;
  } else if (s >= SEM_FOG_COLOR && s <= SEM_FOG_START_END) {
    result = getFogParameterID(s, number);
  } else if (s == SEM_SCENE_AMBIENT_LIGHT) {
    result = mSceneAmbientLightId;
  } else if (s == SEM_COLOR_MATRIX) {
    result = mColorMatrixId;
  } else if (s == SEM_FRAMEBUFFER_COLOR || s == SEM_FRAMEBUFFER_DEPTH) {
    result = getFramebufferParameterID(s, number);
  } else {
    static const char kPrefix[] = "global_";
    if (!record->Name.view().starts_with(kPrefix) || !mGlobalParameterManager) return 0xFFFF;
    const u8 folded = foldLightSemantic(s);
    // The prefix is cut off before registering: sizeof counts the terminating zero, so 8 - 1 = 7
    // characters are skipped and "global_Wind" becomes "Wind".
    return mGlobalParameterManager
        ->addParameter(record->Name.text() + sizeof(kPrefix) - 1, folded,
                       folded == SEM_LIGHT ? u8(ESPVT_LIGHT) : record->ValueType, record->ArraySize)
        .Id;
  }
  TBX_ASSERT_MSG(result != 0xFFFF, "global parameter of %s is not registered", record->Name.text());
  return result;
}

void IVideoDriver::addDynamicLight(const SLightPtr& light) {
  // Lights beyond the limit are dropped without a message, so the order in which lights are added
  // decides which ones count.
  if (mBoundDynamicLightCount >= mDriverCaps.maxDynamicLights || mFirstDynamicLightId == 0xFFFF) return;
  mGlobalParameterManager->setParameter(static_cast<u16>(mFirstDynamicLightId + mBoundDynamicLightCount), 0,
                                        light.get());
  ++mBoundDynamicLightCount;
}

void IVideoDriver::clearDynamicLights() {
  // Only the slots filled since the last clear are rewritten. The count must be reset after the
  // loop, since it is the loop's bound.
  for (u16 i = 0; i < mBoundDynamicLightCount; ++i)
    mGlobalParameterManager->setParameter(static_cast<u16>(mFirstDynamicLightId + i), 0, mDefaultLight.get());
  mBoundDynamicLightCount = 0;
}

SLightPtr IVideoDriver::getDynamicLight(u32 index) const {
  // An unbound index yields this one shared light instead of null. Every such caller gets the same
  // object, so it must not be modified.
  static const SLightPtr empty(new SLight());
  SLightPtr light;
  if (index >= mBoundDynamicLightCount ||
      !mGlobalParameterManager->getParameter(static_cast<u16>(mFirstDynamicLightId + index), 0, light))
    return empty;
  return light;
}

void IVideoDriver::resetDefaultLight() {
  SLight& light = *mDefaultLight;
  // A black ambient light that casts nothing: what an unused light slot holds.
  light.AmbientColor = light.DiffuseColor = light.SpecularColor = SColorf(0.f, 0.f, 0.f, 0.f);
  light.Attenuation.set(1.f, 0.f, 0.f);
  light.Radius = 1.0f;
  light.InnerConeAngle = 0.f;
  light.OuterConeAngle = 45.f;
  light.Falloff = 2.f;
  light.AspectRatio = 1.f;
  light.Intensity = 1.f;
  light.Transformation.assign(core::CMatrixRef::getIdentity());
  light.Type = ELT_AMBIENT;
  light.Flags = 0;
}

void IVideoDriver::getIrradiance(scene::SIrradiance& out) {
  const core::vector3df centre = mObjectBox.isEmpty() ? core::vector3df() : mObjectBox.getCenter();
  // The provider is created on first use, and only for driver types whose low three bits are zero.
  // For other types with no provider set, `out` is left as the caller passed it.
  if (!mIrradianceProvider && (getDriverType() & 0x7) == 0) mIrradianceProvider = new scene::CIrradianceProvider(mDevice);
  if (mIrradianceProvider) mIrradianceProvider->getIrradiance(centre, out);
}

void IVideoDriver::getGlobalIlluminationParameters(scene::SGlobalIlluminationParameters& out) const {
  // Without a source `out` keeps its contents, so the caller has to fill in defaults beforehand.
  if (mGISource) mGISource->getParameters(mObjectBox, out);
}

void IVideoDriver::setGlobalIlluminationSource(const boost::intrusive_ptr<scene::IGlobalIlluminationSource>& source) {
  mGISource = source;
}

}  // namespace orvane::video
