// Tweakables of the extension library and the publishing of parameter sets.
#include "commonExtend/Tweaker.h"

#include <map>
#include <memory>
#include <vector>

#include "tbx/core/assert.h"

namespace comext {

using cpputils::CParamMap;
using cpputils::CParamSetFile;

namespace {

// Tweakables stay registered for the whole process.
std::map<std::string, std::unique_ptr<CCustomTweakable>>& tweakableRegistry() {
  // The map is allocated and never deleted, so no destructor runs at process exit and a pointer
  // taken from it stays usable in code that runs that late.
  static auto* registry = new std::map<std::string, std::unique_ptr<CCustomTweakable>>;
  return *registry;
}

// Points into the registry and owns nothing. TK_BEGIN sets it, TK_END clears it and the publishing
// functions read it in between. It has no lock, so a whole begin, publish and end sequence belongs
// on one thread.
CCustomTweakable* sCurrentTweakable = nullptr;

// The formatted TEX texts, one per texture, kept for the process so that the
// debugger's pointers stay valid when a map is rebuilt.
std::map<const void*, std::string>& textureTexts() {
  // std::map keeps its nodes in place, so adding a texture never moves the text of another. The
  // null texture has an entry too, under the null key.
  static auto* texts = new std::map<const void*, std::string>;
  return *texts;
}

// With All the pattern is not looked at and may be null; the other two need one.
enum class EGroupFilter { All, Matching, Excluding };

void tweakGroups(CParamSetFile& set, const cpputils::SPatternNode* pattern, EGroupFilter filter,
                 TweakCallback callback, void* user, const char* name) {
  // Checked before TK_BEGIN, so a refused call leaves no tweakable open.
  if (filter != EGroupFilter::All && !pattern) {
    TBX_ASSERT_MSG(false, "no pattern to choose the groups of %s", set.getFileName().c_str());
    return;
  }
  TK_BEGIN(name ? std::string(name) : set.getFileName(), callback, user);
  // The names are copied first, so the loop below does not walk the set's own container while the
  // set is handed on as modifiable.
  std::vector<std::string> names;
  for (const auto& [groupName, map] : set.getGroups()) names.push_back(groupName);
  for (const std::string& groupName : names) {
    if (filter != EGroupFilter::All) {
      const bool matches = cpputils::findPattern(pattern, groupName.c_str()) >= 0;
      // Keeps a group when the match result agrees with the filter. A matching name gives true,
      // which equals the right side under Matching (kept) and differs from it under Excluding
      // (skipped).
      if (matches != (filter == EGroupFilter::Matching)) continue;
    }
    TweakParamGroup(groupName, set);
  }
  TK_END();
}

}  // namespace

void CCustomTweakable::setClassName(const std::string& name) {
  TBX_ASSERT_MSG(mClassName.size() == 0, "mClassName.size() == 0");
  mClassName = name;
}

// A null callback is allowed; the value then changes without anyone being told.
void CCustomTweakable::OnValueChanged(const char* name) {
  if (mCallback) mCallback(name, mUser);
}

void TK_BEGIN(const std::string& name, TweakCallback callback, void* user) {
  if (sCurrentTweakable) {
    TBX_ASSERT_MSG(false, "TK_BEGIN/TK_END not match!");
    return;
  }
  auto& registry = tweakableRegistry();
  // Reopening finds the same object by name, so the callback and user data passed this time are
  // dropped.
  if (const auto found = registry.find(name); found != registry.end()) {
    sCurrentTweakable = found->second.get();
    return;
  }
  // Made here, kept in the registry from the start so that nothing is lost
  // when a pair is left unclosed.
  auto made = std::make_unique<CCustomTweakable>(callback, user);
  made->setClassName(name);
  // Taken before the move below empties the pointer; the object itself keeps its address when the
  // registry takes ownership.
  sCurrentTweakable = made.get();
  registry[name] = std::move(made);
}

void TK_END() {
  if (!sCurrentTweakable) {
    TBX_ASSERT_MSG(false, "TK_BEGIN/TK_END not match!");
    return;
  }
  // The tweakable registered with the framework's tweaker when it was made.
  sCurrentTweakable->Refresh();
  // Only the pointer is cleared. The registry still owns the tweakable, and the next TK_BEGIN of
  // any name can succeed.
  sCurrentTweakable = nullptr;
}

CCustomTweakable* GetCurrentTweakable() {
  TBX_ASSERT_MSG(sCurrentTweakable != nullptr, "Not enclosed by TK_BEGIN and TK_END.");
  return sCurrentTweakable;
}

void TweakParamSet(CParamSetFile& set, TweakCallback callback, void* user, const char* name) {
  tweakGroups(set, nullptr, EGroupFilter::All, callback, user, name);
}

void TweakParamSetMatching(CParamSetFile& set, const cpputils::SPatternNode* pattern, TweakCallback callback,
                           void* user, const char* name) {
  tweakGroups(set, pattern, EGroupFilter::Matching, callback, user, name);
}

void TweakParamSetExcluding(CParamSetFile& set, const cpputils::SPatternNode* pattern, TweakCallback callback,
                            void* user, const char* name) {
  tweakGroups(set, pattern, EGroupFilter::Excluding, callback, user, name);
}

void TweakParamGroup(const std::string& groupName, CParamSetFile& set) {
  CCustomTweakable* tweakable = GetCurrentTweakable();
  CParamMap* map = set.findParams(groupName);
  // A call outside a begin/end pair has been reported by now, but a group name the set does not
  // know is passed over silently.
  if (!tweakable || !map) return;
  // These parameters go in without BeginGroup, so they land at the top level.
  if (groupName == CParamSetFile::UNGROUPED) {
    TweakParams(*map, set, groupName);
    return;
  }
  tweakable->BeginGroup(groupName.c_str());
  TweakParams(*map, set, groupName);
  tweakable->EndGroup();
}

void TweakParams(CParamMap& map, CParamSetFile& set, const std::string& groupName) {
  using namespace tbx::debugger;
  CCustomTweakable* tweakable = GetCurrentTweakable();
  if (!tweakable) return;
  // The index is ordered by key hash: order the names as texts.
  std::map<std::string, CParamMap::Handle> entries;
  for (const auto& [key, handle] : map) entries[key.GetString()] = handle;
  for (const auto& [name, handle] : entries) {
    const orvane::s32 kind = map.getType(handle);
    const orvane::s32 tweakKind = cpputils::getParamTweakKind(kind);
    // Kinds from EPT_PARAM upward are left out even when they have a tweak kind, so the order of
    // the kind constants matters here.
    if (tweakKind == TWEAK_NONE || kind >= cpputils::EPT_PARAM) continue;
    // Except for textures, the address comes from the map's stored value, so it is only good for
    // as long as the map keeps that value.
    void* variable = GetTweakValue(map, handle, kind, &set);
    if (!variable) continue;
    switch (tweakKind) {
      case TWEAK_BOOL:
        tweakable->AddBool(name.c_str(), static_cast<bool*>(variable));
        break;
      case TWEAK_INT:
        // The range is looked up by parameter and group name together, so equal names in two
        // groups can have different ranges.
        tweakable->AddInt(name.c_str(), static_cast<int32_t*>(variable),
                          set.getRange(name, groupName).c_str());
        break;
      case TWEAK_FLOAT:
        tweakable->AddFloat(name.c_str(), static_cast<float*>(variable),
                            set.getRange(name, groupName).c_str());
        break;
      case TWEAK_VECTOR2:
        tweakable->AddVector2d(name.c_str(), static_cast<float*>(variable));
        break;
      case TWEAK_VECTOR3:
        tweakable->AddVector3d(name.c_str(), static_cast<float*>(variable));
        break;
      case TWEAK_VECTOR4:
        tweakable->AddVector4d(name.c_str(), static_cast<float*>(variable));
        break;
      case TWEAK_COLOR:
        // The packed colour word is seen as single bytes here, so the order of the channels
        // follows the platform's byte order.
        tweakable->AddColor(name.c_str(), static_cast<uint8_t*>(variable));
        break;
      case TWEAK_STRING:
        tweakable->AddString(name.c_str(), static_cast<std::string*>(variable));
        break;
      default:
        break;
    }
  }
}

void* GetTweakValue(CParamMap& map, CParamMap::Handle handle, orvane::s32 kind, const CParamSetFile* set) {
  const orvane::s32 stored = map.getType(handle);
  // The caller casts the untyped result by kind, so an address of another kind would be read as
  // the wrong type. The check has to come before any getValue.
  if (stored != kind) {
    TBX_ASSERT_MSG(false, "parameter of kind %d asked for as kind %d", stored, kind);
    return nullptr;
  }
  switch (kind) {
    case cpputils::EPT_VECTOR2D:
      // The address of the first component stands for the whole vector: the caller takes it as a
      // float pointer, which relies on the components lying side by side from X on.
      return &map.getValue<cpputils::EPT_VECTOR2D>(handle)->X;
    case cpputils::EPT_VECTOR3D:
      return &map.getValue<cpputils::EPT_VECTOR3D>(handle)->X;
    case cpputils::EPT_VECTOR4D:
      return &map.getValue<cpputils::EPT_VECTOR4D>(handle)->X;
    case cpputils::EPT_COLOR:
      return &map.getValue<cpputils::EPT_COLOR>(handle)->color;
    case cpputils::EPT_TEX: {
      const orvane::video::ITexturePtr& texture = *map.getValue<cpputils::EPT_TEX>(handle);
      const cpputils::IParamHandler* handler = set ? set->findHandler("string", "TEX") : nullptr;
      // This text lives outside the map, so writing to it changes neither the stored texture nor
      // its sampling state. Each call for the same texture formats it again in place and
      // overwrites what was there.
      std::string& text = textureTexts()[texture.get()];
      // Without a set, or without a TEX handler in it, the text is empty but the result is still
      // not null, so the entry is published.
      text = handler ? handler->format(map, handle) : std::string();
      return &text;
    }
    case cpputils::EPT_RTA:
      return &map.getValue<cpputils::EPT_RTA>(handle)->text;
    case cpputils::EPT_RTO:
      return &map.getValue<cpputils::EPT_RTO>(handle)->text;
    case cpputils::EPT_MTL_SETTER:
      return &map.getValue<cpputils::EPT_MTL_SETTER>(handle)->text;
    case cpputils::EPT_PRET:
      return &map.getValue<cpputils::EPT_PRET>(handle)->text;
    case cpputils::EPT_PIXELS:
      return &map.getValue<cpputils::EPT_PIXELS>(handle)->text;
    case cpputils::EPT_DAY_TIME:
      return &map.getValue<cpputils::EPT_DAY_TIME>(handle)->text;
    default:
      // Kinds that need no member picked out, such as bool, int and float, are shown directly from
      // their storage.
      return map.getValuePtr(handle);
  }
}

}  // namespace comext
