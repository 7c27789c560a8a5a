// The sprite manager: loads sprites by file name, keeps each one under its
// name until the manager goes, and loads and binds their textures.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

class CLevelObject;
class CSprite;
class CSpriteLoad;

class CSpriteManager {
 public:
  CSpriteManager();
  ~CSpriteManager();
  CSpriteManager(const CSpriteManager&) = delete;
  CSpriteManager& operator=(const CSpriteManager&) = delete;

  static CSpriteManager* GetSingleton();

  // How sprites are read: true from their text form, false from binary
  // sprite data. Set by the sprite-list reader; false before any list.
  void SetTextSprites(bool text) { m_textSprites = text; }
  bool UsesTextSprites() const { return m_textSprites; }

  // 1 when the sprite is loaded (also when it was before); -1 for an empty
  // name, one without an extension of at least 3 characters after its last
  // ".", or a file that cannot be opened; the load's negative code otherwise.
  // The texture is the name up to its last "." followed by ".tga".
  int LoadSprite(const char* name, bool font, bool loadTextures, bool fromText);
  CSprite* FindSprite(const char* name) const;
  // Loads the sprite's textures through the editor's resource factory and
  // binds them: 0 bound now, 1 bound already, -2 a texture is missing, -3
  // binding failed.
  int LoadTextures(CSprite* sprite);
  // The path a sprite or texture file is opened under: the name itself,
  // which the engine file system also looks for in the solution's content
  // folders.
  static void GetFilePath(const std::string& name, std::string& path) { path = name; }
  // The sprite or texture file the last LoadSprite could not find; empty
  // when it found its files.
  const std::string& GetMissingFile() const { return m_missingFile; }
  // The console line naming a sprite's file that was not found (the sprite
  // itself or its texture) and the object that wanted it, when there is one.
  static wxString MissingFileMessage(const std::string& sprite, const std::string& missing,
                                     const CLevelObject* wantedBy);
  std::size_t GetSpriteCount() const { return m_sprites.size(); }

 private:
  int LoadBinary(const std::string& name, const std::vector<std::string>& textureNames, bool font,
                 bool loadTextures);
  int LoadText(const std::string& name, const std::vector<std::string>& textureNames, bool font,
               bool loadTextures);
  // Textures, then the map; the sprite is deleted on failure.
  int Keep(const std::string& name, std::unique_ptr<CSprite> sprite, bool loadTextures);
  // A sprite asked for again.
  int Again(CSprite* sprite, bool loadTextures);

  std::map<std::string, std::unique_ptr<CSprite>> m_sprites;
  std::unique_ptr<CSpriteLoad> m_textLoader;
  bool m_textSprites = false;
  std::string m_missingFile;
};
