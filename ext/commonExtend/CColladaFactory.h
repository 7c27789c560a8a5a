// The extension library's collada factory: the engine factory with textures
// given the sampling state of a settings file, the extension's buffer
// descriptors, materials announced to a listener, compile options of the
// current creation context added to every shader, and materials and scenes
// made on request from asset names.
// Creation contexts (parameter maps) carry per-request options from callers
// into the hooks. Each thread has its own stack of them over the entries that
// factories share (the empty map each factory pushes, the "Context" group of
// an initialised factory's settings): an empty thread stack reads the newest
// shared entry.
#pragma once

#include <string>

#include "commonExtend/ISceneCreater.h"
#include "cpputils/CParamMap.h"
#include "cpputils/CParamSetFile.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/IColladaMesh.h"
#include "orvane/io/IReadFile.h"

namespace orvane::io {
class IFileSystem;
}

namespace comext {

class IMaterialListener;
class ITextureListener;
class ISceneCreateListener;

// Pushes a copy of the map on the calling thread's stack; it becomes the
// thread's current creation context.
void pushCreationContext(const cpputils::CParamMap& context);
// Removes the top of the calling thread's stack; an empty stack stays empty.
void popCreationContext();
// The top of the calling thread's stack, else the newest shared entry, else an
// empty map. A shared entry stays valid for the calling thread until its next
// call, also when its factory is destroyed meanwhile on another thread.
const cpputils::CParamMap& getCreationContext();
// Ints "CastShadow" and "Shadow" of the context both non-zero.
bool isShadowCastingAsked(const cpputils::CParamMap& context);

class CColladaFactory : public orvane::collada::CColladaFactory, public IAssetCreater {
 public:
  // Textures get Linear Mipmap Linear, Linear, Repeat on every axis and
  // anisotropy 8 until init reads other settings. Shares an empty creation
  // context, withdrawn by the destructor with the one init shared.
  explicit CColladaFactory(orvane::io::IFileSystem* fileSystem);
  ~CColladaFactory() override;

  // Reads the settings file once: sampling state and anisotropy from group
  // "Texture", one "#define Shader_<key> <value>" line per int of group
  // "Shader" into "InternalShaderCompileOptions" of group "Context", "Shadowed"
  // of "Shader" into "Shadow" of "Context"; then shares a copy of "Context" as
  // a creation context. False (logged) for a null file and once a live
  // factory has been initialised ("Already initialized."). Malformed sampler
  // items and non-int shader keys are skipped with a warning.
  bool init(const orvane::io::IReadFilePtr& settingsFile);
  bool isInitialized() const;

  // Not owned; null restores the listener that does nothing.
  void setMaterialListener(IMaterialListener* listener);
  IMaterialListener* getMaterialListener() const { return mMaterialListener; }
  void setTextureListener(ITextureListener* listener);
  ITextureListener* getTextureListener() const { return mTextureListener; }
  void setSceneListener(ISceneCreateListener* listener);
  ISceneCreateListener* getSceneListener() const { return mSceneListener; }

  // Mesh buffers are described as static and bound at creation until these
  // are called.
  void disableVertexBufferBinding() { mBindVertexBuffersOnCreation = false; }
  void disableIndexBufferBinding() { mBindIndexBuffersOnCreation = false; }

  orvane::io::IFileSystem* getFileSystem() const { return mFileSystem; }
  // The settings group's map, created empty when absent.
  cpputils::CParamMap& getSettingsGroup(const std::string& groupName);

  // Filters, wrap modes and anisotropy of the settings; a null texture is
  // reported and left.
  void applyTextureSettings(orvane::video::ITexture* texture);

  // ---- the engine factory's hooks, in its order ----
  // The texture listener's texture for the lower-cased path (and name: the
  // path, or its base name without extension under "Basename_Hash"), else the
  // texture manager's; given the texture settings, or reported missing.
  orvane::collada::ITextureHandle createImage(orvane::collada::CColladaDatabase& database,
                                              orvane::video::IVideoDriver* driver,
                                              const orvane::u8* image) override;
  // With "CastShadow" and "Shadow" of the current context set, every effect
  // of "chd_colored.bdae" joins the renderer's effects.
  void addEffectSources(orvane::collada::CColladaDatabase& database, const orvane::u8* effect,
                        void* sources) override;
  // The name, then "|" and the current context's "ShaderCompileOptions" when
  // there are any.
  orvane::core::stringc getMaterialRendererName(orvane::collada::CColladaDatabase& database, const char* effectName,
                                                const char* effectFile) override;
  orvane::collada::CMaterialRendererHandle createMaterialRenderer(orvane::collada::CColladaDatabase& database,
                                                                  orvane::video::IVideoDriver* driver,
                                                                  const orvane::u8* effect, const char* effectName,
                                                                  const char* effectFile,
                                                                  orvane::collada::CRootSceneNode* root) override;
  orvane::collada::CMaterialHandle createMaterial(orvane::collada::CColladaDatabase& database,
                                                  orvane::video::IVideoDriver* driver,
                                                  const orvane::collada::CMaterialRendererHandle& renderer,
                                                  const orvane::u8* material,
                                                  orvane::collada::CRootSceneNode* root) override;
  orvane::collada::CMaterialHandle createMaterial(orvane::collada::CColladaDatabase& database,
                                                  orvane::video::IVideoDriver* driver, const orvane::u8* material,
                                                  orvane::collada::CRootSceneNode* root) override;
  // (0, true, bind mode) while binding at creation, else (4, false, bind
  // mode); the bind mode is 6 on the main thread and 4 elsewhere.
  orvane::collada::SBufferCreationParams getVertexBufferCreationParams(orvane::collada::CColladaDatabase& database,
                                                                       const orvane::u8* geometry) override;
  orvane::collada::SBufferCreationParams getIndexBufferCreationParams(orvane::collada::CColladaDatabase& database,
                                                                      const orvane::u8* geometry) override;
  // The current context's "InternalShaderCompileOptions" then
  // "ShaderCompileOptions" join the definitions of both stages; a name a
  // stage defines already keeps its value.
  void preparePass(orvane::collada::CColladaDatabase& database, const orvane::u8* effect,
                   const orvane::u8* technique, const orvane::u8* pass,
                   orvane::video::SRenderPassDesc* passState) override;
  // After the engine factory's operations: sets bit 6 of the layer mask of
  // the node's layer record, when it carries one. An unnamed node is
  // reported and left.
  virtual void resolveSceneNodeLayer(void* callerContext, orvane::scene::ISceneNode* node);

  // ---- the asset factory ----
  // A material of "file" (its first effect), "file#effect" or either followed
  // by a technique name, which becomes the base technique when the renderer
  // has it. A file that does not load or has no such effect gives the
  // database's fallback renderer (logged). Announced under `name`.
  orvane::video::CMaterialPtr createMaterial(orvane::video::IVideoDriver* driver, const char* descriptor,
                                             const char* name) override;
  orvane::scene::ISceneNodePtr ConstructScene(orvane::scene::CSceneManager* owner, const char* fileName,
                                              orvane::u32 options) override;

  // Parses "#define NAME value" lines into both stages' definitions, leaving
  // names already defined as they are; false when a line is not such a line
  // (the definitions before it are kept).
  static bool addDefinitions(orvane::video::SRenderPassDesc& passState, const char* options);

 protected:
  // The file a material descriptor's file name is read from: the name
  // itself, relative to the working folder. A host may keep some files
  // elsewhere.
  virtual std::string materialFilePath(const std::string& file) const { return file; }

 private:
  orvane::collada::SBufferCreationParams describeBuffers(bool bindOnCreation) const;
  void announce(orvane::collada::CColladaDatabase& database, const orvane::collada::CMaterialHandle& material);
  void readTextureSettings();
  void writeShaderOptions();

  IMaterialListener* mMaterialListener;
  ITextureListener* mTextureListener;
  ISceneCreateListener* mSceneListener;
  cpputils::CParamSetFile mSettings;
  bool mBasenameHash = false;
  orvane::u32 mWrapU = 0;
  orvane::u32 mWrapV = 0;
  orvane::u32 mWrapW = 0;
  orvane::u32 mMinFilter = 5;
  orvane::u32 mMagFilter = 1;
  orvane::s32 mAnisotropy = 8;
  bool mBindVertexBuffersOnCreation = true;
  bool mBindIndexBuffersOnCreation = true;
  orvane::io::IFileSystem* mFileSystem;
};

}  // namespace comext
