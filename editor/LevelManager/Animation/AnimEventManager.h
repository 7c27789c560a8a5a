// The animation-event manager of the level model. Animation events arrive
// with the level model; until then it is only the single instance, which
// lives until the process ends.
#pragma once

class CAnimEventManager {
 public:
  CAnimEventManager();
  ~CAnimEventManager();
  CAnimEventManager(const CAnimEventManager&) = delete;
  CAnimEventManager& operator=(const CAnimEventManager&) = delete;

  static CAnimEventManager* GetSingleton();
};
