// The navigation-mesh tile builder: until the tiles are built, it reports that
// it cannot run, so no export is taken for done.
#include "NavMeshManager/NavMeshManager.h"

#include "LevelManager/LevelManager.h"
#include "LogManager/LogManager.h"

CNavMeshManager* CNavMeshManager::GetInstance() {
  static CNavMeshManager manager;
  return &manager;
}

bool CNavMeshManager::BuildNavMesh() {
  const CLevelManager* levels = CLevelManager::GetSingleton();
  EditorLogError("Cannot build the navigation mesh of the level '" +
                 (levels != nullptr ? levels->GetLevelFullPath() : wxString()) +
                 "': this editor cannot build navigation-mesh tiles yet.");
  return false;
}

bool CNavMeshManager::LoadLevelTiles(bool exportFlag) {
  m_exportFlag = exportFlag;
  return false;
}
