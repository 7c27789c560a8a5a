// A level object's built-in parts, its per-frame update, its batch-streaming
// mark and the display of the special nodes of its model ("collide_",
// "occluder_", "objlod_"), and the search of objects by mesh file.
#include <cstring>
#include <string>
#include <vector>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Utils/Utils.h"
#include "commonExtend/LodBuilder.h"

namespace {

// Nodes of the subtree, the node first, depth first, whose names begin with
// the prefix.
void CollectPrefixedNodes(orvane::scene::ISceneNode* node, const char* prefix,
                          std::vector<orvane::scene::ISceneNodePtr>& out) {
  if (node == nullptr) return;
  const char* name = node->getName();
  if (name != nullptr && std::strncmp(name, prefix, std::strlen(prefix)) == 0) out.emplace_back(node);
  for (orvane::scene::ISceneNode& child : node->getChildren()) CollectPrefixedNodes(&child, prefix, out);
}

void ShowPrefixedNodes(CLevelObject* object, const char* prefix, bool show) {
  if (orvane::scene::ISceneNode* node = object->GetSceneNode()) {
    std::vector<orvane::scene::ISceneNodePtr> found;
    CollectPrefixedNodes(node, prefix, found);
    for (const auto& each : found) each->setVisible(show);
  }
  for (CLevelObject* child : object->GetChildren()) ShowPrefixedNodes(child, prefix, show);
}

}  // namespace

void GetFileNameFromPath(const wxString& path, wxString& out, bool lowerCase) {
  out = GetFileName(path);
  if (lowerCase) out.MakeLower();
}

// ---- Built-in parts ----

void CLevelObject::AddBuiltinObject(IBuiltinObject* part) {
  if (part != nullptr) m_builtinObjects.push_back(part);
}

void CLevelObject::AttachBuiltinObjects() {
  for (IBuiltinObject* part : m_builtinObjects) {
    part->SetOwner(this);
    part->Init();
  }
}

IBuiltinObject* CLevelObject::GetBuiltinObject(const wxString& componentName) const {
  for (IBuiltinObject* part : m_builtinObjects) {
    if (part->GetComponentName() == componentName) return part;
  }
  return nullptr;
}

// ---- Per-frame update ----

void CLevelObject::Update(int elapsedMilliseconds) {
  if (!m_updateEnabled) return;
  UpdateAnimation(elapsedMilliseconds);
}

// ---- Batch streaming ----

void CLevelObject::SetBatched(bool batched) {
  if (!m_pSceneNode) return;
  if (!m_pSceneNode->getAnimators().empty()) {
    EditorLogError("UPDATE BATCH: " + m_displayName + " Has Animators !");
    return;
  }
  wxString meshFile;
  if (m_pTemplate == nullptr || !m_pTemplate->GetSyncMeshFile(meshFile)) {
    EditorLogError("UPDATE BATCH: " + m_displayName + " GetSyncMeshFile Failed !");
    return;
  }
  m_batched = batched;
  if (!m_batched && !m_batchedSecond) return;
  if (CLevelManager* manager = CLevelManager::GetSingleton())
    manager->AddBatchedMeshFile(std::string(meshFile.utf8_str().data()));
}

// ---- Special nodes ----

void CLevelObject::ShowCollisionNodes(bool show) { ShowPrefixedNodes(this, "collide_", show); }

void CLevelObject::ShowOccluderNodes(bool show) { ShowPrefixedNodes(this, "occluder_", show); }

void CLevelObject::SetupLodNodes(orvane::scene::ISceneNode* node) {
  if (node == nullptr) return;
  node->refreshAbsoluteTransformation(true);
  std::vector<orvane::scene::ISceneNodePtr> levels;
  CollectPrefixedNodes(node, "objlod_", levels);
  if (levels.empty()) return;
  comext::BuildLodNodes(levels, comext::LOD_SELECT_RANGES, {5000.0f, 20000.0f, 50000.0f, 100000.0f},
                        {1000.0f, 2000.0f, 5000.0f, 10000.0f}, "lod_", 2);
}

int CLevelObject::FindObjectsByMeshFile(const wxString& name, std::vector<CLevelObject*>& list) {
  wxString meshFile;
  if (m_pTemplate != nullptr && m_pSceneNode && m_pTemplate->GetSyncMeshFile(meshFile)) {
    wxString fileName;
    GetFileNameFromPath(meshFile, fileName, true);
    if (fileName == name) list.push_back(this);
  }
  for (CLevelObject* child : m_children) child->FindObjectsByMeshFile(name, list);
  return static_cast<int>(list.size());
}
