// The texture policy of "TexturePolicy.xml" and its memory pool.
#include "commonExtend/CTexturePolicy.h"

#include <string>

#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CRegexObject.h"
#include "orvane/core/orvaneString.h"
#include "orvane/os.h"
#include "orvane/video/CTextureManager.h"

namespace comext {

using cpputils::CParamMap;
using orvane::u32;
using orvane::u64;
using orvane::video::ITexture;
using orvane::video::ITexturePtr;

namespace {

// Answers questions about each texture's mipmaps, substitutes and streaming from a parameter-set
// file that is read once, in the constructor. Each question goes through answer, which takes the
// value from the patterned group that decides for the texture's name, then from the default group,
// then from a constant given by the calling method. The pool methods pass straight through to a
// memory pool whose capacity is settled during construction. The default group is held as a
// pointer into the loaded set, so the set must stay loaded and unchanged while the policy lives.
constexpr const char* DEFAULT_GROUP = "DefaultPolicy";

// The keys, pooled once.
struct SKeys {
  FixedString pattern{"Pat"};
  FixedString enable{"Enable"};
  FixedString poolSize{"MemoryPoolSize"};
  FixedString skip{"MipmapCountToSkip"};
  FixedString oneMipmap{"UseOnlyOneMipmap"};
  FixedString smallSubstitute{"UseOnlySmallSubstitute"};
  FixedString queueOnLoad{"AddToStreamingQueueOnLoad"};
  FixedString streaming{"UseTextureStreaming"};
  FixedString substituteMipmaps{"MipmapCountForSubstitute"};
  FixedString customSubstitute{"CustomSubstitute"};
};

// Built on the first call rather than at program start, so the keys do not depend on the order in
// which static objects are initialized.
const SKeys& keys() {
  static const SKeys instance;
  return instance;
}

void warn(const std::string& text) { orvane::os::log(("TexturePolicy: " + text).c_str(), orvane::ELL_WARNING); }

// The value when the map holds the key with the type; a key of another type
// counts as absent.
template <class T>
bool valueOf(const CParamMap& map, const FixedString& key, T& value) {
  const CParamMap::Handle handle = map.find(key);
  // The type is compared before anything is read, so a mismatch leaves value untouched. An
  // "Enable" written as an int, for example, counts as missing.
  return handle != CParamMap::INVALID_HANDLE && map.getType(handle) == cpputils::ParamTypeId<T>::value &&
         map.get(handle, value);
}

// The capacity "MemoryPoolSize" names, in bytes; the default with a warning
// for a size that is not a positive int. Counted in 64 bits: 2,048 MiB and
// more do not wrap.
u64 poolBytes(const CParamMap* defaults, const std::string& fileName) {
  if (!defaults) return CTexturePolicy::DEFAULT_POOL_BYTES;
  const CParamMap::Handle handle = defaults->find(keys().poolSize);
  if (handle == CParamMap::INVALID_HANDLE) return CTexturePolicy::DEFAULT_POOL_BYTES;
  orvane::s32 mebibytes = 0;
  if (defaults->getType(handle) != cpputils::EPT_INT || !defaults->get(handle, mebibytes) || mebibytes <= 0) {
    warn("\"MemoryPoolSize\" of \"" + fileName + "\" is not a positive int; the pool holds 256 MiB.");
    return CTexturePolicy::DEFAULT_POOL_BYTES;
  }
  // The cast comes before the multiplication: 4096 gives 4,294,967,296 bytes, which 32 bits could
  // not hold.
  return static_cast<u64>(mebibytes) * 1048576ull;
}

}  // namespace

CTexturePolicy::CTexturePolicy(const orvane::io::IReadFilePtr& file, orvane::video::CTextureManager* textures) {
  // Added before load so that "Pat" values can be parsed as REGEX while the file is read.
  mPolicies.addHandler(new CParamHandler_REGEX, true);
  const std::string fileName = file ? file->getFileName() : std::string("TexturePolicy.xml");
  if (!file || !mPolicies.load(file)) warn("\"" + fileName + "\" cannot be read.");
  mDefault = mPolicies.findParams(DEFAULT_GROUP);
  if (!mDefault)
    warn("\"" + fileName + "\" has no \"DefaultPolicy\" group; the pool holds 256 MiB and every texture gets the "
         "default answers.");
  // This loop only reports. findPatternedGroup repeats the type check and passes over such groups,
  // while a group with no "Pat" at all is normal and gets no warning.
  for (const auto& [name, group] : mPolicies.getGroups()) {
    const CParamMap::Handle pattern = group.find(keys().pattern);
    if (pattern != CParamMap::INVALID_HANDLE && group.getType(pattern) != cpputils::EPT_REGEX)
      warn("the \"Pat\" of group \"" + name + "\" is not a REGEX value; the group picks no texture.");
  }
  const u64 capacity = poolBytes(mDefault, fileName);
  mPool.reset(textures ? textures->createMemoryPool(capacity)
                       : new orvane::video::CTextureMemoryPool(capacity, nullptr, nullptr));
}

CTexturePolicy::~CTexturePolicy() = default;

// Walks the groups in the order getGroups yields them, and does so again for each question. Only
// the texture name is lower-cased; the pattern is used as written.
const CParamMap* CTexturePolicy::findPatternedGroup(ITexture* texture) const {
  if (!texture) return nullptr;
  std::string name = texture->getName();
  orvane::core::makeLower(name);
  for (const auto& [groupName, group] : mPolicies.getGroups()) {
    const CParamMap::Handle handle = group.find(keys().pattern);
    if (handle == CParamMap::INVALID_HANDLE || group.getType(handle) != cpputils::EPT_REGEX) continue;
    const cpputils::SParamRegex* pattern = group.getValue<cpputils::EPT_REGEX>(handle);
    bool enabled = false;
    // A patterned group without "Enable" ends the search: nothing later is
    // looked at.
    if (!valueOf(group, keys().enable, enabled)) return nullptr;
    // A disabled group is passed over and the search goes on. A match at any offset counts: "rock"
    // is found at 4 in "env_rock". A pattern that did not compile yields -1 and so picks nothing.
    if (enabled && pattern->regex && pattern->regex->match(name.c_str()) >= 0) return &group;
  }
  return nullptr;
}

// A null texture has no deciding group and goes straight to the default group. If the deciding
// group sets only "UseTextureStreaming", a question about "MipmapCountToSkip" is answered by the
// default group, or by the fallback when that lacks the key too.
template <class T>
T CTexturePolicy::answer(ITexture* texture, const FixedString& key, const T& fallback) const {
  T value{};
  // A deciding group without the key falls back to the default group, never
  // to a later group that matches too.
  if (const CParamMap* group = findPatternedGroup(texture); group && valueOf(*group, key, value)) return value;
  if (mDefault && valueOf(*mDefault, key, value)) return value;
  return fallback;
}

u32 CTexturePolicy::getMipmapCountToSkip(ITexture* texture) {
  return static_cast<u32>(answer<orvane::s32>(texture, keys().skip, 0));
}
bool CTexturePolicy::useOnlyOneMipmap(ITexture* texture) { return answer(texture, keys().oneMipmap, true); }
bool CTexturePolicy::useOnlySmallSubstitute(ITexture* texture) {
  return answer(texture, keys().smallSubstitute, true);
}
bool CTexturePolicy::addToStreamingQueueOnLoad(ITexture* texture) {
  return answer(texture, keys().queueOnLoad, false);
}
bool CTexturePolicy::useTextureStreaming(ITexture* texture) { return answer(texture, keys().streaming, true); }
u32 CTexturePolicy::getMipmapCountForSubstitute(ITexture* texture) {
  return static_cast<u32>(answer<orvane::s32>(texture, keys().substituteMipmaps, 2));
}
ITexturePtr CTexturePolicy::getCustomSubstitute(ITexture* texture) {
  // The type is spelled out because a bare nullptr would make the template deduce nullptr_t
  // instead of a texture pointer.
  return answer<ITexturePtr>(texture, keys().customSubstitute, nullptr);
}

bool CTexturePolicy::addToMemoryPool(ITexture* texture) { return mPool->add(texture); }
bool CTexturePolicy::removeFromMemoryPool(ITexture* texture) { return mPool->remove(texture); }
void CTexturePolicy::touchInMemoryPool(ITexture* texture) { mPool->touch(texture); }
bool CTexturePolicy::makeRoomInMemoryPool(u32 byteCount) { return mPool->makeRoom(byteCount); }

}  // namespace comext
