// The "Terrain Builder" pane of the main window: a notebook with the "Tools"
// page (tile palette, brush commands with their parameters, brush shape,
// radius and mirror) and the "Grid" page (grid display, terrain switches,
// resize). The pages keep no terrain state: every control writes into the
// terrain builder manager's brush, its current terrain or the manager, and
// the tools page's update handlers show the brush's values back.
#pragma once

#include <functional>
#include <vector>

#include <wx/panel.h>

#include "TerrainBuilder/TerrainBuilderManager.h"

class wxAuiNotebook;
class wxBitmapButton;
class wxBoxSizer;
class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxColourPickerEvent;
class wxGridSizer;
class wxTextCtrl;
class wxSlider;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticBoxSizer;
class wxStaticText;

class CTerrainBuilderToolsPage : public wxPanel, public ITerrainToolsPage {
 public:
  static constexpr int kMaxTileButtons = 128;
  static constexpr int kTileButtonId = 6336;
  static constexpr int kShapeId = 6465;
  static constexpr int kRadiusSliderId = 6466;
  static constexpr int kRadiusSpinId = 6467;
  static constexpr int kMirrorId = 6468;
  static constexpr int kCommandButtonId = 6469;
  static constexpr int kIntSliderId = 6502;
  static constexpr int kIntSpinId = 6507;
  static constexpr int kBoolCheckId = 6512;
  static constexpr int kColourPickerId = 6516;

  CTerrainBuilderToolsPage(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);
  ~CTerrainBuilderToolsPage() override;

  void RebuildTileButtons() override;
  void OpenColourPicker(int index) override;
  void ShowPickedColour(orvane::video::SColor colour) override;
  wxColourPickerCtrl* GetColourPicker(int index) const;

  // Groups: 0 plain tiles, 1 "Detail", 2 "Overlay", 3 "Cliff".
  const std::vector<wxBitmapButton*>& GetTileButtons(int group) const { return m_TileButtons[group]; }
  const std::vector<wxBitmapButton*>& GetCommandButtons() const { return m_CommandButtons; }
  wxTextCtrl* GetParamText() const { return m_ParamText; }
  wxSlider* GetIntSlider(int i) const { return m_IntSliders[i]; }
  wxSpinCtrl* GetIntSpin(int i) const { return m_IntSpins[i]; }
  wxStaticText* GetIntLabel(int i) const { return m_IntLabels[i]; }
  wxCheckBox* GetBoolCheck(int i) const { return m_BoolChecks[i]; }
  wxStaticText* GetColourLabel(int i) const { return m_ColourLabels[i]; }
  // The labels of the parameter rows now shown, in page order.
  std::vector<wxString> GetShownParameterLabels() const;
  wxChoice* GetShapeChoice() const { return m_ShapeChoice; }
  wxSlider* GetRadiusSlider() const { return m_RadiusSlider; }
  wxSpinCtrl* GetRadiusSpin() const { return m_RadiusSpin; }
  wxCheckBox* GetMirrorCheck() const { return m_MirrorCheck; }
  // How often a colour key opened a picker's dialog.
  int GetColourDialogCount() const { return m_ColourDialogs; }
  // What runs a picker's colour dialog: true with the colour chosen. The
  // toolkit's colour dialog unless one is set (null puts it back).
  using ColourDialogRunner = std::function<bool(wxWindow* parent, wxColour& colour)>;
  static void SetColourDialogRunner(ColourDialogRunner runner);

  // Steps of a command change.
  void StoreCommandParameters();
  void ShowCommandParameters();

 private:
  void OnTileButton(wxCommandEvent& event);
  void OnCommandButton(wxCommandEvent& event);
  void OnShapeChoice(wxCommandEvent& event);
  void OnRadiusSlider(wxScrollEvent& event);
  void OnRadiusSliderUpdateUI(wxUpdateUIEvent& event);
  void OnRadiusSpin(wxSpinEvent& event);
  void OnRadiusSpinUpdateUI(wxUpdateUIEvent& event);
  void OnMirrorCheck(wxCommandEvent& event);
  void OnMirrorUpdateUI(wxUpdateUIEvent& event);
  void OnIntSlider(wxScrollEvent& event);
  void OnIntSliderUpdateUI(wxUpdateUIEvent& event);
  void OnIntSpin(wxSpinEvent& event);
  void OnBoolCheck(wxCommandEvent& event);
  void OnBoolCheckUpdateUI(wxUpdateUIEvent& event);
  void OnColourPicker(wxColourPickerEvent& event);
  void ChangeCommand(int command);

  wxPanel* m_TilesPanel = nullptr;
  wxGridSizer* m_TileSizers[4] = {};
  std::vector<wxBitmapButton*> m_TileButtons[4];
  std::vector<wxBitmapButton*> m_CommandButtons;
  wxStaticBoxSizer* m_ParamSizer = nullptr;
  wxTextCtrl* m_ParamText = nullptr;
  wxBoxSizer* m_IntRows[4] = {};
  wxSlider* m_IntSliders[4] = {};
  wxSpinCtrl* m_IntSpins[4] = {};
  wxStaticText* m_IntLabels[4] = {};
  wxBoxSizer* m_ColourRows[3] = {};
  wxColourPickerCtrl* m_ColourPickers[3] = {};
  wxStaticText* m_ColourLabels[3] = {};
  wxBoxSizer* m_BoolRows[3] = {};
  wxCheckBox* m_BoolChecks[3] = {};
  wxChoice* m_ShapeChoice = nullptr;
  wxSlider* m_RadiusSlider = nullptr;
  wxSpinCtrl* m_RadiusSpin = nullptr;
  wxCheckBox* m_MirrorCheck = nullptr;
  // Which rows the current command shows (hidden rows are not stored back).
  bool m_IntShown[4] = {};
  int m_ColourDialogs = 0;

  wxDECLARE_EVENT_TABLE();
};

class CTerrainBuilderGridPage : public wxPanel {
 public:
  static constexpr int kGridDetailId = 6520;
  static constexpr int kGridColourId = 6521;
  static constexpr int kWireframeId = 6524;
  static constexpr int kVertexPaintOnlyId = 6525;
  static constexpr int kSnapToGridId = 6526;
  static constexpr int kMultiLayerCliffsId = 6527;
  static constexpr int kResizeId = 6528;
  static constexpr int kTestId = 6529;

  CTerrainBuilderGridPage(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);

  wxChoice* GetGridDetailChoice() const { return m_GridDetailChoice; }
  wxColourPickerCtrl* GetGridColourPicker(int slot) const { return m_GridColourPickers[slot - 1]; }
  wxCheckBox* GetWireframeCheck() const { return m_WireframeCheck; }
  wxCheckBox* GetVertexPaintOnlyCheck() const { return m_VertexPaintOnlyCheck; }
  wxCheckBox* GetSnapToGridCheck() const { return m_SnapToGridCheck; }
  wxCheckBox* GetShowMultiLayerCliffsCheck() const { return m_ShowMultiLayerCliffsCheck; }
  // The check boxes show the current terrain's switches.
  void ShowTerrainSwitches();
  // Applies a size typed in the resize dialog with its anchors: nothing
  // unless the dialog ended with Ok and both numbers lie in 1..512.
  static bool ApplyResize(CTerrain* terrain, int returnCode, int width, int height, int anchorX, int anchorY);

 private:
  void OnGridDetail(wxCommandEvent& event);
  void OnGridColour(wxColourPickerEvent& event);
  void OnWireframe(wxCommandEvent& event);
  void OnVertexPaintOnly(wxCommandEvent& event);
  void OnSnapToGrid(wxCommandEvent& event);
  void OnShowMultiLayerCliffs(wxCommandEvent& event);
  void OnResize(wxCommandEvent& event);
  void OnTest(wxCommandEvent& event);
  void OnUpdateUI(wxUpdateUIEvent& event);

  wxChoice* m_GridDetailChoice = nullptr;
  wxColourPickerCtrl* m_GridColourPickers[3] = {};
  wxCheckBox* m_WireframeCheck = nullptr;
  wxCheckBox* m_VertexPaintOnlyCheck = nullptr;
  wxCheckBox* m_SnapToGridCheck = nullptr;
  wxCheckBox* m_ShowMultiLayerCliffsCheck = nullptr;
  CTerrain* m_ShownTerrain = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class CTerrainBuilderWindow : public wxPanel {
 public:
  CTerrainBuilderWindow(wxWindow* parent, wxWindowID id, long style = wxTAB_TRAVERSAL);

  wxAuiNotebook* GetNotebook() const { return m_Notebook; }
  CTerrainBuilderToolsPage* GetToolsPage() const { return m_ToolsPage; }
  CTerrainBuilderGridPage* GetGridPage() const { return m_GridPage; }

 private:
  wxAuiNotebook* m_Notebook = nullptr;
  CTerrainBuilderToolsPage* m_ToolsPage = nullptr;
  CTerrainBuilderGridPage* m_GridPage = nullptr;
};
