// The plane built-ins: the plain plane ("BuiltinPlane"; its "Size" is also
// the portal size the navigation built-ins read) and the collision plane
// ("BuiltinCollisionPlane"), coloured by its collision type.
#pragma once

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/PlaneSceneNode.h"

class CPlaneObject : public IBuiltinObject {
 public:
  // A plane node with the owner's id, in the scene root, initialised.
  explicit CPlaneObject(int ownerId);
  // Takes the node out of the scene.
  ~CPlaneObject() override;

  // "Size", "Face" and "PlaneColor".
  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_node; }
  CPlaneSceneNode* GetPlaneNode() const { return m_node.get(); }

 protected:
  // "Size" or "Face": true when the property was one of them.
  bool ApplyShape(CBaseProperty* property);

 private:
  CPlaneSceneNodePtr m_node;
};

class CCollisionPlaneObject : public CPlaneObject {
 public:
  explicit CCollisionPlaneObject(int ownerId) : CPlaneObject(ownerId) {}

  // "Size", "Face" and "FaceType" (type and colour).
  void OnPropertyChanged(CBaseProperty* property) override;
};
