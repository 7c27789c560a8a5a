// What the geometry exports of a level share (navigation tiles, dynamic
// occlusion): the "scene" folder beside the solution, the level objects whose
// template collides, and the walk over their scene nodes with world
// transforms that picks the mesh nodes of one name prefix.
#pragma once

#include <functional>
#include <vector>

#include <wx/string.h>

#include "orvane/core/matrix4.h"

class CLevelObject;
namespace orvane::scene {
class ISceneNode;
}

// The folder "scene" beside the open solution's file, ending in a separator;
// empty when no solution file is named. The folder is not created.
wxString GetExportSceneFolder();
// The export folder joined with the file name; empty when the folder is.
wxString GetExportFilePath(const wxString& fileName);

// Depth first from object: every object whose template collides and that has
// a scene node, parents before their children (the children of an object
// that is not taken are still visited).
void CollectCollidingObjects(CLevelObject* object, std::vector<CLevelObject*>& list);

// A COLLADA mesh node ("daem", "daes", "daeM") whose own box is not a point.
bool IsExportMeshNode(const orvane::scene::ISceneNode& node);
// True when the name, its ASCII letters lowered, begins with the prefix
// (given in lower case).
bool NameHasExportPrefix(const char* name, const char* lowerPrefix);

using ExportNodeVisitor =
    std::function<void(orvane::scene::ISceneNode& node, const orvane::core::matrix4& world)>;
// Walks the scene node of every object in list order, each node before its
// children, with the world transform built from the identity down through the
// nodes' relative transformations; calls visit for every mesh node whose name
// has the prefix (its children are walked as well). An unnamed mesh node is
// known by the name of the node that holds it, as a model's geometry is.
void WalkExportNodes(const std::vector<CLevelObject*>& objects, const char* lowerPrefix,
                     const ExportNodeVisitor& visit);
