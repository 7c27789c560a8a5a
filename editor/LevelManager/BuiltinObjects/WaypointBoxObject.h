// The waypoint box built-in ("BuiltinWaypointBox"): a box without its
// wireframe whose six faces all show the colour of its waypoint type.
#pragma once

#include "LevelManager/BuiltinObjects/BoxObject.h"

class CWaypointBoxObject : public CBoxObject {
 public:
  // A box node as the plain box's, with its wireframe switched off.
  explicit CWaypointBoxObject(int ownerId);

  // "Size" and "Type".
  void OnPropertyChanged(CBaseProperty* property) override;
};
