// The test the editor's culler asks for every node it visits while the
// small-objects settings are on: is the node too small, seen from the camera,
// to be drawn?
#pragma once

#include "orvane/core/aabbox3d.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {
class ISceneNode;
}

// True when the node's bounding-box diagonal is shorter than the settings'
// "HideSmallObjectsSize" (whole units) per cent of its distance from the
// camera. Nodes within 100 units of the camera, and nodes without automatic
// culling, are never hidden.
bool IsSmallObjectHidden(const orvane::scene::ISceneNode* node, const orvane::scene::ISceneNode* camera);
// The same rule for a box in world space with its culling mode, seen from the
// camera's world position.
bool IsSmallObjectHidden(unsigned cullingMode, const orvane::core::aabbox3df& box,
                         const orvane::core::vector3df& cameraPosition);
