// The selection manager: it will own the selection of level objects and the
// registry of level-object inspectors. Levels cannot be loaded yet, so
// nothing can be selected.
#pragma once

class CSelectionManager {
 public:
  CSelectionManager();
  ~CSelectionManager();
  CSelectionManager(const CSelectionManager&) = delete;
  CSelectionManager& operator=(const CSelectionManager&) = delete;

  static CSelectionManager* GetSingleton();
  static bool Exists();
};
