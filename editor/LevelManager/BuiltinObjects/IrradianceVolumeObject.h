// The irradiance volume built-in ("BuiltinIrradianceVolume"): a box-shaped
// volume that the lighting tools use, shown by its own node and set with the
// box's properties.
#pragma once

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/IrradianceVolumeSceneNode.h"

class CIrradianceVolumeObject : public IBuiltinObject {
 public:
  // A volume node with the owner's id, in the scene root, initialised.
  explicit CIrradianceVolumeObject(int ownerId);
  // Takes the node out of the scene.
  ~CIrradianceVolumeObject() override;

  // "Size", "FaceTop".."FaceSide4" (face modes) and "FaceTopColor"..
  // "FaceSide4Color"; other names are ignored.
  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_node; }
  CIrradianceVolumeSceneNode* GetVolumeNode() const { return m_node.get(); }

 private:
  CIrradianceVolumeSceneNodePtr m_node;
};
