// The extension library's collada factory and the creation-context stack.
#include "commonExtend/CColladaFactory.h"

#include <deque>
#include <mutex>
#include <string>

#include "commonExtend/CMaterialParams.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/core/orvaneString.h"
#include "orvane/video/ICodeShaderManager.h"
#include "orvane/video/SRenderPassDesc.h"
#include "orvane/this_thread.h"

namespace comext {

using orvane::u8;
using orvane::collada::CColladaDatabase;
using orvane::collada::CMaterialHandle;
using orvane::collada::SBufferCreationParams;

namespace {

// A deque keeps the address of every entry while others are pushed, so a
// hook reading the top on the worker never sees it move.
struct SContextStack {
  std::mutex mutex;
  std::deque<cpputils::CParamMap> entries;
};

SContextStack& contextStack() {
  static SContextStack stack;
  return stack;
}

// The listener of a factory nobody gave one: it ignores every material.
IMaterialListener& quietListener() {
  static IMaterialListener listener;
  return listener;
}

// Buffer usage codes of the descriptors: static, or no hint at all.
constexpr orvane::u32 kStaticUsage = 0;
constexpr orvane::u32 kNoUsage = 4;
// Bind modes: at once on the thread that owns the rendering context (the
// main thread), deferred to it elsewhere.
constexpr orvane::u32 kBindOnMainThread = 6;
constexpr orvane::u32 kBindDeferred = 4;

// Only blanks and "//" comment lines are left.
bool atEndOfOptions(const char* text) {
  for (;;) {
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n' || *text == '\v' || *text == '\f') ++text;
    if (text[0] != '/' || text[1] != '/') return *text == '\0';
    while (*text && *text != '\n') ++text;
  }
}

}  // namespace

void pushCreationContext(const cpputils::CParamMap& context) {
  SContextStack& stack = contextStack();
  std::lock_guard<std::mutex> lock(stack.mutex);
  stack.entries.push_back(context);
}

void popCreationContext() {
  SContextStack& stack = contextStack();
  std::lock_guard<std::mutex> lock(stack.mutex);
  if (!stack.entries.empty()) stack.entries.pop_back();
}

const cpputils::CParamMap& getCreationContext() {
  static const cpputils::CParamMap empty;
  SContextStack& stack = contextStack();
  std::lock_guard<std::mutex> lock(stack.mutex);
  return stack.entries.empty() ? empty : stack.entries.back();
}

CColladaFactory::CColladaFactory(orvane::io::IFileSystem* fileSystem)
    : mMaterialListener(&quietListener()), mFileSystem(fileSystem) {
  pushCreationContext(cpputils::CParamMap());
}

CColladaFactory::~CColladaFactory() { popCreationContext(); }

void CColladaFactory::setMaterialListener(IMaterialListener* listener) {
  mMaterialListener = listener ? listener : &quietListener();
}

void CColladaFactory::announce(CColladaDatabase& database, const CMaterialHandle& material) {
  if (!material) return;
  orvane::core::stringc fileName = database.getFileName() ? database.getFileName() : "";
  orvane::core::makeLower(fileName);
  mMaterialListener->onMaterialCreated(fileName.c_str(), getCreationContext(), material);
}

CMaterialHandle CColladaFactory::createMaterial(CColladaDatabase& database, orvane::video::IVideoDriver* driver,
                                                const orvane::collada::CMaterialRendererHandle& renderer,
                                                const u8* material, orvane::collada::CRootSceneNode* root) {
  CMaterialHandle result = orvane::collada::CColladaFactory::createMaterial(database, driver, renderer, material, root);
  announce(database, result);
  return result;
}

CMaterialHandle CColladaFactory::createMaterial(CColladaDatabase& database, orvane::video::IVideoDriver* driver,
                                                const u8* material, orvane::collada::CRootSceneNode* root) {
  CMaterialHandle result = orvane::collada::CColladaFactory::createMaterial(database, driver, material, root);
  announce(database, result);
  return result;
}

SBufferCreationParams CColladaFactory::describeBuffers(bool bindOnCreation) const {
  SBufferCreationParams params;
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
  const cpputils::CParamMap& context = getCreationContext();
  orvane::core::stringc internal;
  orvane::core::stringc options;
  context.tryGet(FixedString("InternalShaderCompileOptions"), internal);
  context.tryGet(FixedString("ShaderCompileOptions"), options);
  addDefinitions(*passState, (internal + options).c_str());
}

}  // namespace comext
