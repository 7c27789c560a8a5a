// The extension library's collada factory and the creation-context stacks.
// Contract breaches (a second init, a null settings file, a null texture, an
// unnamed node, a material descriptor without a file) are logged as errors
// and the operation stops there or goes on with its fallback.
#include "commonExtend/CColladaFactory.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include "commonExtend/CDescriptorHandlers.h"
#include "commonExtend/CMaterialParams.h"
#include "commonExtend/ISceneCreateListener.h"
#include "commonExtend/ITextureListener.h"
#include "commonExtend/SceneCreationTasks.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/SCollada.h"
#include "orvane/collada/effectReference.h"
#include "orvane/core/SSharedString.h"
#include "orvane/core/orvaneString.h"
#include "orvane/io/IFileSystem.h"
#include "orvane/os.h"
#include "orvane/scene/SSceneNodeLayer.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SRenderPassDesc.h"
#include "orvane/this_thread.h"
#include "tbx/debugger/profiler.h"

namespace comext {

using cpputils::CParamMap;
using orvane::s32;
using orvane::u32;
using orvane::u8;
using orvane::collada::CColladaDatabase;
using orvane::collada::CMaterialHandle;
using orvane::collada::SBufferCreationParams;

namespace {

// An entry a factory shares with every thread: its owner withdraws it. A
// reader keeps the map alive through its own pointer (see sharedContextHeld).
struct SSharedContext {
  // Serves purely as a key that withdrawContexts compares; it is never dereferenced, so a reader
  // may hold an entry whose factory is already gone.
  const CColladaFactory* owner;
  std::shared_ptr<const CParamMap> context;
};

// The mutex guards the list of entries, not the maps. The maps are const once shared, so threads
// read them without the lock. The last entry is the one readers get.
struct SSharedContexts {
  std::mutex mutex;
  std::vector<SSharedContext> entries;
};

SSharedContexts& sharedContexts() {
  static SSharedContexts contexts;
  return contexts;
}

// Appends a snapshot: later changes to the caller's map do not reach other threads. The copy is
// made before the lock is taken, so readers wait just for the push.
void shareContext(const CColladaFactory* owner, const CParamMap& context) {
  auto shared = std::make_shared<const CParamMap>(context);
  SSharedContexts& contexts = sharedContexts();
  std::lock_guard<std::mutex> lock(contexts.mutex);
  contexts.entries.push_back({owner, std::move(shared)});
}

// Removes every entry of the owner, since a factory can have two: the empty one from its
// constructor and the one init adds. Entries of other factories keep their order, so the newest
// remaining one becomes current.
void withdrawContexts(const CColladaFactory* owner) {
  // Declared before the lock so that it is destroyed after the unlock: the last reference to a map
  // may go here, and freeing it should not hold up readers.
  std::vector<std::shared_ptr<const CParamMap>> withdrawn;
  SSharedContexts& contexts = sharedContexts();
  std::lock_guard<std::mutex> lock(contexts.mutex);
  for (auto it = contexts.entries.begin(); it != contexts.entries.end();) {
    if (it->owner == owner) {
      withdrawn.push_back(std::move(it->context));
      it = contexts.entries.erase(it);
    } else {
      ++it;
    }
  }
}

// The shared entry the calling thread last read: it stays alive for the
// thread even when its factory is destroyed meanwhile, until the thread reads
// the shared entries again.
std::shared_ptr<const CParamMap>& sharedContextHeld() {
  thread_local std::shared_ptr<const CParamMap> held;
  return held;
}

// The calling thread's own stack.
std::deque<CParamMap>& threadContexts() {
  // A deque rather than a vector: pushing at the end leaves references to existing elements valid,
  // so a context obtained from getCreationContext survives a nested push.
  thread_local std::deque<CParamMap> contexts;
  return contexts;
}

// The factory whose init ran, while it lives.
std::atomic<const CColladaFactory*> gInitializedFactory{nullptr};

// The listeners of a factory nobody gave one: they do nothing.
IMaterialListener& quietMaterialListener() {
  // One shared instance serves all factories. Because the listener pointers fall back to these
  // objects, the calling code never has to test them for null.
  static IMaterialListener listener;
  return listener;
}
ITextureListener& quietTextureListener() {
  static ITextureListener listener;
  return listener;
}
ISceneCreateListener& quietSceneListener() {
  static ISceneCreateListener listener;
  return listener;
}

tbx::debugger::ProfilerCategory& colladaCategory() {
  static tbx::debugger::ProfilerCategory category("orvane/Collada", false);
  return category;
}

void logError(const std::string& text) { orvane::os::log(text.c_str(), orvane::ELL_ERROR); }
void logWarning(const std::string& text) { orvane::os::log(text.c_str(), orvane::ELL_WARNING); }

// Null text gives an empty string, so callers can pass file names straight from the database or
// the caller.
std::string lowerCased(const char* text) {
  orvane::core::stringc lower = text ? text : "";
  orvane::core::makeLower(lower);
  return lower.c_str();
}

// Buffer usage codes of the descriptors: static, or no hint at all.
constexpr u32 kStaticUsage = 0;
constexpr u32 kNoUsage = 4;
// Bind modes: at once on the thread that owns the rendering context (the
// main thread), deferred to it elsewhere.
constexpr u32 kBindOnMainThread = 6;
constexpr u32 kBindDeferred = 4;

// Engine filter codes.
constexpr u32 kNearest = 0;
constexpr u32 kLinear = 1;
constexpr u32 kLinearMipmapNearest = 3;
constexpr u32 kLinearMipmapLinear = 5;
// The layer-mask bit of nodes the factory resolves.
constexpr u32 kResolvedLayerBit = 1u << 6;

// The effects added to every renderer while shadows are asked for.
constexpr const char* kShadowEffects = "chd_colored.bdae";

const FixedString& internalOptionsKey() {
  static const FixedString key("InternalShaderCompileOptions");
  return key;
}
const FixedString& optionsKey() {
  static const FixedString key("ShaderCompileOptions");
  return key;
}

// The value of a settings key when it holds T's type; another type is warned
// about and leaves `value` as it is.
template <class T>
bool readSetting(const CParamMap& group, const char* groupName, const char* key, T& value) {
  // An absent key returns false without a warning. In both failing cases the caller's value
  // survives, so whatever it held before the call acts as the default.
  const CParamMap::Handle handle = group.find(FixedString(key));
  if (handle == CParamMap::INVALID_HANDLE) return false;
  if (group.getType(handle) != cpputils::ParamTypeId<T>::value) {
    logWarning(std::string("collada factory settings: \"") + groupName + "\" \"" + key +
               "\" has another type than expected; ignored");
    return false;
  }
  return group.get(handle, value);
}

// Stores the value under the key. A key that holds another type (a hand-edited
// settings file) is warned about and replaced, the group's other keys kept.
template <class T>
void writeSetting(CParamMap& group, const char* groupName, const char* key, const T& value) {
  const FixedString name(key);
  const CParamMap::Handle handle = group.find(name);
  if (handle != CParamMap::INVALID_HANDLE && group.getType(handle) != cpputils::ParamTypeId<T>::value) {
    logWarning(std::string("collada factory settings: \"") + groupName + "\" \"" + key +
               "\" has another type than expected; replaced");
    // The whole group is rebuilt without the key, so its value can be stored afresh under the new
    // type. The result is moved into the same group object: references to the group stay good, but
    // handles taken from it earlier must not be used again.
    CParamMap rebuilt;
    for (const auto& [other, otherHandle] : group) {
      if (other == name) continue;
      const s32 type = group.getType(otherHandle);
      // Values are copied by their runtime type code, as the static types are unknown here. An
      // entry for which no slot is given is left out.
      if (void* slot = rebuilt.addSlot(other, type)) cpputils::copyParamValue(type, group.getValuePtr(otherHandle), slot);
    }
    group = std::move(rebuilt);
  }
  group.set(name, value);
}

// Only blanks and "//" comment lines are left.
bool atEndOfOptions(const char* text) {
  for (;;) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f') ++text;
    // The second character is read only when the first is a slash, so the test never reads past
    // the terminator. "  // end" counts as the end of the text; "  #define A 1" or a lone "/" does
    // not.
    if (text[0] != '/' || text[1] != '/') return *text == '\0';
    while (*text && *text != '\n') ++text;
  }
}

}  // namespace

// Both flags must be non-zero in the same context, and a missing one counts as 0. "Shadow" is what
// writeShaderOptions derives from the settings; "CastShadow" has to come with the context itself.
bool isShadowCastingAsked(const CParamMap& context) {
  static const FixedString castShadow("CastShadow"), shadow("Shadow");
  return context.valueOr<s32>(castShadow, 0) != 0 && context.valueOr<s32>(shadow, 0) != 0;
}

// Copies the context onto the calling thread's stack. It replaces the one below rather than
// merging with it: a pushed map without "Shadow" asks for no shadows even if the shared context
// has that key. Each push needs a pop on the same thread.
void pushCreationContext(const CParamMap& context) { threadContexts().push_back(context); }

// Popping an empty stack does nothing. References that getCreationContext gave to the popped map
// are dead afterwards.
void popCreationContext() {
  std::deque<CParamMap>& contexts = threadContexts();
  if (!contexts.empty()) contexts.pop_back();
}

// Looks in three places: the top of the thread's own stack, then the newest shared entry, then a
// static empty map. A reference to a stack entry lasts until its pop. One to a shared entry lasts
// until this thread calls again and finds a newer entry, so it should not be stored.
const CParamMap& getCreationContext() {
  const std::deque<CParamMap>& contexts = threadContexts();
  if (!contexts.empty()) return contexts.back();
  static const CParamMap empty;
  std::shared_ptr<const CParamMap>& held = sharedContextHeld();
  // An entry the thread held before is let go outside the lock.
  std::shared_ptr<const CParamMap> previous;
  {
    SSharedContexts& shared = sharedContexts();
    // Held while the pointer is compared and copied, so no factory can withdraw the entry in
    // between. After that the thread's own reference keeps the map alive.
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.entries.empty()) return empty;
    if (held != shared.entries.back().context) {
      // The old pointer is moved aside rather than overwritten: this thread may be its last
      // holder, and overwriting would destroy the map under the lock.
      previous = std::move(held);
      held = shared.entries.back().context;
    }
  }
  return *held;
}

CColladaFactory::CColladaFactory(orvane::io::IFileSystem* fileSystem)
    : mMaterialListener(&quietMaterialListener()),
      mTextureListener(&quietTextureListener()),
      mSceneListener(&quietSceneListener()),
      mFileSystem(fileSystem) {
  // An empty entry is shared from the start, so the factory has a context on every thread before
  // init. The entry from init is appended later and takes precedence over it.
  shareContext(this, CParamMap());
}

CColladaFactory::~CColladaFactory() {
  // Withdrawing first means no thread can newly pick up this factory's context during the rest of
  // the destruction.
  withdrawContexts(this);
  const CColladaFactory* self = this;
  // Clears the slot only if this factory holds it; destroying one that never ran init leaves the
  // other's claim alone. The exchange writes to its first argument on failure, hence the local
  // copy of the pointer.
  gInitializedFactory.compare_exchange_strong(self, nullptr);
}

// Succeeds for one factory at a time in the process. A second call fails on the same factory too,
// and another one can be initialised only after the holder is destroyed.
bool CColladaFactory::init(const orvane::io::IReadFilePtr& settingsFile) {
  if (gInitializedFactory.load() != nullptr) {
    logError("Already initialized.");
    return false;
  }
  // Checked before the slot is claimed, so a call without a file leaves the slot free and init can
  // be tried again.
  if (!settingsFile) {
    logError("comext::CColladaFactory::init: no settings file");
    return false;
  }
  const CColladaFactory* expected = nullptr;
  // The load above is merely an early exit. Two threads can both pass it, and this exchange
  // decides which of them gets the slot.
  if (!gInitializedFactory.compare_exchange_strong(expected, this)) {
    logError("Already initialized.");
    return false;
  }
  mSettings.load(settingsFile);
  // The order matters: the settings must be loaded before they are read, and writeShaderOptions
  // must fill the "Context" group before it is shared, because shareContext takes a copy. Later
  // edits through getSettingsGroup do not change what other threads see.
  readTextureSettings();
  writeShaderOptions();
  shareContext(this, getSettingsGroup("Context"));
  return true;
}

bool CColladaFactory::isInitialized() const { return gInitializedFactory.load() == this; }

void CColladaFactory::readTextureSettings() {
  const CParamMap* texture = mSettings.findParams("Texture");
  // Without a "Texture" group the members keep their initial values, filters included.
  if (texture == nullptr) return;
  readSetting(*texture, "Texture", "Basename_Hash", mBasenameHash);
  readSetting(*texture, "Texture", "Anisotropy", mAnisotropy);

  orvane::core::stringc sampler;
  readSetting(*texture, "Texture", "SamplerState", sampler);
  bool minLinear = true, magLinear = true, mipLinear = true;
  // The sampler text is lower-cased first, so "MAG=Linear" and "mag=linear" mean the same. A
  // missing setting gives an empty text and leaves all three flags linear.
  for (const std::string& item : splitDescriptorTokens(lowerCased(sampler.c_str()))) {
    if (item.empty()) continue;
    std::vector<std::string> parts;
    // Compressing makes a run of separators count as one, so "mag = linear" still gives two parts.
    // "mag=" gives an empty second part and is rejected below.
    boost::split(parts, item, boost::is_any_of("= \t"), boost::token_compress_on);
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
      logWarning("collada factory settings: sampler item \"" + item + "\" is not key=value; ignored");
      continue;
    }
    // Any value other than "linear" counts as not linear, and an unknown key is passed over
    // without a warning. For example "mag=nearest" makes the magnification filter 0 instead of 1.
    const bool linear = parts[1] == "linear";
    if (parts[0] == "min") minLinear = linear;
    else if (parts[0] == "mag") magLinear = linear;
    else if (parts[0] == "mip") mipLinear = linear;
  }
  if (mipLinear) mMinFilter = minLinear ? kLinearMipmapLinear : kLinearMipmapNearest;
  mMagFilter = magLinear ? kLinear : kNearest;
}

void CColladaFactory::writeShaderOptions() {
  // With a "Shader" group of just Shadowed = 1 the text becomes a newline followed by "#define
  // Shader_Shadowed 1" and another newline, and "Shadow" becomes 1. Without the group the text is
  // a single newline and "Shadow" is 0; both keys are written either way.
  std::string options = "\n";
  s32 shadowed = 0;
  if (const CParamMap* shader = mSettings.findParams("Shader")) {
    for (const auto& [key, handle] : *shader) {
      s32 value = 0;
      if (shader->getType(handle) != cpputils::EPT_INT || !shader->get(handle, value)) {
        logWarning("collada factory settings: \"Shader\" \"" + key.GetString() + "\" is not an int; no define");
        continue;
      }
      // The closing newline also keeps the last define apart from the context's own options, which
      // preparePass appends directly.
      options += "#define Shader_" + key.GetString() + " " + std::to_string(value) + "\n";
    }
    readSetting(*shader, "Shader", "Shadowed", shadowed);
  }
  CParamMap& context = getSettingsGroup("Context");
  writeSetting(context, "Context", "InternalShaderCompileOptions", orvane::core::stringc(options.c_str()));
  writeSetting(context, "Context", "Shadow", shadowed);
}

CParamMap& CColladaFactory::getSettingsGroup(const std::string& groupName) { return mSettings.getParams(groupName); }

// Null brings back the quiet listener, so the member is never null. The two setters below work the
// same way.
void CColladaFactory::setMaterialListener(IMaterialListener* listener) {
  mMaterialListener = listener ? listener : &quietMaterialListener();
}

void CColladaFactory::setTextureListener(ITextureListener* listener) {
  mTextureListener = listener ? listener : &quietTextureListener();
}

void CColladaFactory::setSceneListener(ISceneCreateListener* listener) {
  mSceneListener = listener ? listener : &quietSceneListener();
}

void CColladaFactory::applyTextureSettings(orvane::video::ITexture* texture) {
  if (texture == nullptr) {
    logError("comext::CColladaFactory::applyTextureSettings: no texture");
    return;
  }
  // createImage runs this on every texture it returns, including those the listener supplied, so
  // the settings override filters and wraps set earlier on a shared texture.
  texture->setMinFilter(mMinFilter);
  texture->setMagFilter(mMagFilter);
  texture->setWrap(0, mWrapU);
  texture->setWrap(1, mWrapV);
  texture->setWrap(2, mWrapW);
  texture->setAnisotropy(static_cast<orvane::f32>(mAnisotropy));
}

orvane::collada::ITextureHandle CColladaFactory::createImage(CColladaDatabase& database,
                                                             orvane::video::IVideoDriver* driver, const u8* image) {
  tbx::debugger::ProfilerScope profile("ExtColladaFactory.createImage", nullptr, colladaCategory());
  // An image without a file path ends here with a null handle, and the listener is not told.
  const char* fileName = image ? database.getView().text(image + orvane::collada::SImage::kFilePath) : nullptr;
  if (fileName == nullptr) return nullptr;
  const std::string path = lowerCased(fileName);
  orvane::video::CTextureManager* textures = driver ? driver->getTextureManager() : nullptr;
  // The path says where to load from, the name what the texture is known by. They are equal unless
  // basenames are asked for; then files of the same base name in different folders get the same
  // name.
  std::string name = path;
  if (mBasenameHash) {
    // The factory's own file system goes first, then the texture manager's. With neither, the full
    // path stays as the name.
    orvane::io::IFileSystem* files =
        mFileSystem ? mFileSystem : (textures ? textures->getFileSystem().get() : nullptr);
    if (files) name = files->getFileBasename(path.c_str(), false);
  }
  const CParamMap& context = getCreationContext();
  // The listener can supply a texture of its own. In that case the manager is not asked and
  // onTextureLoaded is not called.
  orvane::video::ITexturePtr texture = mTextureListener->findTexture(path.c_str(), name.c_str(), context);
  if (!texture) {
    if (textures) texture = textures->getTexture(path.c_str(), name.c_str());
    // Called even when nothing was loaded, so listeners must accept a null texture here.
    // onTextureMissing then follows, with the file name in its original case.
    mTextureListener->onTextureLoaded(path.c_str(), name.c_str(), context, texture);
  }
  if (!texture)
    mTextureListener->onTextureMissing(fileName, name.c_str());
  else
    applyTextureSettings(texture.get());
  return texture;
}

void CColladaFactory::addEffectSources(CColladaDatabase&, const u8*, void* sources) {
  // The untyped pointer must really be an SEffectSourceList. The answer depends on the calling
  // thread's context, so that must be pushed before the effects are gathered.
  if (sources == nullptr || !isShadowCastingAsked(getCreationContext())) return;
  orvane::collada::appendEffects(*static_cast<orvane::collada::SEffectSourceList*>(sources), kShadowEffects);
}

orvane::core::stringc CColladaFactory::getMaterialRendererName(CColladaDatabase& database, const char* effectName,
                                                               const char* effectFile) {
  const orvane::core::stringc name =
      orvane::collada::CColladaFactory::getMaterialRendererName(database, effectName, effectFile);
  const orvane::core::stringc options = getCreationContext().valueOr(optionsKey(), orvane::core::stringc());
  if (effectName == nullptr || options.empty()) return name;
  // The options become part of the name, so one effect built under different options gets
  // different names: "glow" with "#define A 1" becomes "glow|#define A 1". The internal options
  // are not included.
  return name + "|" + options;
}

orvane::collada::CMaterialRendererHandle CColladaFactory::createMaterialRenderer(
    CColladaDatabase& database, orvane::video::IVideoDriver* driver, const u8* effect, const char* effectName,
    const char* effectFile, orvane::collada::CRootSceneNode* root) {
  // Declared before the profiler scope so that the text outlives it. It is formatted only during a
  // capture, and longer names are cut at the buffer's size.
  char detail[2048];
  const char* shown = nullptr;
  if (colladaCategory().IsEnabled() && tbx::debugger::Profiler::GetInstance().IsCapturing()) {
    std::snprintf(detail, sizeof(detail), "[%s:%s]", effectName ? effectName : "N/A",
                  effectFile ? effectFile : "N/A");
    shown = detail;
  }
  tbx::debugger::ProfilerScope profile("[Orvane] ExtColladaFactory::createMaterialRenderer", shown,
                                       colladaCategory());
  return orvane::collada::CColladaFactory::createMaterialRenderer(database, driver, effect, effectName, effectFile,
                                                                  root);
}

void CColladaFactory::announce(CColladaDatabase& database, const CMaterialHandle& material) {
  if (!material) return;
  // The materials of a scene, and of the scenes made one after another from
  // a few models, come from a few files: the lower-cased names of the last
  // files are kept per thread. An entry is taken out for the listener's
  // call, so a nested announcement never sees it half made.
  constexpr unsigned kKept = 4;
  // A ring of four pairs in which an empty lower-case name marks a free slot. That is why the
  // search tests it: an unused slot would otherwise match a database without a file name.
  struct SLowerNames {
    std::string name[kKept];
    std::string lower[kKept];
    unsigned next = 0;
  };
  thread_local SLowerNames kept;
  const char* name = database.getFileName();
  const char* given = name ? name : "";
  unsigned slot = kKept;
  for (unsigned i = 0; i < kKept && slot == kKept; ++i)
    if (!kept.lower[i].empty() && kept.name[i] == given) slot = i;
  std::string fileName, fileLower;
  if (slot < kKept) {
    // The strings are moved out and the slot cleared explicitly, since a moved-from string has no
    // guaranteed content. The listener's pointer then refers to this call's local string, which a
    // nested announcement cannot change.
    fileName = std::move(kept.name[slot]);
    fileLower = std::move(kept.lower[slot]);
    kept.name[slot].clear();
    kept.lower[slot].clear();
  } else {
    // Slots are reused in turn, the oldest fill first: with next at 5 the slot is 1. The counter
    // may wrap freely because 4 divides its range.
    slot = kept.next++ % kKept;
    fileName = given;
    fileLower = lowerCased(name);
  }
  mMaterialListener->onMaterialCreated(fileLower.c_str(), getCreationContext(), material);
  // Put back only after the listener returns. If a nested call filled the same slot meanwhile,
  // this pair replaces that one, which costs at most another lower-casing later.
  kept.name[slot] = std::move(fileName);
  kept.lower[slot] = std::move(fileLower);
}

CMaterialHandle CColladaFactory::createMaterial(CColladaDatabase& database, orvane::video::IVideoDriver* driver,
                                                const orvane::collada::CMaterialRendererHandle& renderer,
                                                const u8* material, orvane::collada::CRootSceneNode* root) {
  CMaterialHandle result;
  {
    // The inner block ends the measurement before announce, so the listener's time is not counted
    // as creation time. The other overload does the same.
    tbx::debugger::ProfilerScope profile("[Orvane] ExtColladaFactory::createMaterial 1", nullptr, colladaCategory());
    result = orvane::collada::CColladaFactory::createMaterial(database, driver, renderer, material, root);
  }
  announce(database, result);
  return result;
}

CMaterialHandle CColladaFactory::createMaterial(CColladaDatabase& database, orvane::video::IVideoDriver* driver,
                                                const u8* material, orvane::collada::CRootSceneNode* root) {
  CMaterialHandle result;
  {
    tbx::debugger::ProfilerScope profile("[Orvane] ExtColladaFactory::createMaterial 2", nullptr, colladaCategory());
    result = orvane::collada::CColladaFactory::createMaterial(database, driver, material, root);
  }
  announce(database, result);
  return result;
}

SBufferCreationParams CColladaFactory::describeBuffers(bool bindOnCreation) const {
  SBufferCreationParams params;
  // Binding on creation under the rendering context gives usage 0, BindNow true and argument 6; no
  // binding on another thread gives 4, false and 4. The argument follows the calling thread alone,
  // not the flag.
  params.Usage = bindOnCreation ? kStaticUsage : kNoUsage;
  params.BindNow = bindOnCreation;
  params.BindArgument =
      orvane::thread::this_thread::isRenderContextOwner() ? kBindOnMainThread : kBindDeferred;
  return params;
}

SBufferCreationParams CColladaFactory::getVertexBufferCreationParams(CColladaDatabase&, const u8*) {
  return describeBuffers(mBindVertexBuffersOnCreation);
}

SBufferCreationParams CColladaFactory::getIndexBufferCreationParams(CColladaDatabase&, const u8*) {
  return describeBuffers(mBindIndexBuffersOnCreation);
}

// Adds each definition to both shader stages. Returns true when the whole text was used, also for
// null or empty text, and false at the first line that is no definition; those read before it stay
// in the pass.
bool CColladaFactory::addDefinitions(orvane::video::SRenderPassDesc& passState, const char* options) {
  std::string name;
  std::string value;
  const char* position = options;
  while (position && *position) {
    const char* next = orvane::video::parseGLSLCompilerOption(position, name, value);
    if (next == nullptr) {
      // The end of the text, or a line that is no definition (reported by
      // the parser).
      return atEndOfOptions(position);
    }
    passState.VertexStage.Options.emplace(name, value);
    passState.FragmentStage.Options.emplace(name, value);
    position = next;
  }
  return true;
}

void CColladaFactory::preparePass(CColladaDatabase&, const u8*, const u8*, const u8*,
                                  orvane::video::SRenderPassDesc* passState) {
  if (passState == nullptr) return;
  const CParamMap& context = getCreationContext();
  const orvane::core::stringc internal = context.valueOr(internalOptionsKey(), orvane::core::stringc());
  const orvane::core::stringc options = context.valueOr(optionsKey(), orvane::core::stringc());
  // Internal options go first, the context's own after them. The result is not checked: a
  // malformed line ends the reading, and the pass keeps the definitions before it.
  addDefinitions(*passState, (internal + options).c_str());
}

void CColladaFactory::resolveSceneNodeLayer(void*, orvane::scene::ISceneNode* node) {
  const char* name = node ? node->getName() : nullptr;
  if (name == nullptr || *name == '\0') {
    logError("comext::CColladaFactory::resolveSceneNodeLayer : SceneNode should have a name.");
    return;
  }
  // A node whose attached object is absent or of another type is left as it is, without an error.
  // Otherwise bit 6 is added to the mask and the rest kept, so 1 becomes 65.
  if (auto* layer = dynamic_cast<orvane::scene::SSceneNodeLayer*>(node->getAttachedObject().get()))
    layer->LayerMask |= kResolvedLayerBit;
}

orvane::video::CMaterialPtr CColladaFactory::createMaterial(orvane::video::IVideoDriver* driver,
                                                            const char* descriptor, const char* name) {
  // Blanks before the file or between items give empty items: dropped.
  std::vector<std::string> items = splitDescriptorTokens(descriptor ? descriptor : "");
  // The items are read by position: the first is the file with an optional "#" and effect id, the
  // second the technique. A leading empty item would otherwise be taken for the file.
  items.erase(std::remove(items.begin(), items.end(), std::string()), items.end());
  std::vector<std::string> parts;
  // Splitting an empty string still gives one empty part, so front() below is valid for an empty
  // descriptor. "rock.bdae#wet" gives the file "rock.bdae" and the effect id "wet".
  boost::split(parts, items.empty() ? std::string() : items.front(), boost::is_any_of("#"));
  const std::string& file = parts.front();
  if (file.empty()) logError("It should contains at least a filename.");

  CColladaDatabase database(materialFilePath(file).c_str(), this);
  orvane::collada::CMaterialRendererHandle renderer;
  if (!database.getResFile()) {
    logError("Material \"" + std::string(descriptor ? descriptor : "") + "\": cannot load \"" + file +
             "\", using pink wireframe.");
    // A null effect asks for the fallback renderer, so a missing file still gives a visible
    // material. A file that loads but holds no effect takes the same way below.
    renderer = database.constructEffect(driver, nullptr, nullptr);
  } else if (parts.size() == 1) {
    const u8* effect = database.getEffect(0);
    if (effect == nullptr) logError("\"" + file + "\" holds no effect, using pink wireframe.");
    renderer = database.constructEffect(driver, effect, nullptr);
  } else {
    renderer = database.constructEffectById(driver, parts[1].c_str(), nullptr);
  }
  if (!renderer) {
    logError("Material \"" + std::string(descriptor ? descriptor : "") + "\": no material renderer");
    return nullptr;
  }
  orvane::video::CMaterialPtr material = orvane::video::CMaterial::allocate(renderer, name ? name : "", 0);
  if (!material) return nullptr;
  if (items.size() > 1) {
    // A technique name that is not found, as a string or in the renderer, is not an error: the
    // material keeps the base technique it was allocated with.
    const orvane::core::SSharedString technique = orvane::core::SSharedString::find(items[1].c_str());
    const u8 index = technique.isNull() ? orvane::video::CMaterialRenderer::INVALID_TECHNIQUE
                                        : renderer->getTechniqueIndex(technique);
    if (index != orvane::video::CMaterialRenderer::INVALID_TECHNIQUE) material->setBaseTechnique(index);
  }
  // Here the listener gets the material's given name as it stands, whereas announce passes the
  // lower-cased name of the database file.
  mMaterialListener->onMaterialCreated(name ? name : "", getCreationContext(), material);
  return material;
}

orvane::scene::ISceneNodePtr CColladaFactory::ConstructScene(orvane::scene::CSceneManager* owner,
                                                             const char* fileName, u32 options) {
  tbx::debugger::ProfilerScope profile("ExtColladaFactory.ConstructScene", nullptr, colladaCategory());
  SCreateSceneNodeTask task;
  task.owner = owner;
  task.fileName = lowerCased(fileName);
  task.options = options;
  task.factory = this;
  // The calling thread's current context goes with the task, so the caller must push its own
  // before this call. The task runs right here, and its node is ready when run returns.
  task.context = getCreationContext();
  task.run();
  return task.node;
}

}  // namespace comext
