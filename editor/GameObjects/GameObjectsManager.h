// The game-objects manager: it will hold the components, templates, script
// functions and strings libraries of the open solution. Libraries cannot be
// read yet, so it holds none.
#pragma once

class CGameObjectsManager {
 public:
  CGameObjectsManager();
  ~CGameObjectsManager();
  CGameObjectsManager(const CGameObjectsManager&) = delete;
  CGameObjectsManager& operator=(const CGameObjectsManager&) = delete;

  static CGameObjectsManager* GetSingleton();
};
