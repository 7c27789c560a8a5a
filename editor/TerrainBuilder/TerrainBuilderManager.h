// The terrain builder manager: the single instance that ties terrain editing
// to the editor. It follows the selection to the one terrain being edited,
// owns the brush and the terrain materials, keeps the tile sets loaded so
// far (one per file, shared by every terrain that names them; made in every
// run, batch runs included),
// keeps the grid display settings in step with the editor settings, and
// turns the level view's mouse and keys into brush strokes and parameter
// changes while the editor is in terrain mode.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/colour.h>

#include "LevelManager/SelectionManager.h"
#include "orvane/core/SColor.h"
#include "orvane/core/line3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/CMaterial.h"

class CTerrain;
class CTerrainBrush;
class CTerrainTile;
class CTileSet;
class wxKeyEvent;

namespace orvane::video {
class IVideoDriver;
}

namespace tbx {
struct CoreEvent;
struct MouseEvent;
}  // namespace tbx

// What the manager needs of the level view it edits in: by default the
// active level canvas; tests put their own in its place.
class ITerrainBuilderView {
 public:
  virtual ~ITerrainBuilderView() = default;
  virtual bool IsCtrlDown() const = 0;
  virtual void SendCameraEvent(const tbx::CoreEvent& event) = 0;
  // The segment through a canvas point and the active camera, in world
  // space; false without a camera.
  virtual bool GetPickRay(int x, int y, orvane::core::line3df& ray) const = 0;
  virtual bool GetCameraPosition(orvane::core::vector3df& position) const = 0;
};

// The builder window's tools page, as the manager calls it back.
class ITerrainToolsPage {
 public:
  virtual ~ITerrainToolsPage() = default;
  virtual void RebuildTileButtons() = 0;
  virtual void OpenColourPicker(int index) = 0;
  // The colour picker picked a corner's colour: the first colour control
  // shows it.
  virtual void ShowPickedColour(orvane::video::SColor colour) = 0;
};

class CTerrainBuilderManager : public CLevelObjectInspector {
 public:
  CTerrainBuilderManager();
  ~CTerrainBuilderManager() override;
  CTerrainBuilderManager(const CTerrainBuilderManager&) = delete;
  CTerrainBuilderManager& operator=(const CTerrainBuilderManager&) = delete;

  static CTerrainBuilderManager* GetSingleton();

  // The window-facing part, once the main window exists (not in batch
  // runs): the materials of "./TerrainEffects.bdae", the brush and the
  // registration with the selection.
  void Init();
  bool IsInitialized() const { return m_Initialized; }

  // One material per effect of "./TerrainEffects.bdae" (at least one, the
  // material the terrain and brush nodes draw with). False, with a logged
  // error, when there is no render device (no materials then), or when the
  // file is missing, holds no effect or its effect 0 cannot be built:
  // material 0 is then the engine's built-in material 0.
  bool LoadEffects();
  // A referenced copy of material `index`; the first request after Init
  // loads the effects once a render device exists (the editor makes it with
  // the first viewport, after Init). Empty without a render device or for an
  // index out of range.
  orvane::video::CMaterialPtr GetMaterial(size_t index);
  size_t GetMaterialCount() const { return m_Materials.size(); }
  // Materials built elsewhere in place of the file's, for a driver that
  // cannot build the file's shaders (the tests' recording driver).
  void UseMaterials(std::vector<orvane::video::CMaterialPtr> materials) {
    m_Materials = std::move(materials);
    m_EffectsLoaded = true;
  }

  CTerrain* GetTerrain() const { return m_Terrain; }
  CTerrainBrush* GetBrush() const { return m_Brush.get(); }
  int GetGridDetail() const { return m_GridDetail; }
  orvane::video::SColor GetGridColour(int slot) const;
  ITerrainToolsPage* GetToolsPage() const { return m_ToolsPage; }
  void SetToolsPage(ITerrainToolsPage* page) { m_ToolsPage = page; }
  // Null puts the active level canvas back.
  void SetView(ITerrainBuilderView* view) { m_View = view; }

  // The tile set of that ".bdae" file, loaded on the first request (with
  // textures forced on) and kept until the manager goes; null for an empty
  // path or a file that does not load, which is tried again next time.
  CTileSet* GetTileSet(const std::string& path);

  // Grid detail 0..3 and the colours of slots 1..3 (low, medium, high): the
  // current terrain and the editor settings follow.
  void SetGridDetail(int level);
  void SetGridColour(int slot, const wxColour& colour);

  void OnSelectionChanged() override;
  // Makes a terrain current (null: none), as a selection of its object does.
  void SetCurrentTerrain(CTerrain* terrain);

  // Terrain mode (edit mode 3).
  void StartEditing();
  void StopEditing();
  bool IsEditing() const { return m_Editing; }
  bool IsStrokeActive() const { return m_MouseDown; }
  void AttachBrush();
  void DetachBrush();
  void RefreshTilePalette();
  void ShowPickedColour(orvane::video::SColor colour);

  // The tile and its nearest corner under a canvas point, with the hit
  // point; null when nothing is hit or the ray runs parallel to the ground.
  CTerrainTile* PickTile(int x, int y, int& corner, orvane::core::vector3df& hit);
  bool GetCameraPosition(orvane::core::vector3df& position) const;

  void OnMouseEvent(const tbx::MouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  // Whether the canvas keeps a key for the manager instead of leaving it to
  // the main window's shortcuts: the parameter letters while a terrain is
  // current.
  bool TakesKey(int keyCode) const;
  bool IsParamKeyHeld(int i) const { return i >= 0 && i < 4 && m_ParamKeys[i]; }

 private:
  void UseBuiltinTerrainMaterial(orvane::video::IVideoDriver* driver);
  ITerrainBuilderView& View() const;

  CTerrain* m_Terrain = nullptr;
  std::unique_ptr<CTerrainBrush> m_Brush;
  std::vector<CTileSet*> m_TileSets;
  std::vector<orvane::video::CMaterialPtr> m_Materials;
  // "TerrainEffects.bdae" in the folder the editor started in, where it is
  // kept: opening a solution or a level moves the working folder to theirs
  // before the first material request loads the effects.
  std::string m_EffectsFile;
  // LoadEffects ran with a render device: its result, good or not, stands.
  bool m_EffectsLoaded = false;
  bool m_Initialized = false;
  bool m_Editing = false;
  bool m_MouseDown = false;
  bool m_ParamKeys[4] = {};
  int m_GridDetail = 0;
  orvane::video::SColor m_GridColours[4] = {};
  ITerrainToolsPage* m_ToolsPage = nullptr;
  ITerrainBuilderView* m_View = nullptr;
};
