// The cylinder built-in ("BuiltinCylinder"): radius, height, sectors, the
// colours and modes of its caps and sides, and how many sectors show.
#pragma once

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/CylinderSceneNode.h"

class CCylinderObject : public IBuiltinObject {
 public:
  // A cylinder node with the owner's id, in the scene root, initialised.
  explicit CCylinderObject(int ownerId);
  // Takes the node out of the scene.
  ~CCylinderObject() override;

  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_node; }
  CCylinderSceneNode* GetCylinderNode() const { return m_node.get(); }

 private:
  CCylinderSceneNodePtr m_node;
};
