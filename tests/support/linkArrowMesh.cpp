// The link arrow is the red gizmo cone: along +X from its base at x = 0 to
// its tip, positions only: the editor draws it with the material of the
// link it marks.
#include "linkArrowMesh.h"

#include "gizmoModels.h"

namespace lanthorn::test::bdae {

std::string LinkArrowDocument() { return GizmoConeDocument(0); }

}  // namespace lanthorn::test::bdae
