// The tree's two OBJ exports: the collision triangles of the selected object
// and of every object below it, or the navigation mesh of the selected
// object, written as Wavefront OBJ text for inspection in other tools.
#include <cstdio>
#include <string>
#include <vector>

#include "LevelManager/BuiltinObjects/NavMeshObject.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "platform/dialogs.h"

namespace {

using orvane::core::triangle3df;
using orvane::core::vector3df;

// One object's block: its corners (three per triangle, in the order they are
// written), then its faces numbered on from base, which grows by the
// corners written.
void WriteObjBlock(std::FILE* file, const CLevelObject* object, const std::vector<vector3df>& corners,
                   int& base) {
  const int triangles = static_cast<int>(corners.size() / 3);
  if (triangles == 0) return;
  const int id = object->GetId();
  const std::string name(object->GetObjectName().mb_str());
  std::fprintf(file, "# object %d_%s to come ...\n", id, name.c_str());
  std::fprintf(file, "#\n");
  for (const vector3df& corner : corners) std::fprintf(file, "v %f %f %f\n", corner.X, corner.Y, corner.Z);
  std::fprintf(file, "# %d vertices\n\n", 3 * triangles);
  std::fprintf(file, "g %d_%s\n", id, name.c_str());
  for (int k = 0; k < triangles; ++k)
    std::fprintf(file, "f %d %d %d\n", base + 3 * k + 1, base + 3 * k + 2, base + 3 * k + 3);
  base += 3 * triangles;
  std::fprintf(file, "# %d faces\n\n", triangles);
  std::fprintf(file, "g\n");
}

}  // namespace

void ObjectsExplorerTree::ExportCollisionObj(const wxTreeItemId& item, std::FILE* file, int& base) {
  if (!item.IsOk()) return;
  // The item first; below it each sibling chain is written in order before
  // the children of its members, the last member's children first. Kept on
  // a stack of chains rather than by recursion: a long chain or a deep tree
  // would need a call per item.
  WriteCollisionBlock(item, file, base);
  std::vector<wxTreeItemId> chains;
  wxTreeItemIdValue cookie;
  chains.push_back(GetFirstChild(item, cookie));
  while (!chains.empty()) {
    const wxTreeItemId first = chains.back();
    chains.pop_back();
    for (wxTreeItemId member = first; member.IsOk(); member = GetNextSibling(member)) {
      WriteCollisionBlock(member, file, base);
      chains.push_back(GetFirstChild(member, cookie));
    }
  }
}

void ObjectsExplorerTree::WriteCollisionBlock(const wxTreeItemId& item, std::FILE* file, int& base) const {
  const CLevelObject* object = GetItemObject(item);
  if (object == nullptr || object->GetCollisionCount() <= 0 || object->GetTriangleCount() <= 0) return;
  // World space, the corners of each triangle first, third, second.
  std::vector<vector3df> corners;
  for (int i = 0; i < object->GetCollisionCount(); ++i) {
    const SCollisionPart& part = object->GetCollision(i);
    orvane::core::matrix4 transform;
    if (part.linkedNode) transform = part.linkedNode->getAbsoluteTransformation();
    for (const triangle3df& triangle : part.triangles)
      for (const vector3df& corner : {triangle.pointA, triangle.pointC, triangle.pointB}) {
        vector3df world;
        transform.transformVect(world, corner);
        corners.push_back(world);
      }
  }
  WriteObjBlock(file, object, corners, base);
}

void ObjectsExplorerTree::ExportNavMeshObj(const wxTreeItemId& item, std::FILE* file, int& base) {
  const CLevelObject* object = item.IsOk() ? GetItemObject(item) : nullptr;
  if (object == nullptr) return;
  const auto* mesh = dynamic_cast<const CNavMeshObject*>(object->GetBuiltinObject("BuiltinNavMesh"));
  if (mesh == nullptr)
    mesh = dynamic_cast<const CNavMeshObject*>(object->GetBuiltinObject("BuiltinNavMeshAuto"));
  if (mesh == nullptr) return;
  std::vector<triangle3df> triangles;
  mesh->GetTriangles(triangles);
  std::vector<vector3df> corners;
  for (const triangle3df& triangle : triangles)
    for (const vector3df& corner : {triangle.pointA, triangle.pointB, triangle.pointC})
      corners.push_back(corner);
  WriteObjBlock(file, object, corners, base);
}

bool ObjectsExplorerTree::ExportSelectionObj(bool navMesh) {
  wxArrayTreeItemIds selected;
  if (GetSelections(selected) == 0) return false;
  const wxTreeItemId item = selected[0];
  platform::dialogs::FileDialogRequest request;
  request.title = "Export to OBJ";
  request.filter = "OBJ files (*.obj)|*.obj";
  request.save = true;
  request.owner = this;
  std::string path;
  if (!platform::dialogs::ShowFileDialog(request, path)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wt");
  if (file == nullptr) {
    EditorLogError("Export to OBJ: Cannot open file\"" + wxString::FromUTF8(path) + "\"");
    return false;
  }
  int base = 0;
  if (navMesh)
    ExportNavMeshObj(item, file, base);
  else
    ExportCollisionObj(item, file, base);
  const bool written = std::ferror(file) == 0;
  if (std::fclose(file) != 0 || !written) {
    EditorLogError("Export to OBJ: Cannot write file\"" + wxString::FromUTF8(path) + "\"");
    return false;
  }
  return true;
}

void ObjectsExplorerTree::OnMenuExportCollisionObj(wxCommandEvent&) { ExportSelectionObj(false); }

void ObjectsExplorerTree::OnMenuExportNavMeshObj(wxCommandEvent&) { ExportSelectionObj(true); }
