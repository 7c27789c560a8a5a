// The link arrow is the red gizmo cone: length 60 along +X (tip at x = 60,
// base at x = 0), a base of radius 20 in twelve segments, positions only:
// the editor draws it with the material of the link it marks.
#include "linkArrowMesh.h"

#include "gizmoModels.h"

namespace lanthorn::test::bdae {

std::string LinkArrowDocument() { return GizmoConeDocument(0); }

}  // namespace lanthorn::test::bdae
