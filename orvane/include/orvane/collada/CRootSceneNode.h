// The root of a scene built from a collada database ("daer"): while the
// database constructs, it caches what is built once per scene (materials by
// id, LOD selectors by controller id), collects the skins and morphs and
// registers nodes by id.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::collada {

class CRootSceneNode : public scene::ISceneNode {
 public:
  explicit CRootSceneNode(const CColladaDatabase& database);
  ~CRootSceneNode() override;

  void render(void* context) override { (void)context; }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  u32 getType() const override { return scene::ESNT_COLLADA_ROOT; }
  // A root belongs to its database's construction; it is not copied.
  scene::ISceneNodePtr clone() override { return nullptr; }

  const CColladaDatabase& getDatabase() const { return mDatabase; }

  // The material of a material entry: the cached one of its id, else (with a
  // driver) the one the database constructs, cached under the id.
  CMaterialHandle getMaterial(const u8* material, video::IVideoDriver* driver);
  using scene::ISceneNode::getMaterial;
  // The cached material of the id; null when none.
  CMaterialHandle findMaterial(const char* id) const;

  // Binds the skin at once when construction has finished, else keeps it
  // for the finishing step.
  void addSkin(const IMeshHandle& skin);
  void addMorph(const IMeshHandle& morph);
  const std::vector<IMeshHandle>& getSkins() const { return mSkins; }
  const std::vector<IMeshHandle>& getMorphs() const { return mMorphs; }

  IReferenceCountedPtr findLODSelector(const char* id) const;
  void addLODSelector(const char* id, const IReferenceCountedPtr& selector);

  void registerNode(const char* id, const IReferenceCountedPtr& object);
  const std::vector<std::pair<std::string, IReferenceCountedPtr>>& getRegisteredNodes() const { return mNodes; }

  bool isConstructed() const { return mConstructed; }
  void finishConstruction();

 private:
  CColladaDatabase mDatabase;
  core::aabbox3df mBox;
  std::vector<std::pair<std::string, CMaterialHandle>> mMaterials;
  std::vector<IMeshHandle> mSkins;
  std::vector<IMeshHandle> mMorphs;
  std::vector<std::pair<std::string, IReferenceCountedPtr>> mLODSelectors;
  std::vector<std::pair<std::string, IReferenceCountedPtr>> mNodes;
  bool mConstructed = false;
};

using CRootSceneNodePtr = boost::intrusive_ptr<CRootSceneNode>;

}  // namespace orvane::collada
