// Tweakables of the extension library: a begin/end pair that opens a named
// tweakable and makes it current, and the publishing of parameter sets as
// tweakable values, group by group, in the framework's debugger.
#pragma once

#include <string>

#include "cpputils/CParamMap.h"
#include "cpputils/CParamSetFile.h"
#include "cpputils/Pattern.h"
#include "tbx/debugger/tweakable.h"

namespace comext {

// Called with the name of the value the debugger changed and the user data.
using TweakCallback = void (*)(const char* valueName, void* user);

// A tweakable that hands change notifications to a callback.
class CCustomTweakable : public tbx::debugger::Tweakable {
 public:
  CCustomTweakable(TweakCallback callback, void* user) : mCallback(callback), mUser(user) {}
  void setClassName(const std::string& name);
  TweakCallback getCallback() const { return mCallback; }
  void* getUserData() const { return mUser; }
  void OnValueChanged(const char* name) override;

 private:
  TweakCallback mCallback;
  void* mUser;
};

// Opens the tweakable of the name, made on first use with the callback and
// user data; a later open keeps the first callback. Pairs do not nest.
void TK_BEGIN(const std::string& name, TweakCallback callback, void* user);
void TK_END();
// The open tweakable; null (reported) outside TK_BEGIN and TK_END.
CCustomTweakable* GetCurrentTweakable();

// Publishes the groups of the set, in name order, under the name (the set's
// file name when null); "__UNGROUPED__" parameters at the top level, every
// other group as a group of its own.
void TweakParamSet(cpputils::CParamSetFile& set, TweakCallback callback, void* user, const char* name);
// Only the groups whose names the pattern finds a match in.
void TweakParamSetMatching(cpputils::CParamSetFile& set, const cpputils::SPatternNode* pattern,
                           TweakCallback callback, void* user, const char* name);
// Only the groups whose names the pattern finds no match in.
void TweakParamSetExcluding(cpputils::CParamSetFile& set, const cpputils::SPatternNode* pattern,
                            TweakCallback callback, void* user, const char* name);
void TweakParamGroup(const std::string& groupName, cpputils::CParamSetFile& set);
// The parameters of the map in name order, into the open tweakable's current
// group; passes, token lists, materials, parameter names and patterns are
// not published.
void TweakParams(cpputils::CParamMap& map, cpputils::CParamSetFile& set, const std::string& groupName);
// The variable the debugger shows for the entry: the stored value, its
// descriptor text, or for a texture its formatted TEX text (kept per texture
// for the process). Null when the entry holds another kind.
void* GetTweakValue(cpputils::CParamMap& map, cpputils::CParamMap::Handle handle, orvane::s32 kind,
                    const cpputils::CParamSetFile* set = nullptr);

}  // namespace comext
