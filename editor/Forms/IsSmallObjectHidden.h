// The test the editor's culler asks for every node it visits while the
// small-objects settings are on: is the node too small, seen from the camera,
// to be drawn?
#pragma once

namespace orvane::scene {
class ISceneNode;
}

// True when the node's bounding-box diagonal is shorter than the settings'
// "HideSmallObjectsSize" (whole units) per cent of its distance from the
// camera. Nodes within 100 units of the camera, and nodes without automatic
// culling, are never hidden.
bool IsSmallObjectHidden(const orvane::scene::ISceneNode* node, const orvane::scene::ISceneNode* camera);
