// The terrain builder manager, as far as it exists: the single instance.
#include "TerrainBuilder/TerrainBuilderManager.h"

#include <wx/filename.h>

#include "Memory/Memory.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "Utils/Utils.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

namespace {
CTerrainBuilderManager* sTerrainBuilderManager = nullptr;

// The effects "./TerrainEffects.bdae" must hold: the terrain's own.
constexpr orvane::u32 kTerrainEffectCount = 1;

// Textures forced on while a tile set loads: the texture manager's flag 1
// set, the driver's texture-creation bit 1 and the resource factory's
// textures-disabled switch cleared; all three are put back afterwards.
class CTileSetTextureSwitches {
 public:
  CTileSetTextureSwitches() {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    m_driver = device != nullptr ? device->GetVideoDriver() : nullptr;
    m_textures = m_driver != nullptr ? m_driver->getTextureManager() : nullptr;
    if (m_textures != nullptr) {
      m_managerFlag = m_textures->getOption(kManagerFlag);
      m_textures->setFlag(kManagerFlag, true);
    }
    if (m_driver != nullptr) {
      m_driverFlag = m_driver->getOption(kDriverFlag);
      m_driver->setOption(kDriverFlag, false);
    }
    m_factoryDisabled = GetCustomResFactory().IsDisabled();
    GetCustomResFactory().SetDisabled(false);
  }
  ~CTileSetTextureSwitches() {
    GetCustomResFactory().SetDisabled(m_factoryDisabled);
    if (m_driver != nullptr) m_driver->setOption(kDriverFlag, m_driverFlag);
    if (m_textures != nullptr) m_textures->setFlag(kManagerFlag, m_managerFlag);
  }
  CTileSetTextureSwitches(const CTileSetTextureSwitches&) = delete;
  CTileSetTextureSwitches& operator=(const CTileSetTextureSwitches&) = delete;

 private:
  static constexpr orvane::u32 kManagerFlag = orvane::video::ETMO_NO_RECOMMIT;
  static constexpr orvane::u32 kDriverFlag = orvane::video::EVDO_TEXTURE_MIPMAPS;

  orvane::video::IVideoDriver* m_driver = nullptr;
  orvane::video::CTextureManager* m_textures = nullptr;
  bool m_managerFlag = false;
  bool m_driverFlag = false;
  bool m_factoryDisabled = false;
};

}  // namespace

CTerrainBuilderManager::CTerrainBuilderManager() {
  TBX_ASSERT_MSG(sTerrainBuilderManager == nullptr, "0 == Singleton");
  sTerrainBuilderManager = this;
}

CTerrainBuilderManager::~CTerrainBuilderManager() {
  TBX_ASSERT_MSG(sTerrainBuilderManager != nullptr, "Singleton");
  if (sTerrainBuilderManager == this) sTerrainBuilderManager = nullptr;
  m_Brush.reset();
  m_Materials.clear();
  for (CTileSet* tileSet : m_TileSets) delete tileSet;
  m_TileSets.clear();
}

CTerrainBuilderManager* CTerrainBuilderManager::GetSingleton() { return sTerrainBuilderManager; }

void CTerrainBuilderManager::Init() {
  LoadEffects();
  if (!m_Brush) m_Brush = std::make_unique<CTerrainBrush>();
}

bool CTerrainBuilderManager::LoadEffects() {
  m_Materials.clear();
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  if (driver == nullptr) {
    EditorLogError("Terrain effects: no render device to build \"./TerrainEffects.bdae\" with");
    return false;
  }
  orvane::collada::CColladaDatabase database("./TerrainEffects.bdae");
  const orvane::u32 count = database.getCollada() != nullptr ? database.getEffectCount() : 0;
  if (count < kTerrainEffectCount) {
    EditorLogError("Terrain effects: \"./TerrainEffects.bdae\" holds no terrain effect");
    return false;
  }
  m_Materials.resize(count);
  for (orvane::u32 i = 0; i < count; ++i) {
    const orvane::collada::CMaterialRendererHandle renderer =
        database.constructEffectByIndex(driver, static_cast<orvane::s32>(i), nullptr);
    if (renderer) m_Materials[i] = orvane::video::CMaterial::allocate(renderer, renderer->getName());
  }
  return m_Materials[0] != nullptr;
}

orvane::video::CMaterialPtr CTerrainBuilderManager::GetMaterial(size_t index) const {
  return index < m_Materials.size() ? m_Materials[index] : orvane::video::CMaterialPtr();
}

void CTerrainBuilderManager::Activate() {
  m_active = true;
  ++m_activations;
}

void CTerrainBuilderManager::Deactivate() { m_active = false; }

CTileSet* CTerrainBuilderManager::GetTileSet(const std::string& path) {
  if (path.empty()) return nullptr;
  wxFileName wanted(wxString::FromUTF8(SystemFilePath(wxString::FromUTF8(path))));
  wanted.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
  for (CTileSet* tileSet : m_TileSets)
    if (tileSet->m_FileName.SameAs(wanted)) return tileSet;

  auto* tileSet = EDITOR_NEW CTileSet();
  bool loaded = false;
  {
    const CTileSetTextureSwitches texturesOn;
    loaded = tileSet->Load(path);
  }
  if (!loaded) {
    delete tileSet;
    return nullptr;
  }
  m_TileSets.push_back(tileSet);
  return tileSet;
}
