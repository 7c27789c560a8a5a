// The default node factory's type table and node creation.
#include "orvane/scene/CSceneNodeFactory.h"

#include <cstring>

#include "orvane/scene/CBillboardSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CHeightmapTerrainSceneNode.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/CSkyCubeSceneNode.h"
#include "orvane/scene/CTextSceneNode.h"
#include "orvane/scene/primitiveMeshes.h"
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

constexpr u32 ESNT_CUBE = MakeNodeType('c', 'u', 'b', 'e');
constexpr u32 ESNT_SPHERE = MakeNodeType('s', 'p', 'h', 'r');
constexpr u32 ESNT_SHADOW_VOLUME = MakeNodeType('s', 'h', 'd', 'w');

// "shadowVolume" is listed but never made.
const STypeEntry Types[] = {
    {"cube", ESNT_CUBE},     {"sphere", ESNT_SPHERE},           {"text", ESNT_TEXT},
    {"terrain", ESNT_HEIGHTMAP_TERRAIN}, {"skyBox", ESNT_SKY_BOX},        {"shadowVolume", ESNT_SHADOW_VOLUME},
    {"mesh", ESNT_PLAIN_MESH}, {"light", ESNT_LIGHT},           {"empty", ESNT_EMPTY},
    {"camera", ESNT_CAMERA}, {"billBoard", ESNT_BILLBOARD}};
constexpr u32 TypeCount = sizeof(Types) / sizeof(Types[0]);

// The vertex layout of the factory's cube and sphere.
constexpr u32 PrimitiveAttributes = 0x18003;
constexpr u8 PrimitiveUsage = 4;
const video::SColor OpaqueWhite(255, 255, 255, 255);

}  // namespace

CSceneNodeFactory::CSceneNodeFactory(CSceneManager* sceneManager, io::IFileSystem* fileSystem)
    : mSceneManager(sceneManager), mFileSystem(fileSystem) {}

ISceneNodePtr CSceneNodeFactory::createNodeByName(const char* typeName, ISceneNode* parent) {
  return createNode(getTypeByName(typeName), parent);
}

ISceneNodePtr CSceneNodeFactory::createNode(u32 type, ISceneNode* parent) {
  ISceneNodePtr node;
  video::IVideoDriver* driver = mSceneManager != nullptr ? mSceneManager->getVideoDriver() : nullptr;
  IMeshPtr mesh;
  bool meshNode = false;
  switch (type) {
    case ESNT_CAMERA: {
      CCameraSceneNodePtr camera(
          new CCameraSceneNode(-1, core::vector3df(0.0f, 0.0f, 0.0f), core::vector3df(0.0f, 0.0f, 100.0f), false));
      if (mSceneManager != nullptr) mSceneManager->setActiveCamera(camera);
      node = camera;
      break;
    }
    case ESNT_SKY_BOX:
      node = new CSkyCubeSceneNode(driver, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
      break;
    case ESNT_CUBE:
      buildCubeMesh(mesh, PrimitiveAttributes, driver, core::vector3df(1.0f, 1.0f, 1.0f),
                    core::vector3df(0.0f, 0.0f, 0.0f), OpaqueWhite, PrimitiveUsage);
      meshNode = true;
      break;
    case ESNT_PLAIN_MESH:
      meshNode = true;
      break;
    case ESNT_SPHERE:
      buildSphereMesh(mesh, PrimitiveAttributes, driver, 5.0f, 16, 16, PrimitiveUsage, 0.0f, 0.0f, 0.0f,
                      OpaqueWhite);
      meshNode = true;
      break;
    case ESNT_HEIGHTMAP_TERRAIN:
      node = new CHeightmapTerrainSceneNode(mFileSystem, -1, 4, 17, 17);
      break;
    case ESNT_LIGHT:
      node = new CLightSceneNode();
      break;
    case ESNT_EMPTY:
      node = new CEmptySceneNode(0);
      break;
    case ESNT_TEXT:
      node = new CTextSceneNode(
          -1, nullptr, mSceneManager != nullptr ? mSceneManager->getSceneCollisionManager() : nullptr,
          core::vector3df(0.0f, 0.0f, 0.0f), L"example", video::SColor(0x64FFFFFF));
      break;
    case ESNT_BILLBOARD:
      // A billboard needs the driver for its vertex buffer: one of size 1 x 1.
      if (driver != nullptr)
        node = new CBillboardSceneNode(driver, nullptr, core::vector3df(0.0f, 0.0f, 0.0f),
                                       core::dimension2df(1.0f, 1.0f));
      break;
    default:
      break;
  }
  if (meshNode)
    node = new CPlainMeshSceneNode(mesh, 0, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                   core::vector3df(1.0f, 1.0f, 1.0f));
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
