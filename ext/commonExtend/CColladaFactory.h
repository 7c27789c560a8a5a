// The extension library's collada factory: the engine factory with the
// extension's buffer descriptors, materials announced to a listener, and the
// compile options of the current creation context added to every shader.
// The process-wide stack of creation contexts carries per-request options
// from callers into the hooks.
#pragma once

#include "cpputils/CParamMap.h"
#include "orvane/collada/CColladaFactory.h"
#include "orvane/collada/IColladaMesh.h"

namespace orvane::io {
class IFileSystem;
}

namespace comext {

class IMaterialListener;

// Pushes a copy of the map; it becomes the current creation context.
void pushCreationContext(const cpputils::CParamMap& context);
// Removes the top; an empty stack stays empty.
void popCreationContext();
// The top of the stack, or an empty map when the stack is empty.
const cpputils::CParamMap& getCreationContext();

class CColladaFactory : public orvane::collada::CColladaFactory {
 public:
  // Pushes an empty creation context, popped again by the destructor.
  explicit CColladaFactory(orvane::io::IFileSystem* fileSystem);
  ~CColladaFactory() override;

  // Told of every material the two createMaterial hooks make; not owned.
  // Null restores the listener that ignores them.
  void setMaterialListener(IMaterialListener* listener);
  IMaterialListener* getMaterialListener() const { return mMaterialListener; }

  // Mesh buffers are described as static and bound at creation until these
  // are called.
  void disableVertexBufferBinding() { mBindVertexBuffersOnCreation = false; }
  void disableIndexBufferBinding() { mBindIndexBuffersOnCreation = false; }

  orvane::io::IFileSystem* getFileSystem() const { return mFileSystem; }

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

  // Parses "#define NAME value" lines into both stages' definitions, leaving
  // names already defined as they are; false when a line is not such a line
  // (the definitions before it are kept).
  static bool addDefinitions(orvane::video::SRenderPassDesc& passState, const char* options);

 private:
  orvane::collada::SBufferCreationParams describeBuffers(bool bindOnCreation) const;
  void announce(orvane::collada::CColladaDatabase& database, const orvane::collada::CMaterialHandle& material);

  IMaterialListener* mMaterialListener;
  orvane::io::IFileSystem* mFileSystem;
  bool mBindVertexBuffersOnCreation = true;
  bool mBindIndexBuffersOnCreation = true;
};

}  // namespace comext
