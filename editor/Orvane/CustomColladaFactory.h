// The editor's collada factory and the two loaders that use it: textures of
// COLLADA files are found by bare file name through the editor file system,
// every shader is built with Shader_Editor defined, and mesh buffers are not
// shared between meshes.
#pragma once

#include <memory>
#include <string>

#include "commonExtend/CColladaFactory.h"
#include "cpputils/CSingleton.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CRootSceneNode.h"

class CCustomColladaFactory : public comext::CColladaFactory, public cpputils::CSingleton<CCustomColladaFactory> {
 public:
  explicit CCustomColladaFactory(orvane::io::IFileSystem* fileSystem);
  ~CCustomColladaFactory() override;

  // The texture of the image's file name (folders dropped, lower case), named
  // after that file name without extension.
  orvane::collada::ITextureHandle createImage(orvane::collada::CColladaDatabase& database,
                                              orvane::video::IVideoDriver* driver,
                                              const orvane::u8* image) override;
  // Vertex and index data live in static buffer objects, made and filled at
  // their first draw (a mesh may load where no context is current) and
  // uploaded again only when they change; the host copy stays for the
  // editor's own reads (picking, export, bounding boxes).
  orvane::collada::SBufferCreationParams getVertexBufferCreationParams(orvane::collada::CColladaDatabase& database,
                                                                      const orvane::u8* geometry) override;
  orvane::collada::SBufferCreationParams getIndexBufferCreationParams(orvane::collada::CColladaDatabase& database,
                                                                     const orvane::u8* geometry) override;
  // Meshes of one geometry get mesh buffers of their own.
  bool isSharingProcessBuffer(orvane::collada::CColladaDatabase& database, const orvane::u8* geometry) override;
  // The extension's definitions, then Shader_Editor = 1 in both stages.
  void preparePass(orvane::collada::CColladaDatabase& database, const orvane::u8* effect,
                   const orvane::u8* technique, const orvane::u8* pass,
                   orvane::video::SRenderPassDesc* passState) override;

 protected:
  // The compositor's blur, asked for by its bare name "gauss_5x5_faked.bdae"
  // while the working folder is a level's, is one of the engine's built-in
  // effect files: read from the folder the editor started in, where they
  // are kept beside "DefaultEffects.bdae".
  std::string materialFilePath(const std::string& file) const override;

 private:
  std::string m_blurEffectsFile;
};

// The scene of a ".bdae" file built with the editor's collada factory for the
// render device's driver; its collada mesh nodes cull by the frustum's box
// and planes (mode 2). Empty when the file cannot be loaded or the factory
// does not exist yet.
boost::intrusive_ptr<orvane::collada::CRootSceneNode> LoadColladaScene(const char* path);
// A database over the file, made with the editor's collada factory; empty
// when the file cannot be loaded or the factory does not exist yet.
std::shared_ptr<orvane::collada::CColladaDatabase> LoadColladaDatabase(const char* path);
