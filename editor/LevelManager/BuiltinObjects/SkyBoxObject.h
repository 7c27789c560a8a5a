// The sky box built-in ("BuiltinSkyBox"): a sky node made anew from every
// value of "meshFile".
#pragma once

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/CustomSkyBoxSceneNode.h"

class CSkyBoxObject : public IBuiltinObject {
 public:
  // No node until a mesh file is set.
  explicit CSkyBoxObject(int ownerId) : IBuiltinObject(ownerId), m_nodeId(ownerId) {}
  ~CSkyBoxObject() override;

  // "meshFile" replaces the node, also with the same text.
  void OnPropertyChanged(CBaseProperty* property) override;
  // Null while no mesh file was set.
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_node; }
  // Kept for its callers; does nothing.
  virtual void Refresh(int unused) { (void)unused; }

 private:
  CCustomSkyBoxSceneNodePtr m_node;
  int m_nodeId;
};
