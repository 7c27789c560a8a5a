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

  // How sprites are loaded: false for binary ".bsprite" files, true for
  // sprite text data. Set by the sprite information reader.
  void SetLoadMode(bool textMode) { m_loadMode = textMode; }
  bool GetLoadMode() const { return m_loadMode; }

 private:
  bool m_loadMode = false;
};
