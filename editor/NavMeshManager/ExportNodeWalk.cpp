// The export folder, the colliding objects and the node walk of the level's
// geometry exports.
#include "NavMeshManager/ExportNodeWalk.h"

#include <wx/filename.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "Solution/Solution.h"
#include "Utils/Utils.h"
#include "commonExtend/MeshNodeName.h"
#include "orvane/scene/ISceneNode.h"

wxString GetExportSceneFolder() {
  const CSolution* solution = CSolution::GetSingleton();
  const CSolutionFile* file = solution != nullptr ? solution->GetSolutionFile() : nullptr;
  if (file == nullptr || file->GetFullName().empty()) return wxString();
  return file->GetSolutionFolder() + wxFILE_SEP_PATH + "scene" + wxFILE_SEP_PATH;
}

wxString GetExportFilePath(const wxString& fileName) {
  const wxString folder = GetExportSceneFolder();
  return folder.empty() ? wxString() : folder + fileName;
}

void CollectCollidingObjects(CLevelObject* object, std::vector<CLevelObject*>& list) {
  if (object == nullptr) return;
  const CGameObjectTemplate* objectTemplate = object->GetTemplate();
  if (objectTemplate != nullptr && objectTemplate->HasCollision() && object->GetSceneNode() != nullptr)
    list.push_back(object);
  for (CLevelObject* child : object->GetChildren()) CollectCollidingObjects(child, list);
}

bool IsExportMeshNode(const orvane::scene::ISceneNode& node) {
  return orvane::scene::isColladaMeshType(node.getType()) && !IsPointBox(node.getBoundingBox());
}

bool NameHasExportPrefix(const char* name, const char* lowerPrefix) {
  if (name == nullptr) return false;
  for (; *lowerPrefix != '\0'; ++name, ++lowerPrefix) {
    char c = *name;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *lowerPrefix) return false;  // also at the name's end
  }
  return true;
}

namespace {

void WalkNode(orvane::scene::ISceneNode& node, const orvane::core::matrix4& parent, const char* lowerPrefix,
              const ExportNodeVisitor& visit) {
  const orvane::core::matrix4 world = parent * node.getRelativeTransformation();
  if (IsExportMeshNode(node) && NameHasExportPrefix(comext::GetMeshNodeName(node), lowerPrefix)) visit(node, world);
  for (orvane::scene::ISceneNode& child : node.getChildren()) WalkNode(child, world, lowerPrefix, visit);
}

}  // namespace

void WalkExportNodes(const std::vector<CLevelObject*>& objects, const char* lowerPrefix,
                     const ExportNodeVisitor& visit) {
  const orvane::core::matrix4 identity;
  for (CLevelObject* object : objects)
    if (orvane::scene::ISceneNode* node = object->GetSceneNode())
      WalkNode(*node, identity, lowerPrefix, visit);
}
