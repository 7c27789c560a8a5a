// The sprite manager's loads: binary sprite data or sprite text, both read
// through the render device's file system, and the sprites' textures from
// the editor's resource factory.
#include "SpriteManager/SpriteManager.h"

#include <cstring>

#include "Lib2D/src/Lib2D/Sprite/Sprite.h"
#include "Lib2D/src/Lib2D/Sprite/SpriteLoad.h"
#include "LevelManager/LevelObject.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "orvane/io/IFileSystem.h"
#include "tbx/core/assert.h"

namespace {

CSpriteManager* sSpriteManager = nullptr;

// The file through the render device's file system; null, and reported,
// when it cannot be opened.
orvane::io::IReadFilePtr SpriteManagerOpen(const std::string& name) {
  // A missing device or file system ends like a missing file, with a null pointer and the same
  // report, so callers have one case to test.
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::io::IFileSystem* files = device != nullptr ? device->GetFileSystem() : nullptr;
  std::string path;
  CSpriteManager::GetFilePath(name, path);
  orvane::io::IReadFilePtr file = files != nullptr ? files->createAndOpenFile(path.c_str()) : nullptr;
  if (!file) DebugOutput("File not found %s !!!\n", name.c_str());
  return file;
}

}  // namespace

CSpriteManager::CSpriteManager() {
  TBX_ASSERT_MSG(sSpriteManager == nullptr, "0 == Singleton");
  sSpriteManager = this;
}

CSpriteManager::~CSpriteManager() {
  TBX_ASSERT_MSG(sSpriteManager != nullptr, "Singleton");
  // The sprites go while GetSingleton still returns this manager; the pointer is cleared last, and
  // only if it is still this one's.
  m_sprites.clear();
  m_textLoader.reset();
  if (sSpriteManager == this) sSpriteManager = nullptr;
}

CSpriteManager* CSpriteManager::GetSingleton() { return sSpriteManager; }

// The manager keeps ownership of the sprite returned. Null means that no sprite was kept under
// this name, which the loaders take as the sign to read the file.
CSprite* CSpriteManager::FindSprite(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto found = m_sprites.find(name);
  return found != m_sprites.end() ? found->second.get() : nullptr;
}

wxString CSpriteManager::MissingFileMessage(const std::string& sprite, const std::string& missing,
                                            const CLevelObject* wantedBy) {
  // Equal names mean that the sprite file itself was missing. For sprite "hero.spr" and missing
  // "hero.tga", wanted by object Guard with id 12, the text is "Texture hero.tga of sprite
  // hero.spr not found, wanted by object Guard (12)".
  wxString text = missing == sprite ? "Sprite " + wxString::FromUTF8(sprite)
                                    : "Texture " + wxString::FromUTF8(missing) + " of sprite " +
                                          wxString::FromUTF8(sprite);
  text += " not found";
  if (wantedBy != nullptr)
    text += wxString::Format(", wanted by object %s (%d)", wantedBy->GetName(), wantedBy->GetId());
  return text;
}

// Returns 1 for a sprite that was loaded or is already there, and a negative code on failure.
// m_missingFile is emptied first and set only when a sprite or texture file is not found, so it
// tells that failure from the others.
int CSpriteManager::LoadSprite(const char* name, bool font, bool loadTextures, bool fromText) {
  m_missingFile.clear();
  if (name == nullptr || name[0] == '\0') return -1;
  const std::string fileName(name);
  const std::size_t dot = fileName.rfind('.');
  // The dot counts in the difference, so an extension needs at least three characters: "ab.spr"
  // gives 6 - 2 = 4 and passes, "ab.sp" gives 3 and is refused.
  if (dot == std::string::npos || fileName.size() - dot < 4) return -1;
  // The texture is expected beside the sprite under the same base name: "ui/hero.spr" gives
  // "ui/hero.tga". Only the last dot counts, so "a.b.spr" gives "a.b.tga".
  const std::vector<std::string> textureNames{fileName.substr(0, dot) + ".tga"};
  return fromText ? LoadText(fileName, textureNames, font, loadTextures)
                  : LoadBinary(fileName, textureNames, font, loadTextures);
}

// A repeated load reads no file. It only counts one more user of the textures when the caller
// wants them, and reports the same 1 as a first load.
int CSpriteManager::Again(CSprite* sprite, bool loadTextures) {
  if (loadTextures) sprite->AddTextureUser();
  return 1;
}

int CSpriteManager::LoadBinary(const std::string& name, const std::vector<std::string>& textureNames, bool font,
                               bool loadTextures) {
  if (CSprite* loaded = FindSprite(name.c_str())) return Again(loaded, loadTextures);
  std::unique_ptr<CSprite> sprite(font ? new CFont() : new CSprite());
  const orvane::io::IReadFilePtr file = SpriteManagerOpen(name);
  if (!file) {
    m_missingFile = name;
    return -1;
  }
  // The order of the two reads is fixed, since both advance through the same open file.
  int result = sprite->LoadSpriteData(file);
  // The image count follows the sprite data in the same file.
  if (result >= 0) result = sprite->SetTextureNames(file, textureNames, true);
  if (result < 0) {
    DebugOutput("LoadSpriteData failed\n");
    return result;
  }
  return Keep(name, std::move(sprite), loadTextures);
}

int CSpriteManager::LoadText(const std::string& name, const std::vector<std::string>& textureNames, bool font,
                             bool loadTextures) {
  if (CSprite* loaded = FindSprite(name.c_str())) return Again(loaded, loadTextures);
  std::unique_ptr<CSprite> sprite(font ? new CFont() : new CSprite());
  const orvane::io::IReadFilePtr file = SpriteManagerOpen(name);
  if (!file) {
    m_missingFile = name;
    return -1;
  }
  // The text is read from the file that was opened, not again by name.
  const orvane::s32 size = file->getSize();
  // A negative size is treated as an empty file; the read is then skipped and the parser receives
  // no text.
  std::vector<char> text(static_cast<std::size_t>(size > 0 ? size : 0));
  const bool read = text.empty() || file->read(text.data(), static_cast<orvane::u32>(text.size())) == size;
  m_textLoader = std::make_unique<CSpriteLoad>();
  // This code stands when the read delivers fewer bytes than the file's size; the text is then not
  // parsed at all.
  int result = SPRITE_LOAD_SHORT;
  if (read) {
    // A sprite text that does not parse to its end is refused whole.
    result = m_textLoader->LoadText(text.data(), text.size()) < 0 ? SPRITE_LOAD_BAD_INDEX
                                                                  : sprite->LoadSpriteData(*m_textLoader);
  }
  // Sprite text is not followed by an image count as the binary form is, so no file is passed and
  // the names come from the list alone.
  if (result >= 0) result = sprite->SetTextureNames(nullptr, textureNames, false);
  if (result < 0) {
    DebugOutput("LoadSpriteData failed\n");
    return result;
  }
  return Keep(name, std::move(sprite), loadTextures);
}

// Stores the sprite only after its textures have loaded. If they fail, the sprite is destroyed on
// return and stays out of m_sprites, so the next LoadSprite reads it from the file again.
int CSpriteManager::Keep(const std::string& name, std::unique_ptr<CSprite> sprite, bool loadTextures) {
  if (loadTextures) {
    const int result = LoadTextures(sprite.get());
    if (result < 0) return result;
  }
  m_sprites[name] = std::move(sprite);
  return 1;
}

// Collects every texture before binding, so a missing one leaves the sprite unbound. The result -2
// means a texture was not found, with its name in m_missingFile; -3 means a null sprite or a
// failed binding.
int CSpriteManager::LoadTextures(CSprite* sprite) {
  if (sprite == nullptr) return -3;
  std::vector<orvane::video::ITexturePtr> textures;
  for (const std::string& name : sprite->GetTextureNames()) {
    std::string path;
    GetFilePath(name, path);
    orvane::video::ITexturePtr texture = GetCustomResFactory().GetTexture(path.c_str());
    if (!texture) {
      DebugOutput("Texture not found !!!\n");
      m_missingFile = name;
      return -2;
    }
    texture->setMinFilter(0);
    texture->setMagFilter(0);
    textures.push_back(texture);
  }
  // The textures are passed in the order of GetTextureNames, one for each name.
  const int result = sprite->BindTextures(textures);
  if (result < 0) {
    DebugOutput("Load Sprite failed !!!\n");
    return -3;
  }
  return result;
}
