// The material parameter service. Contract breaches (a second init, a
// material that has user data already, a group that vanished, a value no
// material parameter takes) are logged as errors and the operation stops
// there; the rest of the work goes on.
#include "commonExtend/CMaterialParams.h"

#include <cmath>
#include <mutex>
#include <vector>

#include "cpputils/CParamHandlers.h"
#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/Tweaker.h"
#include "orvane/os.h"
#include "orvane/video/CGlobalMaterialParameterManager.h"
#include "orvane/video/IVideoDriver.h"

namespace comext {

using cpputils::CParamMap;
using cpputils::CParamSetFile;
using orvane::f32;
using orvane::s32;
using orvane::u16;
using orvane::u8;
using orvane::video::SColor;

namespace {

// Updater functions live as long as the program: a table that only grows.
struct SUpdaterTable {
  // Guards the vector, which may move its elements when it grows; both registration and lookup
  // hold it.
  std::mutex mutex;
  // A handle is the index plus one. Nothing is removed or reordered, so a handle stays valid once
  // given out.
  std::vector<MaterialUpdater> functions;
};

// The table is built on the first call, so updaters can also be registered while other static
// objects are still being constructed.
SUpdaterTable& updaters() {
  static SUpdaterTable table;
  return table;
}

void logMaterialParamsError(const std::string& text) { orvane::os::log(text.c_str(), orvane::ELL_ERROR); }

}  // namespace

// Returns a handle from 1 upwards. Null gives 0, which findMaterialUpdater answers with null, and
// a function registered twice gets its first handle again.
s32 registerMaterialUpdater(MaterialUpdater function) {
  if (!function) return 0;
  SUpdaterTable& table = updaters();
  std::lock_guard<std::mutex> lock(table.mutex);
  for (size_t i = 0; i < table.functions.size(); ++i)
    if (table.functions[i] == function) return static_cast<s32>(i + 1);
  table.functions.push_back(function);
  // The size after the push is the new index plus one: the third function sits at index 2 and gets
  // handle 3.
  return static_cast<s32>(table.functions.size());
}

MaterialUpdater findMaterialUpdater(s32 handle) {
  SUpdaterTable& table = updaters();
  std::lock_guard<std::mutex> lock(table.mutex);
  // Handles can come from a creation context as plain ints, so numbers outside the table are
  // expected and mean no updater.
  if (handle <= 0 || static_cast<size_t>(handle) > table.functions.size()) return nullptr;
  return table.functions[static_cast<size_t>(handle - 1)];
}

CMaterialParams::~CMaterialParams() {
  // The filters hold raw compiled patterns, and the entries of this map are their owners.
  for (auto& [name, filter] : mGroupFilters) {
    cpputils::freePattern(filter.asset);
    cpputils::freePattern(filter.effect);
  }
}

// The order of steps matters: handlers and setters must be in place before a file is loaded,
// because descriptors are resolved while they are parsed. The result tells only that this was the
// first call; null files are skipped.
bool CMaterialParams::init(orvane::video::IVideoDriver* driver, const orvane::io::IReadFilePtr& materialSetFile,
                           const orvane::io::IReadFilePtr& globalSetFile,
                           const orvane::io::IReadFilePtr& supplementFile, IRTDelegate* renderTargets,
                           cpputils::IParamHandlerDelegate* const* handlerDelegates,
                           IMaterialSetterDelegate* const* setterDelegates) {
  if (mInitialized) {
    logMaterialParamsError("Already initialized.");
    return false;
  }
  // Set before any work, so the handlers cannot be added a second time.
  mInitialized = true;
  // The render targets and the driver are stored before the global set is loaded, since publishing
  // its values uses both.
  mRenderTargets = renderTargets;
  mDriver = driver;
  // Both delegate arrays end with a null entry, and a null array means no delegates. Each handler
  // delegate runs once for each set and so must be able to register twice.
  for (auto* const* delegate = handlerDelegates; delegate && *delegate; ++delegate) {
    (*delegate)->registerHandlers(&mMaterialSet);
    (*delegate)->registerHandlers(&mGlobalSet);
  }
  // This object is the registry the handler asks for setter names. Each set gets its own handler
  // instances because it owns them.
  mMaterialSet.addHandler(new CParamHandler_MTL_SETTER(this), true);
  mMaterialSet.addHandler(new cpputils::CParamHandler_TEX(driver), true);
  mGlobalSet.addHandler(new CParamHandler_MTL_SETTER(this), true);
  mGlobalSet.addHandler(new cpputils::CParamHandler_TEX(driver), true);
  // Must come before the loads below: an MTL_SETTER value whose setter is unknown at parse time is
  // refused and not stored.
  for (auto* const* delegate = setterDelegates; delegate && *delegate; ++delegate) (*delegate)->registerSetters(this);

  if (globalSetFile) {
    mGlobalSet.load(globalSetFile);
    publishGlobalParameters();
  }
  if (materialSetFile) {
    mMaterialSet.load(materialSetFile);
    // The supplement is read on top of the main file and is ignored when there is no main file.
    if (supplementFile) mMaterialSet.read(supplementFile);
  }
  // Built after both reads, so the filters reflect the set as it stands at the end of loading.
  if (!mMaterialSet.getGroups().empty()) buildGroupFilters();
  return true;
}

// A set without a file name has not been loaded and is left out, so this has to follow init. The
// global set is registered in two parts, the matches of "PP_.*" under "PostProcess" and the rest
// without that heading.
void CMaterialParams::registerTweakables() {
  if (!mMaterialSet.getFileName().empty()) TweakParamSet(mMaterialSet, nullptr, nullptr, nullptr);
  if (mGlobalSet.getFileName().empty()) return;
  cpputils::SPatternNode* postProcess = cpputils::compilePattern("PP_.*");
  TweakParamSetMatching(mGlobalSet, postProcess, nullptr, nullptr, "PostProcess");
  TweakParamSetExcluding(mGlobalSet, postProcess, nullptr, nullptr, nullptr);
  // Both calls above use the pattern, so it is freed after the second.
  cpputils::freePattern(postProcess);
}

void CMaterialParams::buildGroupFilters() {
  static const FixedString bdaeKey("bdae"), materialKey("material");
  for (const auto& [groupName, map] : mMaterialSet.getGroups()) {
    // Parameters outside any group have no asset or effect to select them by.
    if (groupName == CParamSetFile::UNGROUPED) continue;
    orvane::core::stringc asset, effect;
    const CParamMap::Handle assetHandle = map.find(bdaeKey), effectHandle = map.find(materialKey);
    // A group lacking either string, or holding another type there, gets no filter, so
    // findMaterialGroup cannot return it. The other groups are still processed.
    if (map.getType(assetHandle) != cpputils::EPT_STRING || map.getType(effectHandle) != cpputils::EPT_STRING) {
      logMaterialParamsError("material parameter group \"" + groupName + "\" needs the strings \"bdae\" and \"material\"");
      continue;
    }
    map.get(assetHandle, asset);
    map.get(effectHandle, effect);
    SGroupFilter filter;
    filter.asset = cpputils::compilePattern(asset.c_str());
    filter.effect = cpputils::compilePattern(effect.c_str());
    // A pattern that does not compile matches everything.
    if ((!filter.asset && !asset.empty()) || (!filter.effect && !effect.empty()))
      orvane::os::logWithHint("a \"bdae\" or \"material\" pattern does not compile and matches every name",
                              groupName.c_str(), orvane::ELL_WARNING);
    // Creates the entry on first use. When the filters are built again, the patterns it already
    // holds are freed before being overwritten, as nothing else refers to them.
    SGroupFilter& stored = mGroupFilters[groupName];
    cpputils::freePattern(stored.asset);
    cpputils::freePattern(stored.effect);
    stored = filter;
  }
}

// Declares each global value as a parameter of the driver's manager under its key, then sets it.
// The group name plays no part: the same key in two groups means one parameter, and the group
// visited last sets the value.
void CMaterialParams::publishGlobalParameters() {
  orvane::video::CGlobalMaterialParameterManager* globals =
      mDriver ? mDriver->getGlobalMaterialParameterManager() : nullptr;
  if (!globals) return;
  for (const auto& [groupName, map] : mGlobalSet.getGroups()) {
    for (const auto& [key, handle] : map) {
      // Kind stays 0 for plain numbers, vectors and colours and becomes 2 for textures and
      // attachments.
      u8 kind = 0, valueType = 0;
      switch (map.getType(handle)) {
        case cpputils::EPT_INT: valueType = orvane::video::ESPVT_INT; break;
        case cpputils::EPT_FLOAT: valueType = orvane::video::ESPVT_FLOAT; break;
        case cpputils::EPT_VECTOR3D:
        case cpputils::EPT_COLOR: valueType = orvane::video::ESPVT_FLOAT_VECTOR_3; break;
        case cpputils::EPT_VECTOR4D: valueType = orvane::video::ESPVT_FLOAT_VECTOR_4; break;
        case cpputils::EPT_TEX: {
          orvane::video::ITexturePtr texture;
          map.get(handle, texture);
          // Without a texture the sampler type cannot be told, so the key is skipped; the continue
          // goes on with the next key of the group.
          if (!texture) continue;
          kind = 2;
          valueType = texture->getType() == orvane::video::ETT_CUBE_MAP ? orvane::video::ESPVT_SAMPLER_CUBE
                                                                         : orvane::video::ESPVT_SAMPLER_2D;
          break;
        }
        // Declared as a 2D sampler without looking at the attachment, whose texture is fetched
        // later in publishGlobalValue.
        case cpputils::EPT_RTA:
          kind = 2;
          valueType = orvane::video::ESPVT_SAMPLER_2D;
          break;
        // Other types, such as strings, two-component vectors and setters, are not published.
        default:
          continue;
      }
      const std::string& name = key.GetString();
      // A parameter that exists already is reused with the type it was declared with, which may
      // differ from the one chosen above.
      u16 id = globals->getId(name.c_str());
      if (id == orvane::video::CGlobalMaterialParameterManager::INVALID_ID) {
        id = globals->addParameter(name.c_str(), kind, valueType, 1).Id;
        if (id == orvane::video::CGlobalMaterialParameterManager::INVALID_ID) {
          logMaterialParamsError("Cannot add global params: \"" + name + "\"");
          continue;
        }
      }
      publishGlobalValue(*globals, id, map, handle);
    }
  }
}

void CMaterialParams::publishGlobalValue(orvane::video::CGlobalMaterialParameterManager& globals, u16 id,
                                         const CParamMap& map, CParamMap::Handle handle) const {
  switch (map.getType(handle)) {
    case cpputils::EPT_INT: globals.setParameter(id, 0, *map.getValue<cpputils::EPT_INT>(handle)); break;
    case cpputils::EPT_FLOAT: globals.setParameter(id, 0, *map.getValue<cpputils::EPT_FLOAT>(handle)); break;
    case cpputils::EPT_VECTOR3D: globals.setParameter(id, 0, *map.getValue<cpputils::EPT_VECTOR3D>(handle)); break;
    case cpputils::EPT_VECTOR4D: globals.setParameter(id, 0, *map.getValue<cpputils::EPT_VECTOR4D>(handle)); break;
    case cpputils::EPT_COLOR: {
      // The stored colour is hue, saturation and value; the parameter takes
      // red, green and blue, with alpha when it holds four floats.
      const SColor rgb = hsvToRgb(*map.getValue<cpputils::EPT_COLOR>(handle));
      // The definition is consulted because a reused parameter may hold four floats although
      // colours are declared here with three. With any other type the parameter is left unchanged.
      const orvane::video::SGlobalParameterDef* def = globals.getParameterDef(id);
      const f32 r = rgb.getRed() / 255.0f, g = rgb.getGreen() / 255.0f, b = rgb.getBlue() / 255.0f;
      if (def && def->ValueType == orvane::video::ESPVT_FLOAT_VECTOR_3)
        globals.setParameter(id, 0, orvane::core::vector3df(r, g, b));
      else if (def && def->ValueType == orvane::video::ESPVT_FLOAT_VECTOR_4)
        globals.setParameter(id, 0, orvane::core::vector4df(r, g, b, rgb.getAlpha() / 255.0f));
      break;
    }
    case cpputils::EPT_TEX: globals.setParameter(id, 0, map.getValue<cpputils::EPT_TEX>(handle)->get()); break;
    // The texture is fetched once, when the set is published. Without a render-target delegate the
    // parameter exists but gets no value here.
    case cpputils::EPT_RTA:
      if (mRenderTargets)
        globals.setParameter(id, 0, mRenderTargets->getRTATexture(map.getValue<cpputils::EPT_RTA>(handle)->name).get());
      break;
    default: break;
  }
}

// Both patterns of a group must accept their name, and the first such group in the map's order
// wins, so overlapping patterns depend on that order. A null pattern accepts every name, a null
// name is tested as an empty one, and an empty result means no group.
std::string CMaterialParams::findMaterialGroup(const char* assetName, const char* effectName) const {
  for (const auto& [groupName, filter] : mGroupFilters) {
    if (filter.asset && cpputils::findPattern(filter.asset, assetName ? assetName : "") < 0) continue;
    if (filter.effect && cpputils::findPattern(filter.effect, effectName ? effectName : "") < 0) continue;
    return groupName;
  }
  return std::string();
}

void CMaterialParams::onMaterialCreated(const char* name, const CParamMap& context,
                                        const orvane::video::CMaterialPtr& material) {
  if (!material) return;
  // Existing user data belongs to someone else; replacing it would take that record away from its
  // user.
  if (material->getUserData()) {
    logMaterialParamsError(std::string("material \"") + material->getName() + "\" has user data already");
    return;
  }
  const orvane::video::CMaterialRendererPtr& renderer = material->getMaterialRenderer();
  // A material without a renderer is matched with an empty effect name. The test below accepts
  // "PP_" anywhere in the group name, so "My_PP_Blur" counts as well, while an empty result is
  // turned away.
  const std::string group = findMaterialGroup(name, renderer ? renderer->getName() : "");
  // Only materials of post-process groups get a record.
  if (group.find("PP_") == std::string::npos) return;
  static const FixedString updaterKey("CustomMaterialUpdater"), updaterDataKey("CustomMaterialUpdaterUD");
  auto* data = new SMaterialUserData;
  material->setUserData(data);
  // 0xFFFF is the id returned for a parameter the renderer does not have.
  data->hasBoneMatrices = renderer && renderer->getParameterID("BoneMatrices") != 0xFFFF;
  data->group = group;
  // Holders of the material can apply its parameters through this pointer; the function is static
  // and finds its way back through the owner field.
  data->apply = &CMaterialParams::applyMaterialParams;
  // A plain pointer, used on every apply, so this service must outlive the materials that carry
  // its records.
  data->owner = this;
  // The context carries the handle given by registerMaterialUpdater. When the key is absent the
  // default 0 yields a null function and no updater runs.
  data->customUpdater = findMaterialUpdater(context.valueOr<s32>(updaterKey, 0));
  data->customUpdaterData = context.valueOr<s32>(updaterDataKey, 0);
  data->technique = material->getTechnique();
}

void CMaterialParams::registerSetter(const std::string& name, MaterialSetterFunction function, void* user) {
  // A name registered again takes the new function, but descriptor values parsed earlier keep the
  // copy they were given.
  mSetters[name] = SMaterialSetter{function, user};
}

// An unknown name gives an empty setter, which the MTL_SETTER handler recognises by its null
// function.
SMaterialSetter CMaterialParams::findSetter(const std::string& name) const {
  const auto found = mSetters.find(name);
  return found == mSetters.end() ? SMaterialSetter() : found->second;
}

void CMaterialParams::applyMaterialParams(orvane::video::CMaterial* material) {
  // User data of another class makes the cast yield null and is reported like missing data.
  auto* data = material ? dynamic_cast<SMaterialUserData*>(material->getUserData()) : nullptr;
  if (!data || !data->owner) {
    logMaterialParamsError("material has no parameter record to apply");
    return;
  }
  // The group is looked up by name on each call, so its disappearance is noticed here.
  const CParamMap* map = data->owner->mMaterialSet.findParams(data->group);
  if (!map) {
    logMaterialParamsError("material parameter group \"" + data->group + "\" is gone");
    return;
  }
  const orvane::video::CMaterialRenderer* renderer = material->getMaterialRenderer().get();
  // Without a renderer there are no parameters to walk, but the custom updater below still runs.
  const u16 count = renderer ? renderer->getParameterCount() : 0;
  for (u16 id = 0; id < count; ++id) {
    // The cache maps a parameter id to its handle in the group, so names are compared only on the
    // first apply. Absent names are cached too, as invalid handles, and a key added to the group
    // later is not picked up by this record.
    auto cached = data->slotCache.find(id);
    if (cached == data->slotCache.end())
      cached = data->slotCache.emplace(id, map->find(FixedString(renderer->getParameterName(id)))).first;
    if (cached->second != CParamMap::INVALID_HANDLE)
      setMaterialParameter(data->owner->mRenderTargets, id, *map, cached->second, material);
  }
  // Runs last so that it can override the values just set.
  if (data->customUpdater) data->customUpdater(material);
}

// For example, red 85 is a hue of 85 / 255 * 360 = 120 degrees; with green and blue at 255 the
// result is pure green.
SColor CMaterialParams::hsvToRgb(SColor hsv) {
  // Red is the hue over a full turn, green the saturation, blue the value;
  // alpha is kept as it is.
  SColor rgb = orvane::video::convertHSVToRGBA(static_cast<f32>(hsv.getRed()) / 255.0f * 360.0f,
                                               static_cast<f32>(hsv.getGreen()) / 255.0f,
                                               static_cast<f32>(hsv.getBlue()) / 255.0f, 1.0f);
  // The conversion was given a fixed alpha of 1, so the stored alpha is put back here.
  rgb.setAlpha(hsv.getAlpha());
  return rgb;
}

// True means that the value's type is supported, not that something was written: a colour for a
// parameter of another type, or an attachment without a render-target delegate, changes nothing
// and still returns true.
bool CMaterialParams::setMaterialParameter(IRTDelegate* renderTargets, u16 id, const CParamMap& map,
                                           CParamMap::Handle handle, orvane::video::CMaterial* material) {
  if (id == 0xFFFF || !material) {
    logMaterialParamsError("invalid material parameter id");
    return false;
  }
  switch (map.getType(handle)) {
    case cpputils::EPT_INT:
      material->setParameter(id, 0, *map.getValue<cpputils::EPT_INT>(handle));
      return true;
    case cpputils::EPT_FLOAT:
      material->setParameter(id, 0, *map.getValue<cpputils::EPT_FLOAT>(handle));
      return true;
    case cpputils::EPT_VECTOR2D:
      material->setParameter(id, 0, *map.getValue<cpputils::EPT_VECTOR2D>(handle));
      return true;
    case cpputils::EPT_VECTOR3D:
      material->setParameter(id, 0, *map.getValue<cpputils::EPT_VECTOR3D>(handle));
      return true;
    case cpputils::EPT_VECTOR4D:
      material->setParameter(id, 0, *map.getValue<cpputils::EPT_VECTOR4D>(handle));
      return true;
    case cpputils::EPT_COLOR: {
      const SColor rgb = hsvToRgb(*map.getValue<cpputils::EPT_COLOR>(handle));
      // The shader decides how many components it takes: three floats drop the alpha, four include
      // it.
      const orvane::video::SShaderParameterDef* def = material->getParameterDef(id);
      const f32 r = rgb.getRed() / 255.0f, g = rgb.getGreen() / 255.0f, b = rgb.getBlue() / 255.0f;
      if (def && def->ValueType == orvane::video::ESPVT_FLOAT_VECTOR_3)
        material->setParameter(id, 0, orvane::core::vector3df(r, g, b));
      else if (def && def->ValueType == orvane::video::ESPVT_FLOAT_VECTOR_4)
        material->setParameter(id, 0, orvane::core::vector4df(r, g, b, rgb.getAlpha() / 255.0f));
      return true;
    }
    case cpputils::EPT_TEX:
      material->setParameter(id, 0, *map.getValue<cpputils::EPT_TEX>(handle));
      return true;
    // Fetched on every apply, unlike the global parameters, so the material follows the texture
    // the delegate currently returns for that name.
    case cpputils::EPT_RTA:
      if (renderTargets)
        material->setParameter(id, 0, renderTargets->getRTATexture(map.getValue<cpputils::EPT_RTA>(handle)->name));
      return true;
    // The setter writes the parameter itself. It receives the four argument strings, empty where
    // none was given, and the user pointer from its registration.
    case cpputils::EPT_MTL_SETTER: {
      const cpputils::SParamMtlSetter& value = *map.getValue<cpputils::EPT_MTL_SETTER>(handle);
      if (value.setter.function) value.setter.function(material, id, value.arguments, value.setter.user);
      return true;
    }
    // Strings end up here, including "bdae" and "material" of the group, but only if the shader
    // has a parameter with the same name.
    default:
      logMaterialParamsError("Unsupport Material Type!");
      return false;
  }
}

}  // namespace comext
