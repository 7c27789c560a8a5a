// Bake material data, its parameter wrapper and the lightmap display switches.
#include "LightBuilder/BakeMaterialData.h"

#include <cstring>
#include <mutex>
#include <string>
#include <typeinfo>
#include <vector>

#include "LogManager/LogManager.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::u16;
using orvane::video::CGlobalMaterialParameterManager;
using orvane::video::IVideoDriver;

// Compares only as many characters as the shorter name has, so either may be the prefix of the
// other: "Spec" matches "Specular" in both orders, while "Spec" and "Spot" differ. An empty name
// matches nothing; without that test it would match everything.
bool NamePrefixMatches(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  const size_t length = a.size() < b.size() ? a.size() : b.size();
  return a.substr(0, length) == b.substr(0, length);
}

// ---------------------------------------------------------------------------
// The wrapper

const std::array<const char*, SBeastClassicMaterialWrapper::PARAM_COUNT> SBeastClassicMaterialWrapper::kNames{
    "UseDiffuseColorOnly",  "DiffuseMapSampler",  "DiffuseMapSampler1",      "DiffuseMapSampler2",
    "DiffuseColor",         "DiffuseScale",       "UseSpecularColorOnly",    "SpecularMapSampler",
    "SpecularColor",        "SpecularScale",      "UseEmissiveColorOnly",    "EmissiveMapSampler",
    "EmissiveColor",        "EmissiveScale",      "UseOpaqueColorOnly",      "OpaqueMapSampler",
    "OpaqueColor",          "OpaqueScale",        "Shininess",               "Reflection",
    "LightmapResolutionScale", "UseEnvMap",       "EnvMapSampler",           "UseVertexAnim",
    "UseAlphaMap",          "AlphaMapSampler",    "LightmapScaleOffset",     "LightMapSampler",
    "UseNormalMap",         "NormalMapSampler",   "WaterColorGain",          "WaterColorOffset",
    "ReflDistortFactor",    "UVTile",             "UVOffset",                "DoNotReceiveShadow"};

namespace {

// The wrapper's parameter ids for the renderer last looked up: a level's
// bake materials share a few renderers, and looking the names up (each an
// interned-text search and a scan of the parameters) for every material
// was most of their set-up. The ids hold for a renderer whose parameters
// have the same names in the same order as the one they were found on, so
// the names are compared as texts: a renderer made later at a freed one's
// address passes only with the same parameters. (The interned texts
// themselves are not kept: they belong to the running engine.)
struct SWrapperIdCache {
  // Only compared, never dereferenced, since the renderer it points to may be gone by the next
  // lookup.
  const orvane::video::CMaterialRenderer* renderer = nullptr;
  // The renderer's parameter names in index order, copied as texts.
  std::vector<std::string> names;
  // In the order of kNames, so the wrapper's parameter constants index it directly.
  std::array<u16, SBeastClassicMaterialWrapper::PARAM_COUNT> ids{};
};

// Must be held for as long as the cache is read or refilled. As a function's static it is made on
// first use, and C++ makes that safe between threads.
std::mutex& WrapperIdCacheLock() {
  static std::mutex lock;
  return lock;
}

// Holds a single renderer: materials that alternate between two renderers refill it each time,
// while runs of materials on one renderer reuse it.
SWrapperIdCache& WrapperIdCache() {
  static SWrapperIdCache cache;
  return cache;
}

// The index must be below getParameterCount, since the definition is dereferenced unchecked. A
// null text becomes "", which can be stored and compared like any other name.
const char* WrapperParameterName(const orvane::video::CMaterialRenderer& renderer, u16 index) {
  const char* name = renderer.getParameterDef(index)->Name.c_str();
  return name != nullptr ? name : "";
}

// The address and the count come first because they are cheap, and the equal count keeps
// cache.names[i] in range in the loop. A cache not filled yet has a null renderer and never
// matches.
bool WrapperIdCacheHolds(const SWrapperIdCache& cache, const orvane::video::CMaterialRenderer& renderer) {
  if (cache.renderer != &renderer || cache.names.size() != renderer.getParameterCount()) return false;
  for (u16 i = 0; i < renderer.getParameterCount(); ++i)
    if (cache.names[i] != WrapperParameterName(renderer, i)) return false;
  return true;
}

}  // namespace

SBeastClassicMaterialWrapper::SBeastClassicMaterialWrapper(const orvane::video::CMaterialPtr& source)
    : material(source.get()) {
  TBX_ASSERT_MSG(material != nullptr, "material");
  // Comes before the null test so that a wrapper without a material has only ABSENT ids, which the
  // getters answer without touching the material.
  ids.fill(ABSENT);
  if (material != nullptr) FindIds();
}

// Spares the lock and the name comparison when another wrapper already has the ids for this
// renderer. The other wrapper is only a hint: when it is null, has no material or uses a different
// renderer, FindIds does the work and the ids come out the same.
SBeastClassicMaterialWrapper::SBeastClassicMaterialWrapper(const orvane::video::CMaterialPtr& source,
                                                           const SBeastClassicMaterialWrapper* sameRenderer)
    : material(source.get()) {
  TBX_ASSERT_MSG(material != nullptr, "material");
  ids.fill(ABSENT);
  if (material == nullptr) return;
  // The other material is alive, so its renderer is the one at that
  // address: its ids hold without comparing the parameters.
  if (sameRenderer != nullptr && sameRenderer->material != nullptr &&
      sameRenderer->material->getMaterialRenderer() == material->getMaterialRenderer())
    ids = sameRenderer->ids;
  else
    FindIds();
}

// Brings the shared cache up to date for this material's renderer, then copies the ids into the
// wrapper, which needs neither the cache nor the lock afterwards. The material must not be null
// here; both constructors test it first.
void SBeastClassicMaterialWrapper::FindIds() {
  const orvane::video::CMaterialRenderer* renderer = material->getMaterialRenderer().get();
  const char* rendererName = renderer->getName();
  TBX_ASSERT_MSG(rendererName != nullptr && NamePrefixMatches(rendererName, kBeastClassicRenderer),
                 "a bake material's renderer is MTL_BEAST_CLASSIC");
  // Kept until the function returns, so the copy of the ids at the end is covered too: otherwise
  // another thread could refill the cache for its own renderer in between.
  const std::lock_guard<std::mutex> hold(WrapperIdCacheLock());
  SWrapperIdCache& cache = WrapperIdCache();
  if (!WrapperIdCacheHolds(cache, *renderer)) {
    cache.renderer = renderer;
    cache.names.clear();
    for (u16 i = 0; i < renderer->getParameterCount(); ++i)
      cache.names.emplace_back(WrapperParameterName(*renderer, i));
    // The slow step the cache exists for: one search by name for each wrapper parameter.
    for (size_t i = 0; i < cache.ids.size(); ++i) cache.ids[i] = renderer->getParameterID(kNames[i]);
  }
  ids = cache.ids;
}

// A flag may be stored as an integer or as a float, so the float is tried when the integer read
// fails; 0 and 0.0 are off, other values on. An absent parameter reads as off, so without
// "UseEnvMap" the material has no environment map, and without "DoNotReceiveShadow" it receives a
// lightmap.
bool SBeastClassicMaterialWrapper::getBool(u16 id) const {
  if (id == ABSENT) return false;
  orvane::s32 value = 0;
  if (material->getParameter(id, 0, value)) return value != 0;
  float number = 0.0f;
  return material->getParameter(id, 0, number) && number != 0.0f;
}

// An absent parameter reads as 1, which changes nothing when used as a factor.
float SBeastClassicMaterialWrapper::getFloat(u16 id) const {
  float value = 1.0f;
  if (id != ABSENT) material->getParameter(id, 0, value);
  return value;
}

// An absent color reads as opaque white, the neutral color for a multiplication.
orvane::video::SColorf SBeastClassicMaterialWrapper::getColor(u16 id) const {
  orvane::video::SColorf value(1.0f, 1.0f, 1.0f, 1.0f);
  if (id != ABSENT) material->getParameter(id, 0, value);
  return value;
}

// Covers the types that need no special default: an absent parameter gives a value-initialized T,
// which for a texture is an empty pointer.
template <class T>
T SBeastClassicMaterialWrapper::getValue(u16 id) const {
  T value{};
  if (id != ABSENT) material->getParameter(id, 0, value);
  return value;
}

// The template's body is in this file only, so a type used from another file needs its line here;
// without it that file would compile but not link.
template orvane::video::ITexturePtr SBeastClassicMaterialWrapper::getValue(u16) const;
template orvane::core::vector2df SBeastClassicMaterialWrapper::getValue(u16) const;
template orvane::core::vector3df SBeastClassicMaterialWrapper::getValue(u16) const;
template orvane::core::vector4df SBeastClassicMaterialWrapper::getValue(u16) const;

void SBeastClassicMaterialWrapper::setLightmap(const orvane::video::ITexturePtr& texture,
                                               const orvane::core::vector4df& scaleOffset) {
  // A texture write takes and gives back references under the handle
  // table's lock while the read does not: a lightmap applied again (each
  // level load and commit applies every record) is left as it is.
  if (ids[LightMapSampler] != ABSENT) {
    orvane::video::ITexture* held = nullptr;
    // A failed read counts as a difference, so the texture is written then as well.
    if (!material->getParameter(ids[LightMapSampler], 0, held) || held != texture.get())
      material->setParameter(ids[LightMapSampler], 0, texture);
  }
  // Written even when the texture was left alone: the same lightmap texture can come back with a
  // new scale and offset.
  if (ids[LightmapScaleOffset] != ABSENT) material->setParameter(ids[LightmapScaleOffset], 0, scaleOffset);
}

void SBeastClassicMaterialWrapper::setLightmapResolutionScale(float scale) {
  if (ids[LightmapResolutionScale] != ABSENT) material->setParameter(ids[LightmapResolutionScale], 0, scale);
}

// Compares the whole name of the technique the material currently has selected, unlike the prefix
// match on renderer names. A technique without a name is taken as "" and so equals only an empty
// name.
bool SBeastClassicMaterialWrapper::isTechnique(std::string_view name) const {
  const char* current = material->getMaterialRenderer()->getTechniqueName(material->getTechniqueByte());
  return name == (current != nullptr ? current : "");
}

// ---------------------------------------------------------------------------
// The bake data

namespace vrel {

using W = SBeastClassicMaterialWrapper;

SMaterialUserData::SMaterialUserData(const orvane::video::CMaterialPtr& material)
    : mWrapper(std::make_shared<SBeastClassicMaterialWrapper>(material)) {}

// Takes the parameter ids over from another material's data when both have the same renderer. Null
// is allowed and gives the same result as the other constructor, only with the full lookup.
SMaterialUserData::SMaterialUserData(const orvane::video::CMaterialPtr& material, const SMaterialUserData* sameRenderer)
    : mWrapper(std::make_shared<SBeastClassicMaterialWrapper>(
          material, sameRenderer != nullptr ? sameRenderer->mWrapper.get() : nullptr)) {}

// Null when the material is null, has no user data or has user data of another type, so callers
// can ask it of any material. The null test has to come before typeid, which throws on a
// dereferenced null pointer.
SMaterialUserData* SMaterialUserData::Of(const orvane::video::CMaterial* material) {
  orvane::IReferenceCounted* data = material != nullptr ? material->getUserData() : nullptr;
  // The type is final: comparing it says what a dynamic_cast would, without
  // the cast's walk of the class hierarchy (every lightmap application asks
  // this of each material).
  return data != nullptr && typeid(*data) == typeid(SMaterialUserData) ? static_cast<SMaterialUserData*>(data) : nullptr;
}

// Like the getters below, it reads the material at each call and keeps no copy, so a value set on
// the material later is seen here too.
orvane::video::ITexturePtr SMaterialUserData::GetDiffuseMapSampler() const {
  return mWrapper->getValue<orvane::video::ITexturePtr>(mWrapper->ids[W::DiffuseMapSampler]);
}
orvane::video::ITexturePtr SMaterialUserData::GetDiffuseMapSampler1() const {
  return mWrapper->getValue<orvane::video::ITexturePtr>(mWrapper->ids[W::DiffuseMapSampler1]);
}
orvane::video::ITexturePtr SMaterialUserData::GetDiffuseMapSampler2() const {
  return mWrapper->getValue<orvane::video::ITexturePtr>(mWrapper->ids[W::DiffuseMapSampler2]);
}
bool SMaterialUserData::UseEnvMap() const { return mWrapper->getBool(mWrapper->ids[W::UseEnvMap]); }
orvane::video::ITexturePtr SMaterialUserData::GetEnvMapSampler() const {
  return mWrapper->getValue<orvane::video::ITexturePtr>(mWrapper->ids[W::EnvMapSampler]);
}
orvane::video::ITexturePtr SMaterialUserData::GetNormalMapSampler() const {
  return mWrapper->getValue<orvane::video::ITexturePtr>(mWrapper->ids[W::NormalMapSampler]);
}
orvane::core::vector3df SMaterialUserData::GetWaterColorGain() const {
  return mWrapper->getValue<orvane::core::vector3df>(mWrapper->ids[W::WaterColorGain]);
}
orvane::core::vector3df SMaterialUserData::GetWaterColorOffset() const {
  return mWrapper->getValue<orvane::core::vector3df>(mWrapper->ids[W::WaterColorOffset]);
}
orvane::core::vector2df SMaterialUserData::GetUVTile() const { return mWrapper->getValue<orvane::core::vector2df>(mWrapper->ids[W::UVTile]); }
orvane::core::vector2df SMaterialUserData::GetUVOffset() const {
  return mWrapper->getValue<orvane::core::vector2df>(mWrapper->ids[W::UVOffset]);
}
// Falls back to 1 when the parameter is absent, while the vector getters fall back to a
// default-made vector.
float SMaterialUserData::GetReflDistortFactor() const { return mWrapper->getFloat(mWrapper->ids[W::ReflDistortFactor]); }
bool SMaterialUserData::UseAlphaMap() const { return mWrapper->getBool(mWrapper->ids[W::UseAlphaMap]); }
orvane::video::ITexturePtr SMaterialUserData::GetAlphaMapSampler() const {
  return mWrapper->getValue<orvane::video::ITexturePtr>(mWrapper->ids[W::AlphaMapSampler]);
}
bool SMaterialUserData::UseVertexAnim() const { return mWrapper->getBool(mWrapper->ids[W::UseVertexAnim]); }
// The stored flag has the opposite sense, hence the negation. The answer steers both
// ChooseLightmapShaderFile and the check for "LightMapSampler" in SetLightmapMaterialParameters.
bool SMaterialUserData::ReceivesLightmap() const { return !mWrapper->getBool(mWrapper->ids[W::DoNotReceiveShadow]); }
orvane::video::ITexturePtr SMaterialUserData::GetLightMapSampler() const {
  return mWrapper->getValue<orvane::video::ITexturePtr>(mWrapper->ids[W::LightMapSampler]);
}
orvane::core::vector4df SMaterialUserData::GetLightmapScaleOffset() const {
  return mWrapper->getValue<orvane::core::vector4df>(mWrapper->ids[W::LightmapScaleOffset]);
}
void SMaterialUserData::SetLightmap(const orvane::video::ITexturePtr& texture,
                                    const orvane::core::vector4df& scaleOffset) {
  mWrapper->setLightmap(texture, scaleOffset);
}
void SMaterialUserData::SetLightmapResolutionScale(float scale) { mWrapper->setLightmapResolutionScale(scale); }
bool SMaterialUserData::IsTechnique(std::string_view name) const { return mWrapper->isTechnique(name); }

}  // namespace vrel

// ---------------------------------------------------------------------------
// Display switches

namespace {

struct SDisplayParameter {
  const char* name;
  orvane::u8 semantic;
  // Has to agree with the C++ type the functions below read and write for the row: s32 for the
  // switches, float for the intensity and a texture pointer for the checker sampler.
  orvane::u8 valueType;
};

// Indexed by ELightmapDisplayParameter; the unnamed rows are not registered.
constexpr SDisplayParameter kDisplayParameters[ELDP_COUNT] = {
    {"EDITOR_ShowDiffuseOnly", 0, 4},
    {"EDITOR_ShowSpecularOnly", 0, 4},
    {"EDITOR_ShowEmissiveOnly", 0, 4},
    {"EDITOR_ShowOpaqueOnly", 0, 4},
    {"EDITOR_ShowShininessOnly", 0, 4},
    {"EDITOR_ShowReflectionOnly", 0, 4},
    {"EDITOR_ShowLightmapOnly", 0, 4},
    {"EDITOR_ShowNormalOnly", 0, 4},
    {"EDITOR_ShowLightmapResolution", 0, 4},
    {nullptr, 0, 0},
    {"EDITOR_CheckerSampler", 2, 16},
    {nullptr, 0, 0},
    {"EDITOR_UseLightmap", 0, 4},
    {nullptr, 0, 0},
    {"EDITOR_LightMapIntensity", 0, 8},
};

CGlobalMaterialParameterManager* Globals(IVideoDriver* driver) {
  return driver != nullptr ? driver->getGlobalMaterialParameterManager() : nullptr;
}

// The parameter's id on the driver, INVALID_ID when it is not registered
// (no driver, no init, or a refused registration).
u16 DisplayId(CGlobalMaterialParameterManager* globals, int index) {
  // The range test comes before the table is read. The id is looked up by name at each call and
  // not remembered, so the functions below work with whichever driver they are given.
  if (globals == nullptr || index < 0 || index >= ELDP_COUNT || kDisplayParameters[index].name == nullptr)
    return CGlobalMaterialParameterManager::INVALID_ID;
  return globals->getId(kDisplayParameters[index].name);
}

// The switches are integers, 1 for on and 0 for off. Without a registered parameter nothing is
// written, so callers need not check for a driver or an earlier init.
void SetSwitch(IVideoDriver* driver, int index, bool on) {
  CGlobalMaterialParameterManager* globals = Globals(driver);
  const u16 id = DisplayId(globals, index);
  if (id != CGlobalMaterialParameterManager::INVALID_ID) globals->setParameter(id, 0, orvane::s32(on ? 1 : 0));
}

// False for a switch that is off and equally for one that is not registered or cannot be read.
bool GetSwitch(IVideoDriver* driver, int index) {
  CGlobalMaterialParameterManager* globals = Globals(driver);
  const u16 id = DisplayId(globals, index);
  orvane::s32 value = 0;
  return id != CGlobalMaterialParameterManager::INVALID_ID && globals->getParameter(id, 0, value) && value != 0;
}

}  // namespace

// Null both for an index outside the table and for an unnamed row inside it.
const char* GetLightmapDisplayParameterName(int index) {
  return index >= 0 && index < ELDP_COUNT ? kDisplayParameters[index].name : nullptr;
}

// Registers the named rows, then gives the switches and the intensity their starting values. A
// second call on the same driver returns before those values are set, so it does not reset what
// was chosen since.
void InitLightmapDisplayParameters(IVideoDriver* driver) {
  CGlobalMaterialParameterManager* globals = Globals(driver);
  if (globals == nullptr) return;
  // Registered once per driver: the first name tells.
  if (globals->getId(kDisplayParameters[0].name) != CGlobalMaterialParameterManager::INVALID_ID) return;
  for (const SDisplayParameter& parameter : kDisplayParameters) {
    if (parameter.name == nullptr) continue;
    const auto result = globals->addParameter(parameter.name, parameter.semantic, parameter.valueType, 1, 255);
    // A refused row is logged and the loop goes on: the setters find no id for it and do nothing,
    // while the other rows still work.
    if (result.Id == CGlobalMaterialParameterManager::INVALID_ID)
      if (CLogManager* log = CLogManager::GetSingleton())
        log->LogError(wxString("The lightmap display parameter ") + parameter.name +
                      " could not be registered: its switch does nothing.");
  }
  // The starting values come after the loop because the setters need the ids registered there.
  // Mode 0 is the table's first row, "EDITOR_ShowDiffuseOnly", so that switch starts on and the
  // other modes start off.
  SetLightmapDisplayMode(driver, 0);
  SetUseLightmap(driver, false);
  SetShowLightmapResolution(driver, false);
  SetLightmapIntensity(driver, 1.0f);
}

// Writes each switch of the range, so choosing one mode turns the previous one off: mode 6 sets
// "EDITOR_ShowLightmapOnly" to 1 and the others to 0. A mode outside the range turns them all off.
// The lightmap resolution switch lies past the range and keeps its value.
void SetLightmapDisplayMode(IVideoDriver* driver, int mode) {
  for (int i = ELDP_SHOW_DIFFUSE_ONLY; i <= ELDP_SHOW_NORMAL_ONLY; ++i) SetSwitch(driver, i, i == mode);
}

// Takes the table index that SetLightmapDisplayMode takes as its mode.
bool IsLightmapDisplayModeOn(IVideoDriver* driver, int index) { return GetSwitch(driver, index); }

void SetShowLightmapResolution(IVideoDriver* driver, bool show) {
  SetSwitch(driver, ELDP_SHOW_LIGHTMAP_RESOLUTION, show);
}

bool IsShowLightmapResolution(IVideoDriver* driver) { return GetSwitch(driver, ELDP_SHOW_LIGHTMAP_RESOLUTION); }

void SetUseLightmap(IVideoDriver* driver, bool use) { SetSwitch(driver, ELDP_USE_LIGHTMAP, use); }

bool IsUseLightmap(IVideoDriver* driver) { return GetSwitch(driver, ELDP_USE_LIGHTMAP); }

// The value is passed on as given, without clamping.
void SetLightmapIntensity(IVideoDriver* driver, float intensity) {
  CGlobalMaterialParameterManager* globals = Globals(driver);
  const u16 id = DisplayId(globals, ELDP_LIGHTMAP_INTENSITY);
  if (id != CGlobalMaterialParameterManager::INVALID_ID) globals->setParameter(id, 0, intensity);
}

// Reads 0 when the parameter is not registered, whereas InitLightmapDisplayParameters starts it at
// 1.
float GetLightmapIntensity(IVideoDriver* driver) {
  CGlobalMaterialParameterManager* globals = Globals(driver);
  const u16 id = DisplayId(globals, ELDP_LIGHTMAP_INTENSITY);
  float value = 0.0f;
  if (id != CGlobalMaterialParameterManager::INVALID_ID) globals->getParameter(id, 0, value);
  return value;
}

// Has an effect only after InitLightmapDisplayParameters has registered the sampler; that function
// sets no texture itself, so one has to be given here.
void SetCheckerTexture(IVideoDriver* driver, const orvane::video::ITexturePtr& texture) {
  CGlobalMaterialParameterManager* globals = Globals(driver);
  const u16 id = DisplayId(globals, ELDP_CHECKER_SAMPLER);
  if (id != CGlobalMaterialParameterManager::INVALID_ID) globals->setParameter(id, 0, texture);
}
