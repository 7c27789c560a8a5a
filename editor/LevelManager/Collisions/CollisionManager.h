// The collision manager of the level model. Collisions arrive with the level
// model; until then it is only the single instance.
#pragma once

class CCollisionManager {
 public:
  CCollisionManager();
  ~CCollisionManager();
  CCollisionManager(const CCollisionManager&) = delete;
  CCollisionManager& operator=(const CCollisionManager&) = delete;
};

// The collision manager, or null.
CCollisionManager* GetCollisionManager();
