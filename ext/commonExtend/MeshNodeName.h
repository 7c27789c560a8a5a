// The name by which the bakes and exports know a mesh node of a model.
#pragma once

#include "orvane/scene/ISceneNode.h"

namespace comext {

// The node's own name; for an unnamed node, the name of the model node
// ("daen") that holds it, as the model loader leaves a model's geometry
// unnamed under the node that instances it.
const char* GetMeshNodeName(const orvane::scene::ISceneNode& node);

}  // namespace comext
