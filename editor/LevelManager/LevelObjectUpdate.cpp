// A level object's built-in parts, its per-frame update, its batch-streaming
// mark and the search of objects by mesh file.
#include <string>
#include <vector>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Utils/Utils.h"

// Readies a level object's parts, gates its animation on m_updateEnabled and collects objects by
// mesh file down the object tree. SetBatched and FindObjectsByMeshFile both get the mesh file from
// the template's GetSyncMeshFile, and an object without a scene node is neither marked nor
// matched, though its children are still searched.
void GetFileNameFromPath(const wxString& path, wxString& out, bool lowerCase) {
  out = GetFileName(path);
  if (lowerCase) out.MakeLower();
}

// ---- Built-in parts ----

void CLevelObject::AttachBuiltinObjects() {
  for (const std::unique_ptr<IBuiltinObject>& part : m_builtinObjects) {
    part->SetOwner(this);
    part->Init();
  }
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
    EditorLogError("UPDATE BATCH: " + GetName() + " Has Animators !");
    return;
  }
  wxString meshFile;
  if (m_pTemplate == nullptr || !m_pTemplate->GetSyncMeshFile(meshFile)) {
    EditorLogError("UPDATE BATCH: " + GetName() + " GetSyncMeshFile Failed !");
    return;
  }
  // Reached only when both checks pass, so a refused call leaves the old mark. Clearing the mark
  // still registers the mesh file while m_batchedSecond is set.
  m_batched = batched;
  if (!m_batched && !m_batchedSecond) return;
  if (CLevelManager* manager = CLevelManager::GetSingleton())
    manager->AddBatchedMeshFile(std::string(meshFile.utf8_str().data()));
}

// ---- Search ----

int CLevelObject::FindObjectsByMeshFile(const wxString& name, std::vector<CLevelObject*>& list) {
  wxString meshFile;
  if (m_pTemplate != nullptr && m_pSceneNode && m_pTemplate->GetSyncMeshFile(meshFile)) {
    wxString fileName;
    GetFileNameFromPath(meshFile, fileName, true);
    // The file name has been lowered, so name must come in lower case to match.
    if (fileName == name) list.push_back(this);
  }
  for (CLevelObject* child : m_children) child->FindObjectsByMeshFile(name, list);
  // Counts the whole list, including entries the caller already had in it.
  return static_cast<int>(list.size());
}
