// The cover built-in ("BuiltinCover"): one cover-point node for each element
// of the component's "CoverPoints" array, under one anchor node, each
// labelled with its index and kept in step with its element's properties.
#pragma once

#include <vector>

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/CoverSceneNode.h"

class CArrayProperty;

class CCoverObject : public IBuiltinObject {
 public:
  // An "empty" anchor node carrying the owner's id, in the scene root.
  explicit CCoverObject(int ownerId);
  // Takes the anchor, and the cover nodes below it, out of the scene.
  ~CCoverObject() override;

  // "CoverPoints" rebuilds every node; "Position", "NormalAngle",
  // "StartCoverAngle" and "EndCoverAngle" of an element reach that
  // element's node; other names reach the nodes at the next rebuild only.
  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_anchor; }

  // The index of the "CoverPoints" element holding the property; -1 when it
  // lies in no element of an array.
  static int GetCoverPointIndex(const CBaseProperty* property);
  const std::vector<CCoverSceneNode*>& GetCoverNodes() const { return m_points; }

 private:
  void RebuildCoverPoints(CArrayProperty* points);

  orvane::scene::ISceneNodePtr m_anchor;
  // Owned by the scene, as the anchor's children.
  std::vector<CCoverSceneNode*> m_points;
};
