// The terrain builder manager: selection following, terrain mode, the
// tile-set cache, grid settings and the routing of mouse and keys.
#include "TerrainBuilder/TerrainBuilderManager.h"

#include <algorithm>
#include <cmath>

#include <wx/event.h>
#include <wx/filename.h>

#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "Memory/Memory.h"
#include "Orvane/CustomOrvaneFactory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBrushCommands.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "Utils/Utils.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"
#include "tbx/core/event.h"

namespace {
// Connects selection, input and brush for terrain editing. OnSelectionChanged finds the terrain of
// a single selected object and passes it to SetCurrentTerrain, which hands it the stored grid
// settings and, in terrain mode, attaches the brush. Mouse events then become strokes on that
// terrain and queued brush events, or go on to the camera, while held letter keys make the wheel
// change brush parameters. Effects load late, since a render device may not exist at Init.
// m_Terrain is borrowed and can be null, whereas the brush, the materials and the tile sets belong
// to the manager.
CTerrainBuilderManager* sTerrainBuilderManager = nullptr;

// The effects "./TerrainEffects.bdae" must hold: the terrain's own.
constexpr orvane::u32 kTerrainEffectCount = 1;

// Textures forced on while a tile set loads: the texture manager's flag 1
// set, the driver's texture-creation bit 1 and the resource factory's
// textures-disabled switch cleared; all three are put back afterwards.
class CTileSetTextureSwitches {
 public:
  // Works by scope: the constructor saves each switch before changing it, and the destructor puts
  // the saved values back in reverse order. Without a device only the resource factory's switch is
  // touched.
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

// The active level canvas and the render device's scene.
class CActiveCanvasTerrainView : public ITerrainBuilderView {
 public:
  bool IsCtrlDown() const override {
    const CLevelCanvas* canvas = GetActiveLevelCanvas();
    return canvas != nullptr && canvas->IsCtrlDown();
  }
  void SendCameraEvent(const tbx::CoreEvent& event) override {
    if (CLevelCanvas* canvas = GetActiveLevelCanvas()) canvas->SendCameraEvent(event);
  }
  // Without a scene, an active camera or a collision manager it returns false and leaves the ray
  // untouched, so callers must test the result first.
  bool GetPickRay(int x, int y, orvane::core::line3df& ray) const override {
    orvane::scene::CSceneManager* scene = Scene();
    if (scene == nullptr || !scene->getActiveCamera() || scene->getSceneCollisionManager() == nullptr)
      return false;
    ray = scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(x, y));
    return true;
  }
  bool GetCameraPosition(orvane::core::vector3df& position) const override {
    orvane::scene::CSceneManager* scene = Scene();
    if (scene == nullptr || !scene->getActiveCamera()) return false;
    position = scene->getActiveCamera()->getAbsolutePosition();
    return true;
  }

 private:
  // Looked up afresh at each call, because the device can appear after this view was made.
  static orvane::scene::CSceneManager* Scene() {
    const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
    return device != nullptr ? device->GetSceneManager() : nullptr;
  }
};

CActiveCanvasTerrainView& ActiveCanvasTerrainView() {
  static CActiveCanvasTerrainView view;
  return view;
}

// The alpha of the chosen colour is dropped and replaced by 255.
orvane::video::SColor OpaqueGridColour(const wxColour& colour) {
  return orvane::video::SColor(255, colour.Red(), colour.Green(), colour.Blue());
}

// The parameter a letter addresses: its family (0 integer, 1 boolean,
// 2 colour) and index, as the tools page labels them (q r s t, e f g h,
// w x y); false for every other key.
bool TerrainParameterKey(int keyCode, int& family, int& index) {
  // Folds capitals to small letters, so Shift and Caps Lock make no difference: 'S' is 83, plus 32
  // gives 115, 's'.
  if (keyCode >= 'A' && keyCode <= 'Z') keyCode += 'a' - 'A';
  struct SFamily {
    int first;
    int count;
  };
  constexpr SFamily kFamilies[3] = {{'q', 4}, {'e', 4}, {'w', 3}};
  for (int f = 0; f < 3; ++f) {
    // The distance from the family's first letter is the index. For 's', 115 - 113 = 2 lies within
    // the four letters from 'q', giving family 0, index 2; 'u' gives 4 there and 16 and -2 in the
    // others, so it is refused.
    const int i = keyCode - kFamilies[f].first;
    if (i >= 0 && i < kFamilies[f].count) {
      family = f;
      index = i;
      return true;
    }
  }
  return false;
}

}  // namespace

CTerrainBuilderManager::CTerrainBuilderManager() {
  TBX_ASSERT_MSG(sTerrainBuilderManager == nullptr, "0 == Singleton");
  sTerrainBuilderManager = this;
  m_EffectsFile = wxFileName(wxGetCwd(), "TerrainEffects.bdae").GetFullPath().utf8_string();
  if (const CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    m_GridDetail = settings->GetTerrainGridDetail();
    m_GridColours[1] = OpaqueGridColour(settings->GetTerrainLowColor());
    m_GridColours[2] = OpaqueGridColour(settings->GetTerrainMedColor());
    m_GridColours[3] = OpaqueGridColour(settings->GetTerrainHighColor());
  }
}

CTerrainBuilderManager::~CTerrainBuilderManager() {
  // Init is what registers the inspector, so a manager that never ran it has nothing to remove.
  if (m_Initialized)
    if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->RemoveInspector(this);
  TBX_ASSERT_MSG(sTerrainBuilderManager != nullptr, "Singleton");
  if (sTerrainBuilderManager == this) sTerrainBuilderManager = nullptr;
  m_Brush.reset();
  m_Materials.clear();
  // The cache owns the tile sets through plain pointers. Those handed out by GetTileSet end here,
  // so nothing may use them after the manager.
  for (CTileSet* tileSet : m_TileSets) delete tileSet;
  m_TileSets.clear();
}

CTerrainBuilderManager* CTerrainBuilderManager::GetSingleton() { return sTerrainBuilderManager; }

void CTerrainBuilderManager::Init() {
  if (m_Initialized) return;
  // Without a render device yet (the editor makes it with the first
  // viewport) the effects load at the first material request.
  if (const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
      device != nullptr && device->GetVideoDriver())
    LoadEffects();
  m_Brush = std::make_unique<CTerrainBrush>();
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->AddInspector(this);
  // Set last: until then GetMaterial does not start a load of its own.
  m_Initialized = true;
}

bool CTerrainBuilderManager::LoadEffects() {
  m_Materials.clear();
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  if (driver == nullptr) {
    EditorLogError("Terrain effects: no render device to build \"./TerrainEffects.bdae\" with");
    return false;
  }
  // Set before the file is opened, so a bad file is read and logged once and not at every material
  // request. The return above leaves it false, and GetMaterial tries again when asked later.
  m_EffectsLoaded = true;
  orvane::collada::CColladaDatabase database(m_EffectsFile.c_str());
  const orvane::u32 count = database.getCollada() != nullptr ? database.getEffectCount() : 0;
  if (count < kTerrainEffectCount) {
    EditorLogError(
        "Terrain effects: \"./TerrainEffects.bdae\" is missing or holds no terrain effect; the terrain is "
        "drawn "
        "with the built-in material 0");
    UseBuiltinTerrainMaterial(driver);
    return false;
  }
  // Slots keep the numbers of the effects. If the second of three cannot be built, slot 1 stays
  // empty and the third is still material 2.
  m_Materials.resize(count);
  for (orvane::u32 i = 0; i < count; ++i) {
    const orvane::collada::CMaterialRendererHandle renderer =
        database.constructEffectByIndex(driver, static_cast<orvane::s32>(i), nullptr);
    if (renderer) m_Materials[i] = orvane::video::CMaterial::allocate(renderer, renderer->getName());
  }
  if (m_Materials[0] != nullptr) return true;
  EditorLogError(
      "Terrain effects: effect 0 of \"./TerrainEffects.bdae\" could not be built; the terrain is drawn with "
      "the "
      "built-in material 0");
  // Clears the list first, so when effect 0 fails, the other effects that were built are dropped
  // too.
  UseBuiltinTerrainMaterial(driver);
  return false;
}

// Material 0 of the engine's built-in effects ("DefaultEffects.bdae") in
// place of the terrain material, so the terrain and the brush still draw.
void CTerrainBuilderManager::UseBuiltinTerrainMaterial(orvane::video::IVideoDriver* driver) {
  m_Materials.clear();
  if (orvane::video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
    if (orvane::video::CMaterialPtr material =
            renderers->createMaterialInstance(driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0, nullptr))
      m_Materials.push_back(material);
}

orvane::video::CMaterialPtr CTerrainBuilderManager::GetMaterial(size_t index) {
  // Before Init a request loads nothing and finds only what is already in the list.
  if (!m_EffectsLoaded && m_Initialized) LoadEffects();
  return index < m_Materials.size() ? m_Materials[index] : orvane::video::CMaterialPtr();
}

ITerrainBuilderView& CTerrainBuilderManager::View() const {
  return m_View != nullptr ? *m_View : static_cast<ITerrainBuilderView&>(ActiveCanvasTerrainView());
}

// Slot 0 can be read here, although SetGridColour refuses it; a slot outside 0..3 gives colour 0.
orvane::video::SColor CTerrainBuilderManager::GetGridColour(int slot) const {
  return slot >= 0 && slot < 4 ? m_GridColours[slot] : orvane::video::SColor(0);
}

// The level is kept even with no terrain current, and SetCurrentTerrain passes it to the next one.
void CTerrainBuilderManager::SetGridDetail(int level) {
  m_GridDetail = level;
  if (m_Terrain != nullptr) m_Terrain->SetGridDetail(level);
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetTerrainGridDetail(level);
}

void CTerrainBuilderManager::SetGridColour(int slot, const wxColour& colour) {
  if (slot < 1 || slot > 3) return;
  m_GridColours[slot] = OpaqueGridColour(colour);
  if (m_Terrain != nullptr) m_Terrain->SetGridColour(slot, m_GridColours[slot]);
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr) return;
  if (slot == 1) settings->SetTerrainLowColor(colour);
  if (slot == 2) settings->SetTerrainMedColor(colour);
  if (slot == 3) settings->SetTerrainHighColor(colour);
}

void CTerrainBuilderManager::OnSelectionChanged() {
  // Detaches while m_Terrain is still the old terrain, so that one gets its owner's selection
  // display back. In terrain mode SetCurrentTerrain attaches the brush again, even when the
  // selection leads to the same terrain.
  if (m_Editing) DetachBrush();
  CTerrain* terrain = nullptr;
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  // No selection or several objects count as no terrain; the editor works on exactly one.
  if (selection != nullptr && selection->GetSelectionCount() == 1) {
    const CLevelObject* object = selection->GetSelection().front().object;
    const CGameObjectTemplate* objectTemplate = object != nullptr ? object->GetTemplate() : nullptr;
    // The template is checked before the built-in object is fetched, and the cast gives null if
    // that object is not a CTerrain.
    if (objectTemplate != nullptr && objectTemplate->IsTerrain())
      terrain = dynamic_cast<CTerrain*>(object->GetBuiltinObject(BUILTIN_TERRAIN));
  }
  SetCurrentTerrain(terrain);
}

void CTerrainBuilderManager::SetCurrentTerrain(CTerrain* terrain) {
  // Needed for direct callers, who have not been through OnSelectionChanged. It has to run before
  // m_Terrain changes, since DetachBrush restores the selection display of whichever terrain is
  // current.
  if (m_Editing && m_Terrain != nullptr && m_Terrain != terrain) DetachBrush();
  m_Terrain = terrain;
  m_MouseDown = false;
  if (m_Terrain == nullptr) {
    // The brush keeps its own terrain pointer, so it must let go of the old one too.
    if (m_Brush) m_Brush->SetTerrain(nullptr);
    RefreshTilePalette();
    return;
  }
  // Settings may have changed while another terrain, or none, was current, so the new one receives
  // them all.
  m_Terrain->SetGridDetail(m_GridDetail);
  for (int slot = 1; slot <= 3; ++slot) m_Terrain->SetGridColour(slot, m_GridColours[slot]);
  RefreshTilePalette();
  if (m_Editing) AttachBrush();
}

void CTerrainBuilderManager::RefreshTilePalette() {
  if (m_ToolsPage != nullptr) m_ToolsPage->RebuildTileButtons();
}

void CTerrainBuilderManager::ShowPickedColour(orvane::video::SColor colour) {
  if (m_ToolsPage != nullptr) m_ToolsPage->ShowPickedColour(colour);
}

// Without a terrain AttachBrush does nothing, but the mode stays on, and the next terrain selected
// gets the brush.
void CTerrainBuilderManager::StartEditing() {
  m_Editing = true;
  m_MouseDown = false;
  AttachBrush();
}

void CTerrainBuilderManager::StopEditing() {
  m_Editing = false;
  // Leaving the mode in the middle of a drag closes the stroke that the button press opened. This
  // must come before m_MouseDown is cleared.
  if (m_MouseDown && m_Terrain != nullptr) m_Terrain->EndStroke();
  m_MouseDown = false;
  // Releases all parameter letters, as their key-up events may arrive when the manager no longer
  // gets them.
  for (bool& held : m_ParamKeys) held = false;
  DetachBrush();
}

void CTerrainBuilderManager::AttachBrush() {
  if (m_Terrain == nullptr || !m_Editing || !m_Brush) return;
  m_Brush->SetTerrain(m_Terrain);
  m_Brush->Attach();
  m_Terrain->ShowOwnerSelection(false);
}

// Does not look at m_Editing, because StopEditing has already cleared it. The brush keeps its
// terrain pointer; only SetCurrentTerrain clears that.
void CTerrainBuilderManager::DetachBrush() {
  if (!m_Brush) return;
  m_Brush->Detach();
  if (m_Terrain != nullptr) m_Terrain->ShowOwnerSelection(true);
}

bool CTerrainBuilderManager::GetCameraPosition(orvane::core::vector3df& position) const {
  return View().GetCameraPosition(position);
}

CTerrainTile* CTerrainBuilderManager::PickTile(int x, int y, int& corner, orvane::core::vector3df& hit) {
  if (m_Terrain == nullptr) return nullptr;
  orvane::core::line3df ray;
  if (!View().GetPickRay(x, y, ray)) return nullptr;
  // Tested in world space, before the transformation below: equal heights mean that the segment
  // never crosses the ground.
  if (ray.start.Z == ray.end.Z) return nullptr;
  if (orvane::scene::ISceneNodePtr node = m_Terrain->GetSceneNode()) {
    orvane::core::matrix4 inverse = node->getAbsoluteTransformation();
    // Tiles are searched in the terrain's own space, so both ends of the segment are moved there.
    // For a terrain moved by 10 along X, a world X of 12 becomes 2. A matrix without an inverse
    // leaves the ray in world space.
    if (inverse.makeInverse()) {
      inverse.transformVect(ray.start);
      inverse.transformVect(ray.end);
    }
  }
  return m_Terrain->PickTile(ray, corner, hit);
}

// Button and move events are finished inside the switch; only the wheel reaches the code after it.
// There it sets the radius with Ctrl, else the parameters whose letters are held, else it goes to
// the camera.
void CTerrainBuilderManager::OnMouseEvent(const tbx::MouseEvent& event) {
  if (m_Terrain == nullptr) return;
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      // Presses and releases of the other buttons end here and are not passed to the camera.
      if (event.mButton != 0) return;
      m_MouseDown = true;
      // The stroke opens before the first brush event is queued, so that event already belongs to
      // it.
      m_Terrain->StartStroke();
      if (m_Brush) {
        m_Brush->SetMousePosition(event.mPosition.x, event.mPosition.y);
        m_Brush->QueueEvent(true);
      }
      return;
    case tbx::IET_MOUSE_BTN_UP:
      if (event.mButton != 0) return;
      m_MouseDown = false;
      m_Terrain->EndStroke();
      return;
    case tbx::IET_MOUSE_MOVED:
      // Also done with the button up, since the outline follows the mouse between strokes.
      if (m_Brush) m_Brush->SetMousePosition(event.mPosition.x, event.mPosition.y);
      if (m_MouseDown) {
        // During a stroke, moves paint and the camera does not see them, so the view holds still
        // under the brush.
        if (m_Brush) m_Brush->QueueEvent(false);
      } else {
        View().SendCameraEvent(event);
      }
      return;
    case tbx::IET_MOUSE_WHEEL:
      break;
    default:
      View().SendCameraEvent(event);
      return;
  }
  // NaN would pass through clamp unchanged, and converting it to int is undefined, so a delta that
  // is not finite counts as no movement.
  const double delta = std::isfinite(event.mWheelDelta) ? event.mWheelDelta : 0.0;
  if (m_Brush && View().IsCtrlDown()) {
    // The sum is cut toward zero and the fraction is not carried over: radius 3 with delta -1.5
    // gives 1, with delta 0.5 it stays 3.
    const double radius = std::clamp(std::trunc(m_Brush->GetRadius() + delta), 0.0,
                                     static_cast<double>(CTerrainBrush::kMaxRadius));
    m_Brush->SetRadius(static_cast<int>(radius));
    m_Brush->MarkDirty();
    // Ctrl with the wheel is used up here even if the radius was already at its limit.
    return;
  }
  bool applied = false;
  // Each held letter is handled in turn, so holding q and r changes integer parameters 0 and 1
  // with one wheel movement.
  for (int i = 0; i < 4 && m_Brush; ++i) {
    if (!m_ParamKeys[i]) continue;
    const CTerrainBrushCommandBase* command = CTerrainBrushCommandBase::Find(m_Brush->GetCommandId());
    if (command == nullptr) break;
    const SBrushParameter* parameter = command->GetParameter(SBrushParameter::kInt, i);
    // A held letter for which the command has no parameter does not count as applied, so the wheel
    // can still reach the camera.
    if (parameter == nullptr) continue;
    // One wheel unit moves a tenth of the range, but at least 1: 0..100 gives steps of 10, while
    // 0..5 gives 5 / 10 = 0, raised to 1. At 95 in 0..100, a delta of 1 makes 105, which is
    // clamped to 100.
    const int step = std::max((parameter->maximum - parameter->minimum) / 10, 1);
    const double value =
        std::clamp(std::trunc(m_Brush->GetIntValue(i) + step * delta),
                   static_cast<double>(parameter->minimum), static_cast<double>(parameter->maximum));
    m_Brush->SetIntValue(i, static_cast<int>(value));
    applied = true;
  }
  if (!applied) View().SendCameraEvent(event);
}

// Uses the same test as OnKeyDown and OnKeyUp, so the canvas keeps just the keys those two
// recognise. The three must change together.
bool CTerrainBuilderManager::TakesKey(int keyCode) const {
  int family = 0;
  int index = 0;
  return m_Terrain != nullptr && TerrainParameterKey(keyCode, family, index);
}

void CTerrainBuilderManager::OnKeyDown(wxKeyEvent& event) {
  int family = 0;
  int index = 0;
  if (m_Terrain == nullptr || !TerrainParameterKey(event.GetKeyCode(), family, index)) {
    // Skip lets wxWidgets pass the event on to other handlers; Skip(false) at the end marks it as
    // used.
    event.Skip();
    return;
  }
  if (family == 0) {
    // Pressing the letter changes no value by itself; it only marks the parameter for the wheel
    // code in OnMouseEvent.
    m_ParamKeys[index] = true;
  } else if (family == 1) {
    if (m_Brush) m_Brush->ToggleBoolValue(index);
  } else {
    const CTerrainBrushCommandBase* command =
        m_Brush ? CTerrainBrushCommandBase::Find(m_Brush->GetCommandId()) : nullptr;
    if (command == nullptr) {
      event.Skip();
      return;
    }
    // The picker opens only if the current command has a colour at that index: 'x' is index 1 and
    // needs a second colour parameter. The key is used up either way.
    if (command->GetParameter(SBrushParameter::kColour, index) != nullptr && m_ToolsPage != nullptr)
      m_ToolsPage->OpenColourPicker(index);
  }
  event.Skip(false);
}

void CTerrainBuilderManager::OnKeyUp(wxKeyEvent& event) {
  int family = 0;
  int index = 0;
  if (m_Terrain == nullptr || !TerrainParameterKey(event.GetKeyCode(), family, index)) {
    event.Skip();
    return;
  }
  // Only the integer letters have a held state to clear; releases of the others are used up
  // without effect.
  if (family == 0) m_ParamKeys[index] = false;
  event.Skip(false);
}

CTileSet* CTerrainBuilderManager::GetTileSet(const std::string& path) {
  if (path.empty()) return nullptr;
  wxFileName wanted(wxString::FromUTF8(SystemFilePath(wxString::FromUTF8(path))));
  // Different spellings of one file must meet in the cache: "a/../b.bdae" and "b.bdae" both become
  // the same absolute name. Relative paths are resolved against the working folder of the moment.
  wanted.Normalize(wxPATH_NORM_ABSOLUTE | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE);
  for (CTileSet* tileSet : m_TileSets)
    if (tileSet->m_FileName.SameAs(wanted)) return tileSet;

  auto* tileSet = EDITOR_NEW CTileSet();
  bool loaded = false;
  {
    // The inner block ends the switches' life right after Load, so the saved texture settings are
    // back before the result is looked at, on failure as well.
    const CTileSetTextureSwitches texturesOn;
    loaded = tileSet->Load(path);
  }
  if (!loaded) {
    // A failed set never enters the cache, which is why the next request reads the file again.
    delete tileSet;
    return nullptr;
  }
  m_TileSets.push_back(tileSet);
  return tileSet;
}
