// The default node factory's type table and node creation.
#include "orvane/scene/CSceneNodeFactory.h"

#include <cstring>

#include "orvane/scene/CBillboardSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {
namespace {

struct STypeEntry {
  const char* Name;
  u32 Type;
};

const STypeEntry Types[] = {{"empty", ESNT_EMPTY}, {"billBoard", ESNT_BILLBOARD}, {"light", ESNT_LIGHT}};
constexpr u32 TypeCount = sizeof(Types) / sizeof(Types[0]);

}  // namespace

CSceneNodeFactory::CSceneNodeFactory(CSceneManager* sceneManager, io::IFileSystem* fileSystem)
    : mSceneManager(sceneManager), mFileSystem(fileSystem) {}

ISceneNodePtr CSceneNodeFactory::createNodeByName(const char* typeName, ISceneNode* parent) {
  return createNode(getTypeByName(typeName), parent);
}

ISceneNodePtr CSceneNodeFactory::createNode(u32 type, ISceneNode* parent) {
  ISceneNodePtr node;
  if (type == ESNT_EMPTY) node = new CEmptySceneNode(0);
  if (type == ESNT_LIGHT) node = new CLightSceneNode();
  // A billboard needs the driver for its vertex buffer: one of size 1 x 1.
  video::IVideoDriver* driver = mSceneManager != nullptr ? mSceneManager->getVideoDriver() : nullptr;
  if (type == ESNT_BILLBOARD && driver != nullptr)
    node = new CBillboardSceneNode(driver, nullptr, core::vector3df(0.0f, 0.0f, 0.0f), core::dimension2df(1.0f, 1.0f));
  if (node && parent != nullptr) parent->addChild(node.get());
  return node;
}

u32 CSceneNodeFactory::getTypeCount() const { return TypeCount; }

u32 CSceneNodeFactory::getTypeAt(u32 index) const { return index < TypeCount ? Types[index].Type : ESNT_UNKNOWN; }

const char* CSceneNodeFactory::getTypeName(u32 type) const {
  for (const STypeEntry& entry : Types)
    if (entry.Type == type) return entry.Name;
  return nullptr;
}

const char* CSceneNodeFactory::getTypeNameAt(u32 index) const {
  return index < TypeCount ? Types[index].Name : nullptr;
}

u32 CSceneNodeFactory::getTypeByName(const char* typeName) const {
  if (typeName == nullptr) return ESNT_UNKNOWN;
  for (const STypeEntry& entry : Types)
    if (std::strcmp(entry.Name, typeName) == 0) return entry.Type;
  return ESNT_UNKNOWN;
}

}  // namespace orvane::scene
