// The level's OBJ model: the first detail level of every level-of-detail mesh
// node of the level's colliding objects, in world space, written as one
// Wavefront OBJ file named after the level in the solution's "scene" folder.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "NavMeshManager/NavMeshManager.h"

class CLevelObject;
namespace orvane::scene {
class ISceneNode;
}

class CModelExporter {
 public:
  static CModelExporter* GetInstance();

  // Writes the open level's OBJ file. False, with the reason in the log,
  // when the file cannot be written; a level without a root has nothing to
  // do and answers true.
  bool ExportObj();

  // The level-of-detail mesh nodes below node, each with its world transform
  // (parent x the nodes' relative transformations down to it), in walk order.
  static void CollectLodNodes(std::vector<SNodeWithTransform>& records, orvane::scene::ISceneNode* node,
                              const orvane::core::matrix4& parent);
  // Appends the record's level-0 geometry to text: per mesh buffer its group,
  // vertices and faces, numbered on from count. Answers the new count.
  static int WriteNodeMeshes(std::string& text, const SNodeWithTransform& record, int count);
  // The export folder + the level name + ".obj"; empty without a solution
  // file or a level name.
  static wxString GetObjFileName();

 private:
  CModelExporter() = default;
};
