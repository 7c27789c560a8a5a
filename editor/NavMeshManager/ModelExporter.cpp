// The level's OBJ model export.
#include "NavMeshManager/ModelExporter.h"

#include "Components/CodeGenerators.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "NavMeshManager/ExportNodeWalk.h"
#include "Utils/Utils.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/IMesh.h"
#include "platform/files.h"
#include "tbx/core/numberFormat.h"

namespace {

// The face lines of the OBJ text: every line but the first group's can be
// one, and each follows a line end.
int CountObjFaces(const std::string& text) {
  int faces = 0;
  // A match starts with its only line feed, so matches cannot overlap and the search can go on one
  // character further. With "\r\n" line ends the "\n" still stands right before the f.
  for (size_t at = text.find("\nf "); at != std::string::npos; at = text.find("\nf ", at + 1)) ++faces;
  return faces;
}

}  // namespace

CModelExporter* CModelExporter::GetInstance() {
  static CModelExporter exporter;
  return &exporter;
}

wxString CModelExporter::GetObjFileName() {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  const wxString level = levels != nullptr ? levels->GetLevelName() : wxString();
  if (level.empty()) return wxString();
  return GetExportFilePath(level + ".obj");
}

void CModelExporter::CollectLodNodes(std::vector<SNodeWithTransform>& records, orvane::scene::ISceneNode* node,
                                     const orvane::core::matrix4& parent) {
  if (node == nullptr) return;
  // The depth is the model's: the walk keeps its own stack.
  std::vector<SNodeWithTransform> stack{{node, parent}};
  while (!stack.empty()) {
    const SNodeWithTransform pending = stack.back();
    stack.pop_back();
    const orvane::core::matrix4 world = pending.transform * pending.node->getRelativeTransformation();
    // A node of another type or with an empty box is not recorded, but its children are still
    // walked. The recorded transform is the node's own world matrix, so WriteNodeMeshes can apply
    // it to the mesh vertices directly.
    if (pending.node->getType() == orvane::scene::ESNT_LOD_MESH && !pending.node->getBoundingBox().isEmpty())
      records.push_back({pending.node, world});
    std::vector<orvane::scene::ISceneNode*> children;
    for (orvane::scene::ISceneNode& child : pending.node->getChildren()) children.push_back(&child);
    // The stack gives back the last entry first. Pushing the children in reverse makes the first
    // child come out next, so the records follow the tree depth-first in child order.
    for (auto child = children.rbegin(); child != children.rend(); ++child) stack.push_back({*child, world});
  }
}

int CModelExporter::WriteNodeMeshes(std::string& text, const SNodeWithTransform& record, int count) {
  auto* lod = dynamic_cast<orvane::scene::CLodMeshSceneNode*>(record.node);
  // A record that gives no geometry must return count unchanged, because the next record numbers
  // its vertices on from it.
  if (lod == nullptr || !lod->getSelector() || lod->getSelector()->getLodCount() == 0) return count;
  for (const orvane::scene::IMeshPtr& mesh : lod->getLodMeshes(0)) {
    if (!mesh) continue;
    for (orvane::u32 b = 0; b < mesh->getMeshBufferCount(); ++b) {
      // Only lists of triangles with 16-bit indices are written.
      const CExportBufferReader reader(mesh->getMeshBuffer(b));
      if (!reader.IsValid()) continue;
      // The group takes its name from the number of vertices written before it: two buffers of 4
      // and 3 vertices become m0 and m4.
      text += tbx::FormatC("g m%d\r\n", count);
      for (uint32_t v = 0; v < reader.GetVertexCount(); ++v) {
        orvane::core::vector3df point = reader.GetPosition(v);
        record.transform.transformVect(point);
        text += tbx::FormatC("v %f %f %f\r\n", point.X, point.Y, point.Z);
      }
      for (uint32_t t = 0; t < reader.GetTriangleCount(); ++t) {
        if (!reader.IsTriangleInside(t)) continue;
        // OBJ numbers vertices from 1 and through the whole file, not per group. With count 4, a
        // triangle 0, 1, 2 of the second buffer is written as "f 5 6 7".
        text += tbx::FormatC("f %d %d %d\r\n", count + reader.GetIndex(t * 3) + 1,
                             count + reader.GetIndex(t * 3 + 1) + 1, count + reader.GetIndex(t * 3 + 2) + 1);
      }
      // The count grows by the vertices written, even when triangles were skipped above, or the
      // faces of later buffers would point at the wrong vertices.
      count += static_cast<int>(reader.GetVertexCount());
    }
  }
  return count;
}

bool CModelExporter::ExportObj() {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  CLevelObject* root = levels != nullptr ? levels->GetRoot() : nullptr;
  if (root == nullptr) {
    DebugOutput("nothing to do with CModelExporter::ExportObj() due to the CLevelManager::GetRoot() return NULL.");
    return true;
  }
  const wxString levelName = levels->GetLevelName();
  // An empty level name passes this test on purpose: GetObjFileName answers it with an empty path,
  // which is reported below with its own message.
  if (!levelName.empty() && !IsSafeFileNamePart(levelName + ".obj")) {
    EditorLogError("Export OBJ: the level name \"" + levelName + "\" cannot be part of a file name.");
    return false;
  }
  const wxString path = GetObjFileName();
  if (path.empty()) {
    EditorLogError("Export OBJ: no solution or level name, so no \"scene\" folder to write the model in.");
    return false;
  }

  std::vector<CLevelObject*> objects;
  CollectCollidingObjects(root, objects);
  std::vector<SNodeWithTransform> records;
  // Each object starts from the identity matrix, so its scene node's own relative transformation
  // counts as its place in the level. An object without a scene node adds nothing.
  for (CLevelObject* object : objects) CollectLodNodes(records, object->GetSceneNode(), orvane::core::matrix4());

  std::string text;
  int count = 0;
  // The count is handed from record to record and starts at 0, so its final value is also the
  // number of vertices in the file, as the closing message reports it.
  for (const SNodeWithTransform& record : records) count = WriteNodeMeshes(text, record, count);
  if (text.empty()) {
    EditorLogWarning("Export OBJ: the level has no model to export; no file is written.");
    return true;
  }
  if (!platform::files::ReplaceFile(SystemFilePath(path), text.data(), text.size())) {
    EditorLogError("Export OBJ: Cannot write file \"" + path + "\"");
    return false;
  }
  EditorLogMessage("Exported scene to file \"" + wxString::FromUTF8(SystemFilePath(path)) +
                   wxString::Format("\": %d vertices, %d faces", count, CountObjFaces(text)));
  return true;
}
