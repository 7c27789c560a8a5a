// The default node factory's type table and node creation.
#include "orvane/scene/CSceneNodeFactory.h"

#include <cstring>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {
namespace {

struct STypeEntry {
  const char* Name;
  u32 Type;
};

const STypeEntry Types[] = {{"empty", ESNT_EMPTY}};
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
