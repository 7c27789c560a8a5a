// The root of a constructed collada scene: its caches and registries.
#include "orvane/collada/CRootSceneNode.h"

#include <cstring>

#include "orvane/video/CMaterial.h"

namespace orvane::collada {

CRootSceneNode::CRootSceneNode(const CColladaDatabase& database)
    : mDatabase(database), mBox(core::vector3df(0.0f, 0.0f, 0.0f)) {}

CRootSceneNode::~CRootSceneNode() { removeAll(); }

CMaterialHandle CRootSceneNode::findMaterial(const char* id) const {
  if (!id) return nullptr;
  for (const auto& [key, material] : mMaterials)
    if (key == id) return material;
  return nullptr;
}

CMaterialHandle CRootSceneNode::getMaterial(const u8* material, video::IVideoDriver* driver) {
  if (!material) return nullptr;
  const char* id = mDatabase.getView().text(material + SMaterial::kId);
  if (!id) id = "";
  if (CMaterialHandle cached = findMaterial(id)) return cached;
  if (!driver) return nullptr;
  CMaterialHandle built = mDatabase.constructMaterial(driver, material, this);
  if (built) mMaterials.emplace_back(id, built);
  return built;
}

void CRootSceneNode::addSkin(const IMeshHandle& skin) {
  // Binding a skin to the scene's joints belongs to the skinned mesh; until
  // it exists, skins are kept either way.
  if (skin) mSkins.push_back(skin);
}

void CRootSceneNode::addMorph(const IMeshHandle& morph) {
  if (morph) mMorphs.push_back(morph);
}

IReferenceCountedPtr CRootSceneNode::findLODSelector(const char* id) const {
  if (!id) return nullptr;
  for (const auto& [key, selector] : mLODSelectors)
    if (key == id) return selector;
  return nullptr;
}

void CRootSceneNode::addLODSelector(const char* id, const IReferenceCountedPtr& selector) {
  if (id && selector && !findLODSelector(id)) mLODSelectors.emplace_back(id, selector);
}

void CRootSceneNode::registerNode(const char* id, const IReferenceCountedPtr& object) {
  mNodes.emplace_back(id ? id : "", object);
}

void CRootSceneNode::finishConstruction() { mConstructed = true; }

}  // namespace orvane::collada
