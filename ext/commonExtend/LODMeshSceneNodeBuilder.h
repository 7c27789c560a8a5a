// Level-of-detail set-up of models: a model node whose direct children are
// named with a level prefix followed by a two-digit level ("lod_00",
// "lod_01", ...) becomes one LOD mesh node (ESNT_LOD_MESH) holding the
// meshes of each level baked into the model's space, with a level selector
// made from two threshold lists; the LOD node takes the model node's name,
// transformation and place. The mesh collectors gather the meshes of mesh
// nodes and LOD nodes for other tools.
#pragma once

#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/ILodSelector.h"
#include "orvane/scene/IMesh.h"
#include "orvane/scene/ISceneNode.h"

namespace comext {

// One direct child of a model node that holds a level.
struct SLODChild {
  orvane::s32 level = 0;
  orvane::scene::ISceneNodePtr node;
};

// selectorType: "rang" (orvane::scene::CRangeLodSelector::TYPE) or "proj"
// (CProjectedAreaLodSelector::TYPE). Of the two threshold lists, of equal
// length, the first (levels - 1) values are taken. A model node without level
// children stays as it is; an unknown selector type, lists of unequal length
// or too short, or a model node without a parent leave the node unchanged
// with a line in the engine log.
void BuildLODMeshSceneNode(const std::vector<orvane::scene::ISceneNodePtr>& nodes, orvane::u32 selectorType,
                           const std::vector<orvane::f32>& firstThresholds,
                           const std::vector<orvane::f32>& secondThresholds, const char* prefix,
                           orvane::s32 maxLevels);

// The model's direct children whose lower-case names begin with the prefix,
// sorted by level and cut to maxLevels; other children are reported on the
// console and skipped.
void collectLODChildren(orvane::scene::ISceneNode* model, std::vector<SLODChild>& out, const char* prefix,
                        orvane::s32 maxLevels);

// A new LOD node without a parent whose level k holds the baked meshes of
// entry k; null (reported) when the selector's level count is not the number
// of entries. A mesh that an earlier node of the same build already baked is
// baked as a copy, so that no mesh carries two nodes' transformations.
orvane::scene::ISceneNodePtr createLODMeshSceneNode(orvane::scene::ISceneNode* model,
                                                    std::vector<SLODChild>& entries,
                                                    const orvane::scene::ILodSelectorPtr& selector);

// Bakes the transformations from the mesh node up to (not including) the
// model node into the node's mesh: positions, normals and the mesh's box.
// Every vertex buffer involved is replaced with a baked copy.
void bakeMeshToModelSpace(orvane::scene::ISceneNode* meshNode, orvane::scene::ISceneNode* model);
// The same into the given mesh (the node's own or a copy of it).
void bakeMeshToModelSpace(orvane::scene::IMesh& mesh, orvane::scene::ISceneNode* meshNode,
                          orvane::scene::ISceneNode* model);

// Appends the meshes of one level of an LOD node.
void getLODLevelMeshes(orvane::scene::ISceneNode* lodNode, std::vector<orvane::scene::IMeshPtr>& out,
                       orvane::u32 level);
// Appends the meshes of every level, level 0 first.
void getAllLODMeshes(orvane::scene::ISceneNode* lodNode, std::vector<orvane::scene::IMeshPtr>& out);
// Appends the mesh of every plain mesh node ("daem") of the subtree, then
// every mesh of every LOD node, each group in walk order.
void collectMeshes(orvane::scene::ISceneNode* root, std::vector<orvane::scene::IMeshPtr>& out);

}  // namespace comext
