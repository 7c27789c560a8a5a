// The scene manager's default node factory: eleven node types by name and
// four-character code, each made with default settings. "billBoard" is made
// only with a video driver; "shadowVolume" is listed but never made.
#pragma once

#include "orvane/io/IFileSystem.h"
#include "orvane/scene/ISceneNodeFactory.h"

namespace orvane::scene {

class CSceneManager;

class CSceneNodeFactory : public ISceneNodeFactory {
 public:
  // The scene manager is not referenced (it owns the factory); the file
  // system is.
  CSceneNodeFactory(CSceneManager* sceneManager, io::IFileSystem* fileSystem);

  // The name must match a type exactly (case-sensitive).
  ISceneNodePtr createNodeByName(const char* typeName, ISceneNode* parent) override;
  ISceneNodePtr createNode(u32 type, ISceneNode* parent) override;
  u32 getTypeCount() const override;
  u32 getTypeAt(u32 index) const override;
  const char* getTypeName(u32 type) const override;
  const char* getTypeNameAt(u32 index) const override;
  // ESNT_UNKNOWN for a name that is not listed.
  u32 getTypeByName(const char* typeName) const;

 private:
  CSceneManager* mSceneManager;
  boost::intrusive_ptr<io::IFileSystem> mFileSystem;
};

}  // namespace orvane::scene
