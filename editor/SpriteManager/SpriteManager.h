// The sprite manager of the 2D library: it will own the sprites and fonts the
// editor loads. None can be loaded yet, so it owns nothing.
#pragma once

class CSpriteManager {
 public:
  CSpriteManager();
  ~CSpriteManager();
  CSpriteManager(const CSpriteManager&) = delete;
  CSpriteManager& operator=(const CSpriteManager&) = delete;

  static CSpriteManager* GetSingleton();
};
