// The waypoint box built-in.
#include "LevelManager/BuiltinObjects/WaypointBoxObject.h"

#include "Components/BaseProperty.h"

// Turns the "Type" property into one colour painted on every face of the box, with size changes
// left to the base class.
CWaypointBoxObject::CWaypointBoxObject(int ownerId) : CBoxObject(ownerId) { GetBoxNode()->SetVisible(false); }

void CWaypointBoxObject::OnPropertyChanged(CBaseProperty* property) {
  // A handled size leaves the colours untouched.
  if (property == nullptr || ApplySize(property)) return;
  if (property->GetName() != L"Type") return;
  const orvane::video::SColor color = GetTypeColor(property);
  for (int face = 0; face < CBoxSceneNode::FACE_COUNT; ++face) GetBoxNode()->SetFaceColor(face, color);
}
