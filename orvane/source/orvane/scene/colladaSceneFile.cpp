// Scene construction of a binary COLLADA file.
#include "orvane/scene/colladaSceneFile.h"

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/scene/CSceneManager.h"

namespace orvane::scene {

// Loads the file through the shared resource manager and lets a temporary database build the scene
// from it. A missing manager, file name or file gives null; a null factory selects the default
// one, and a null owner means the scene is constructed with a null driver.
boost::intrusive_ptr<ISceneNode> constructColladaSceneFromFile(CSceneManager* owner, const char* fileName,
                                                               u32 options, collada::CColladaFactory* factory) {
  collada::CResFileManager* files = collada::CResFileManager::getInst();
  if (files == nullptr || fileName == nullptr) return nullptr;
  const collada::CResFilePtr file = files->load(fileName, options);
  if (!file) return nullptr;
  collada::CColladaDatabase database(file, factory ? factory : collada::CColladaFactory::getDefault());
  return database.constructScene(owner ? owner->getVideoDriver() : nullptr, options);
}

}  // namespace orvane::scene
