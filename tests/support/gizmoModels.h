// The editor's gizmo models: the cones at the arrow tips ("ConeRed.bdae"
// along +X, "ConeGreen.bdae" along +Y, "ConeBleu.bdae" along +Z) and the box
// at the centre of the canvas tripod ("CollisionBox.bdae"), written as
// ".bdae" archives through the asset writer.
#pragma once

#include <string>

namespace lanthorn::test::bdae {

// Length of every cone along its axis (base at 0, tip at this value) and its
// base radius.
inline constexpr float kGizmoConeLength = 20.0f;
inline constexpr float kGizmoConeRadius = 6.0f;
// Half the edge of the box model (centred on the origin).
inline constexpr float kGizmoBoxHalfEdge = 20.0f;

// The cone pointing along world axis 0 (X, "ConeRed"), 1 (Y, "ConeGreen")
// or 2 (Z, "ConeBleu"); its geometry id is the name followed by "-mesh".
std::string GizmoConeDocument(int axis);
// The box "CollisionBox" (geometry "CollisionBox-mesh").
std::string GizmoBoxDocument();

// The file name of each model, and the writer of the three that are not the
// link arrow into a folder (false when one cannot be written).
const char* GizmoConeFileName(int axis);
inline constexpr const char* kGizmoBoxFileName = "CollisionBox.bdae";
bool WriteGizmoModelFiles(const std::string& folder);

}  // namespace lanthorn::test::bdae
