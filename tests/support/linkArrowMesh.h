// The editor's link arrow ("ConeRed.bdae"): a cone whose tip points along +X,
// written as a ".bdae" archive through the asset writer.
#pragma once

#include <string>

namespace lanthorn::test::bdae {

// The geometry's id in the document.
inline constexpr const char* kLinkArrowMeshId = "ConeRed-mesh";

// The archive's bytes; the same on every run.
std::string LinkArrowDocument();

}  // namespace lanthorn::test::bdae
