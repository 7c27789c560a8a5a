// The box built-ins: the plain box ("BuiltinBox") with its face modes and
// colours, and the collision box ("BuiltinCollisionBox"), whose faces take
// their colour from their collision type.
#pragma once

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/BoxSceneNode.h"

class CBoxObject : public IBuiltinObject {
 public:
  // A box node with the owner's id, in the scene root, initialised.
  explicit CBoxObject(int ownerId);
  // Takes the node out of the scene.
  ~CBoxObject() override;

  // "Size", "FaceTop".."FaceSide4" (face modes) and "FaceTopColor"..
  // "FaceSide4Color".
  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_node; }
  CBoxSceneNode* GetBoxNode() const { return m_node.get(); }

 protected:
  // "Size": true when the property was that.
  bool ApplySize(CBaseProperty* property);

 private:
  CBoxSceneNodePtr m_node;
};

class CCollisionBoxObject : public CBoxObject {
 public:
  explicit CCollisionBoxObject(int ownerId) : CBoxObject(ownerId) {}

  // "Size", "Type" (all six face types) and "FaceTopType".."FaceSide4Type".
  void OnPropertyChanged(CBaseProperty* property) override;

 private:
  void ApplyFaceType(int face, CBaseProperty* property);
  void ApplyWholeType(CBaseProperty* type);
};
