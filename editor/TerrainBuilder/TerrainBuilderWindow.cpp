/*
 * Builds the terrain editing panel, a notebook with a tools page and a grid page, and ties its
 * controls to the brush and terrain that the terrain builder manager hands out. The brush holds
 * the live tool values: control handlers write into it, and update-UI handlers copy radius,
 * mirror, whole-number and flag values back to the controls. Each brush command also keeps its own
 * parameter values. On a change of tool these are saved from the controls before the brush gets
 * the new command, then the new command's values fill the controls. The manager, brush, terrain
 * and settings can each be absent, so handlers fetch them anew for each event and do nothing
 * without them.
 */
#include "TerrainBuilder/TerrainBuilderWindow.h"

#include <algorithm>
#include <cstdlib>

#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/colordlg.h>
#include <wx/image.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Components/ScalarProperties.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBrushCommands.h"
#include "TerrainBuilder/TerrainResizeDialog.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "Utils/BitmapResources.h"

namespace {

// May return null, so the three helpers below test it, and they return null themselves when a link
// in the chain is missing. Callers then need a single null check instead of one for each step.
CTerrainBuilderManager* BuilderManager() { return CTerrainBuilderManager::GetSingleton(); }

CTerrainBrush* BuilderBrush() {
  CTerrainBuilderManager* manager = BuilderManager();
  return manager != nullptr ? manager->GetBrush() : nullptr;
}

CTerrain* BuilderTerrain() {
  CTerrainBuilderManager* manager = BuilderManager();
  return manager != nullptr ? manager->GetTerrain() : nullptr;
}

// Looks the command up by the id the brush holds at this moment. The result therefore changes as
// soon as the brush gets another command, which is why ChangeCommand has to save the controls
// before it switches.
CTerrainBrushCommandBase* BuilderCommand() {
  const CTerrainBrush* brush = BuilderBrush();
  return brush != nullptr ? CTerrainBrushCommandBase::Find(brush->GetCommandId()) : nullptr;
}

// Puts a tab between the name and the letter in brackets, so a parameter named Height with the
// letter q gives Height, a tab, then (q).
wxString BuilderTooltip(const char* name, char letter) { return wxString::Format("%s\t(%c)", name, letter); }

// A colour parameter holds the 32 bits of the engine's colour, as the
// colour picker command stores it too. The picker shows it opaque.
wxColour BuilderUnpackedColour(int32_t value) {
  // The cast keeps the bit pattern and drops the sign: a stored -1 becomes 0xFFFFFFFF, so red,
  // green and blue are each 255 and the picker shows white.
  const orvane::video::SColor colour(static_cast<uint32_t>(value));
  return wxColour(static_cast<unsigned char>(colour.getRed()), static_cast<unsigned char>(colour.getGreen()),
                  static_cast<unsigned char>(colour.getBlue()), 255);
}

// Opposite of BuilderUnpackedColour for red, green and blue. Alpha comes from the wxColour itself,
// and since the pickers are filled with opaque colours, a value that makes the round trip through
// a picker ends up with alpha 255.
int32_t BuilderPackedColour(const wxColour& colour) {
  return static_cast<int32_t>(
      orvane::video::SColor(colour.Alpha(), colour.Red(), colour.Green(), colour.Blue()).color);
}

// Takes alpha as a separate argument, so the colour sent to the brush does not depend on the alpha
// that the wxColour carries.
orvane::video::SColor BuilderBrushColour(const wxColour& colour, unsigned alpha) {
  return orvane::video::SColor(alpha, colour.Red(), colour.Green(), colour.Blue());
}

// Slots count from 1: 1 is the low detail colour, 2 the medium one, and any other number gives the
// high one. White stands in when there are no settings or the stored colour is not valid, so a
// picker is built with a usable colour.
wxColour BuilderSettingsColour(int slot) {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr) return *wxWHITE;
  const wxColour colour = slot == 1   ? settings->GetTerrainLowColor()
                          : slot == 2 ? settings->GetTerrainMedColor()
                                      : settings->GetTerrainHighColor();
  return colour.IsOk() ? colour : *wxWHITE;
}

}  // namespace

// ---- tools page ----

// clang-format off
wxBEGIN_EVENT_TABLE(CTerrainBuilderToolsPage, wxPanel)
  EVT_COMMAND_RANGE(CTerrainBuilderToolsPage::kTileButtonId, CTerrainBuilderToolsPage::kTileButtonId + 128,
                    wxEVT_BUTTON, CTerrainBuilderToolsPage::OnTileButton)
  EVT_CHOICE(CTerrainBuilderToolsPage::kShapeId, CTerrainBuilderToolsPage::OnShapeChoice)
  EVT_UPDATE_UI(CTerrainBuilderToolsPage::kRadiusSliderId, CTerrainBuilderToolsPage::OnRadiusSliderUpdateUI)
  EVT_SPINCTRL(CTerrainBuilderToolsPage::kRadiusSpinId, CTerrainBuilderToolsPage::OnRadiusSpin)
  EVT_UPDATE_UI(CTerrainBuilderToolsPage::kRadiusSpinId, CTerrainBuilderToolsPage::OnRadiusSpinUpdateUI)
  EVT_CHECKBOX(CTerrainBuilderToolsPage::kMirrorId, CTerrainBuilderToolsPage::OnMirrorCheck)
  EVT_UPDATE_UI(CTerrainBuilderToolsPage::kMirrorId, CTerrainBuilderToolsPage::OnMirrorUpdateUI)
  EVT_COMMAND_RANGE(CTerrainBuilderToolsPage::kCommandButtonId, CTerrainBuilderToolsPage::kCommandButtonId + 32,
                    wxEVT_BUTTON, CTerrainBuilderToolsPage::OnCommandButton)
  EVT_UPDATE_UI_RANGE(CTerrainBuilderToolsPage::kIntSliderId, CTerrainBuilderToolsPage::kIntSliderId + 3,
                      CTerrainBuilderToolsPage::OnIntSliderUpdateUI)
  EVT_COMMAND_RANGE(CTerrainBuilderToolsPage::kBoolCheckId, CTerrainBuilderToolsPage::kBoolCheckId + 2,
                    wxEVT_CHECKBOX, CTerrainBuilderToolsPage::OnBoolCheck)
  EVT_UPDATE_UI_RANGE(CTerrainBuilderToolsPage::kBoolCheckId, CTerrainBuilderToolsPage::kBoolCheckId + 2,
                      CTerrainBuilderToolsPage::OnBoolCheckUpdateUI)
wxEND_EVENT_TABLE()
    // clang-format on

    CTerrainBuilderToolsPage::CTerrainBuilderToolsPage(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Terrain Builder Tools") {
  auto* page = new wxBoxSizer(wxVERTICAL);

  // Tiles.
  m_TilesPanel = new wxPanel(this, wxID_ANY);
  auto* tiles = new wxStaticBoxSizer(wxVERTICAL, m_TilesPanel, "Tiles");
  // One grid of six columns for each tile group. They are stacked in index order, so the group
  // number worked out in RebuildTileButtons also decides how far down the box a tile appears.
  for (wxGridSizer*& group : m_TileSizers) {
    group = new wxGridSizer(6, 0, 0);
    tiles->Add(group, 0, wxALIGN_LEFT | wxALL, 5);
  }
  m_TilesPanel->SetSizer(tiles);
  page->Add(m_TilesPanel, 0, wxEXPAND, 0);

  // Commands.
  auto* commandsPanel = new wxPanel(this, wxID_ANY);
  auto* commandsBox = new wxStaticBoxSizer(wxVERTICAL, commandsPanel, "Terrain");
  auto* commands = new wxGridSizer(6, 0, 0);
  for (const auto& [commandId, command] : CTerrainBrushCommandBase::GetRegistry()) {
    // Command 8 gets no button here because it is chosen through the tile buttons: OnTileButton
    // sets the tile to paint and then switches to 8.
    if (commandId == 8) continue;
    wxBitmap icon = GetBitmapResource(command->GetIcon());
    // A command whose icon cannot be loaded still gets a button, with a 16 by 16 bitmap in its
    // place, so the tool stays reachable and can be told by its tooltip.
    if (!icon.IsOk()) icon = wxBitmap(16, 16);
    // The command id is carried in the window id, and OnCommandButton subtracts the base to get it
    // back: the button for command 5 has the id kCommandButtonId + 5. The event table covers
    // offsets 0 to 32, so a command with a higher id would get a button that reaches no handler.
    auto* button = new wxBitmapButton(commandsPanel, kCommandButtonId + commandId, icon, wxDefaultPosition,
                                      wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
    button->SetToolTip(command->GetName());
    commands->Add(button);
    m_CommandButtons.push_back(button);
  }
  commandsBox->Add(commands, 0, wxALIGN_LEFT);
  commandsPanel->SetSizer(commandsBox);
  page->Add(commandsPanel, 0, wxEXPAND, 0);

  // Tool parameters.
  auto* paramPanel = new wxPanel(this, wxID_ANY);
  m_ParamSizer = new wxStaticBoxSizer(wxVERTICAL, paramPanel, "Tool parameters");
  m_ParamText = new wxTextCtrl(paramPanel, wxID_ANY, " ", wxDefaultPosition, wxSize(170, -1),
                               wxTE_READONLY | wxTE_CENTRE | wxTE_RICH2, wxDefaultValidator, "text");
  m_ParamText->SetBackgroundColour(wxColour(211, 211, 211));
  wxFont bold = m_ParamText->GetFont();
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  m_ParamText->SetFont(bold);
  m_ParamText->SetValue("Tool: NONE");
  m_ParamSizer->Add(m_ParamText, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  // The parameter rows are built once and reused by every command. The four whole-number rows,
  // three colour rows and three flag rows match the limits in StoreCommandParameters and
  // ShowCommandParameters, so a change to one count has to be made in all of these places, in the
  // handlers' index checks and in the id ranges.
  for (int i = 0; i < 4; ++i) {
    m_IntRows[i] = new wxBoxSizer(wxHORIZONTAL);
    m_IntLabels[i] = new wxStaticText(paramPanel, wxID_ANY, "");
    m_IntSliders[i] =
        new wxSlider(paramPanel, kIntSliderId + i, 0, -100, 100, wxDefaultPosition, wxDefaultSize,
                     wxSL_HORIZONTAL | wxSL_AUTOTICKS, wxDefaultValidator, "slider");
    m_IntSpins[i] = new wxSpinCtrl(paramPanel, kIntSpinId + i, "", wxDefaultPosition, wxSize(50, -1),
                                   wxSP_ARROW_KEYS | wxALIGN_RIGHT, 0, 100, 0, "wxSpinCtrl");
    m_IntRows[i]->Add(m_IntLabels[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_IntRows[i]->Add(m_IntSliders[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_IntRows[i]->Add(m_IntSpins[i], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_ParamSizer->Add(m_IntRows[i], 0, wxALIGN_LEFT);
    // Rows start hidden, since no command has been shown yet. ShowCommandParameters reveals those
    // that the chosen command uses.
    m_ParamSizer->Hide(m_IntRows[i]);
  }
  for (int j = 0; j < 3; ++j) {
    m_ColourRows[j] = new wxBoxSizer(wxHORIZONTAL);
    m_ColourLabels[j] = new wxStaticText(paramPanel, wxID_ANY, "");
    m_ColourPickers[j] =
        new wxColourPickerCtrl(paramPanel, kColourPickerId + j, *wxWHITE, wxDefaultPosition, wxDefaultSize,
                               wxCLRP_DEFAULT_STYLE, wxDefaultValidator, "colourpicker");
    m_ColourRows[j]->Add(m_ColourLabels[j], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_ColourRows[j]->Add(m_ColourPickers[j], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_ParamSizer->Add(m_ColourRows[j], 0, wxALIGN_LEFT);
    m_ParamSizer->Hide(m_ColourRows[j]);
  }
  for (int k = 0; k < 3; ++k) {
    m_BoolRows[k] = new wxBoxSizer(wxHORIZONTAL);
    m_BoolChecks[k] = new wxCheckBox(paramPanel, kBoolCheckId + k, "", wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, "check");
    m_BoolRows[k]->Add(m_BoolChecks[k], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_ParamSizer->Add(m_BoolRows[k], 0, wxALIGN_LEFT);
    m_ParamSizer->Hide(m_BoolRows[k]);
  }
  paramPanel->SetSizer(m_ParamSizer);
  page->Add(paramPanel, 0, wxEXPAND, 0);

  // Brush.
  auto* brushPanel = new wxPanel(this, wxID_ANY);
  auto* brushBox = new wxStaticBoxSizer(wxVERTICAL, brushPanel, "Brush");
  auto* shapeRow = new wxBoxSizer(wxHORIZONTAL);
  shapeRow->Add(new wxStaticText(brushPanel, wxID_ANY, "Shape"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The order matters: OnShapeChoice passes the selected index straight to the brush as the shape
  // number, so Rectangle is 0 and Circle is 1.
  const wxString shapes[2] = {"Rectangle", "Circle"};
  m_ShapeChoice = new wxChoice(brushPanel, kShapeId, wxDefaultPosition, wxSize(55, -1), 2, shapes);
  m_ShapeChoice->SetSelection(0);
  shapeRow->Add(m_ShapeChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  brushBox->Add(shapeRow, 0, wxALIGN_LEFT);
  auto* radiusRow = new wxBoxSizer(wxHORIZONTAL);
  radiusRow->Add(new wxStaticText(brushPanel, wxID_ANY, "Radius"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The slider and the spin control share the range 0 to kMaxRadius, so a radius set in one can be
  // shown by the other.
  m_RadiusSlider = new wxSlider(brushPanel, kRadiusSliderId, 0, 0, CTerrainBrush::kMaxRadius);
  m_RadiusSlider->SetLineSize(1);
  m_RadiusSlider->SetPageSize(1);
  m_RadiusSlider->SetTickFreq(1);
  m_RadiusSlider->SetToolTip("Brush Radius");
  radiusRow->Add(m_RadiusSlider, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_RadiusSpin = new wxSpinCtrl(brushPanel, kRadiusSpinId, "", wxDefaultPosition, wxSize(50, -1),
                                wxSP_ARROW_KEYS, 0, CTerrainBrush::kMaxRadius, 0);
  m_RadiusSpin->SetToolTip("Brush Radius");
  radiusRow->Add(m_RadiusSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  brushBox->Add(radiusRow, 0, wxALIGN_LEFT);
  m_MirrorCheck = new wxCheckBox(brushPanel, kMirrorId, "Brush mirror");
  brushBox->Add(m_MirrorCheck, 0, wxALIGN_LEFT | wxALL, 5);
  brushPanel->SetSizer(brushBox);
  page->Add(brushPanel, 0, wxEXPAND, 0);

  SetSizer(page);
  // Every scroll event of the sliders.
  const auto bindScroll = [this](const auto& type) {
    // Each kind of scroll event is a separate event type in wxWidgets, so both handlers are bound
    // once for each. Thumb tracking is among them, which lets the brush follow a drag while the
    // mouse button is still down.
    Bind(type, &CTerrainBuilderToolsPage::OnRadiusSlider, this, kRadiusSliderId);
    // Both ends of an id range are included, so base to base + 3 covers the four sliders. The spin
    // control and colour picker ranges further down work the same way.
    Bind(type, &CTerrainBuilderToolsPage::OnIntSlider, this, kIntSliderId, kIntSliderId + 3);
  };
  bindScroll(wxEVT_SCROLL_TOP);
  bindScroll(wxEVT_SCROLL_BOTTOM);
  bindScroll(wxEVT_SCROLL_LINEUP);
  bindScroll(wxEVT_SCROLL_LINEDOWN);
  bindScroll(wxEVT_SCROLL_PAGEUP);
  bindScroll(wxEVT_SCROLL_PAGEDOWN);
  bindScroll(wxEVT_SCROLL_THUMBTRACK);
  bindScroll(wxEVT_SCROLL_THUMBRELEASE);
  bindScroll(wxEVT_SCROLL_CHANGED);
  Bind(wxEVT_SPINCTRL, &CTerrainBuilderToolsPage::OnIntSpin, this, kIntSpinId, kIntSpinId + 3);
  Bind(wxEVT_COLOURPICKER_CHANGED, &CTerrainBuilderToolsPage::OnColourPicker, this, kColourPickerId,
       kColourPickerId + 2);
  // Registration comes last, when the controls and sizers exist, so the manager does not get hold
  // of a half-built page.
  if (CTerrainBuilderManager* manager = BuilderManager()) manager->SetToolsPage(this);
}

// The page withdraws its registration only if the manager still points to it. If another page has
// registered since, that one stays in place.
CTerrainBuilderToolsPage::~CTerrainBuilderToolsPage() {
  // The manager outlives the main window: it must not call a page that is gone.
  if (CTerrainBuilderManager* manager = BuilderManager();
      manager != nullptr && manager->GetToolsPage() == this)
    manager->SetToolsPage(nullptr);
  // Deleting a child window also takes it out of its parent's list of children, so the parent does
  // not destroy it a second time. The tile and command buttons are left to their parent panels,
  // and the lists below just drop their pointers.
  delete m_ShapeChoice;
  m_ShapeChoice = nullptr;
  for (auto& group : m_TileButtons) group.clear();
  m_CommandButtons.clear();
}

// Gives null for an index outside 0 to 2, which OpenColourPicker relies on to reject a bad index.
wxColourPickerCtrl* CTerrainBuilderToolsPage::GetColourPicker(int index) const {
  return index >= 0 && index < 3 ? m_ColourPickers[index] : nullptr;
}

// The labels come grouped by kind, whole numbers first, then colours, then flags, and not in the
// order of the command's parameter list. A command that lists a flag before a number still returns
// the number's label first.
std::vector<wxString> CTerrainBuilderToolsPage::GetShownParameterLabels() const {
  std::vector<wxString> labels;
  for (int i = 0; i < 4; ++i)
    if (m_ParamSizer->IsShown(m_IntRows[i])) labels.push_back(m_IntLabels[i]->GetLabel());
  for (int j = 0; j < 3; ++j)
    if (m_ParamSizer->IsShown(m_ColourRows[j])) labels.push_back(m_ColourLabels[j]->GetLabel());
  for (int k = 0; k < 3; ++k)
    if (m_ParamSizer->IsShown(m_BoolRows[k])) labels.push_back(m_BoolChecks[k]->GetLabel());
  return labels;
}

void CTerrainBuilderToolsPage::RebuildTileButtons() {
  // Freeze and Thaw have to stay paired, or the page would stop repainting. The loops below leave
  // with break or continue and not with return, so Thaw is reached.
  Freeze();
  for (int group = 0; group < 4; ++group) {
    for (wxBitmapButton* button : m_TileButtons[group]) {
      // The sizer has to let go of the button before it is destroyed, so that it keeps no pointer
      // to a dead window. The list is cleared after the loop for the same reason.
      m_TileSizers[group]->Detach(button);
      button->Destroy();
    }
    m_TileButtons[group].clear();
  }
  const CTerrain* terrain = BuilderTerrain();
  // Without a terrain or a tile set, the old buttons are still removed and the groups stay empty.
  const CTileSet* tileSet = terrain != nullptr ? terrain->GetTileSet() : nullptr;
  if (tileSet != nullptr) {
    for (size_t m = 0; m < tileSet->m_Tiles.size(); ++m) {
      // Compares the position in the tile set and not the number of buttons made, so tiles skipped
      // for want of an icon use up the limit as well. The message is logged once, because the loop
      // ends here.
      if (m == kMaxTileButtons) {
        if (CLogManager* log = CLogManager::GetSingleton())
          log->LogError("Too many tiles in tileset - only the first 128 will be shown");
        break;
      }
      const CTile* tile = tileSet->m_Tiles[m];
      const CTileBase* icon = tile != nullptr ? tile->m_Icon : nullptr;
      // A tile without usable pixels gets no button. The others keep their position as id offset,
      // so if tile 2 is skipped, tile 3 still has the id kTileButtonId + 3.
      if (icon == nullptr || icon->m_Colors == nullptr || icon->m_Width <= 0 || icon->m_Height <= 0) continue;
      // The image takes copies: the icon's pixels stay with the tile set.
      const size_t pixels = static_cast<size_t>(icon->m_Width) * static_cast<size_t>(icon->m_Height);
      // wxImage takes ownership of this buffer and releases it with free, so it has to come from
      // malloc and not from new. It holds three bytes per pixel: a 64 by 64 icon has 4096 pixels
      // and needs 12288 bytes. The alpha plane below follows the same rule with one byte per
      // pixel.
      auto* rgb = static_cast<unsigned char*>(malloc(pixels * 3));
      std::copy(icon->m_Colors.get(), icon->m_Colors.get() + pixels * 3, rgb);
      wxImage image(icon->m_Width, icon->m_Height, rgb, false);
      if (icon->m_Alpha != nullptr) {
        auto* alpha = static_cast<unsigned char*>(malloc(pixels));
        std::copy(icon->m_Alpha.get(), icon->m_Alpha.get() + pixels, alpha);
        image.SetAlpha(alpha, false);
      }
      // Scaling comes after the alpha plane is attached, so colour and transparency are resized
      // together.
      image.Rescale(32, 32, wxIMAGE_QUALITY_BILINEAR);
      auto* button =
          new wxBitmapButton(m_TilesPanel, kTileButtonId + static_cast<int>(m), wxBitmap(image),
                             wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
      button->SetToolTip(wxString::FromUTF8(tile->m_Name));
      // The group follows from a case-sensitive search in the tile name, and the first match wins:
      // a name holding both Detail and Cliff goes to group 1. A name with none of the three words
      // goes to group 0.
      int group = 0;
      if (tile->m_Name.find("Detail") != std::string::npos)
        group = 1;
      else if (tile->m_Name.find("Overlay") != std::string::npos)
        group = 2;
      else if (tile->m_Name.find("Cliff") != std::string::npos)
        group = 3;
      m_TileButtons[group].push_back(button);
      m_TileSizers[group]->Add(button);
    }
  }
  // The panel is laid out first, then the page around it. The size event makes the page settle its
  // layout again for the new button rows.
  m_TilesPanel->Layout();
  Layout();
  SendSizeEvent();
  Refresh();
  Thaw();
}

namespace {

// Holds the replaceable dialog function in a static that is created on first use. While it is
// empty, RunBuilderColourDialog opens the real wxWidgets dialog.
CTerrainBuilderToolsPage::ColourDialogRunner& BuilderColourDialogRunner() {
  static CTerrainBuilderToolsPage::ColourDialogRunner runner;
  return runner;
}

// Returns true when a colour was chosen and leaves it in the colour argument, which also supplies
// the starting colour. With the real dialog, cancelling leaves that argument unchanged.
bool RunBuilderColourDialog(wxWindow* parent, wxColour& colour) {
  if (BuilderColourDialogRunner()) return BuilderColourDialogRunner()(parent, colour);
  wxColourData data;
  data.SetColour(colour);
  wxColourDialog dialog(parent, &data);
  if (dialog.ShowModal() != wxID_OK) return false;
  colour = dialog.GetColourData().GetColour();
  return true;
}

}  // namespace

// The function is shared by all tools pages, since it is kept in a static and not in the page.
// Passing an empty one brings back the real dialog.
void CTerrainBuilderToolsPage::SetColourDialogRunner(ColourDialogRunner runner) {
  BuilderColourDialogRunner() = std::move(runner);
}

void CTerrainBuilderToolsPage::OpenColourPicker(int index) {
  wxColourPickerCtrl* picker = GetColourPicker(index);
  // A disabled picker is refused too: ShowCommandParameters disables the pickers for command 11,
  // and this keeps that rule for calls that do not come from a click on the control.
  if (picker == nullptr || !picker->IsEnabled()) return;
  // Counts attempts and not choices, since it goes up before the dialog runs and a cancelled
  // dialog stays counted.
  ++m_ColourDialogs;
  wxColour chosen = picker->GetColour();
  if (!RunBuilderColourDialog(this, chosen)) return;
  // Setting the picker from code sends no change event, so OnColourPicker does not run and the
  // brush has to be given the colour separately.
  picker->SetColour(chosen);
  if (CTerrainBrush* brush = BuilderBrush()) brush->SetColorValue(index, BuilderBrushColour(chosen, 255));
}

// Changes the first picker and not the brush. The colour reaches the command's parameter when
// StoreCommandParameters next reads the picker.
void CTerrainBuilderToolsPage::ShowPickedColour(orvane::video::SColor colour) {
  m_ColourPickers[0]->SetColour(wxColour(colour.getRed(), colour.getGreen(), colour.getBlue(), 255));
}

void CTerrainBuilderToolsPage::OnTileButton(wxCommandEvent& event) {
  CTerrainBrush* brush = BuilderBrush();
  const CTerrain* terrain = BuilderTerrain();
  if (brush == nullptr || terrain == nullptr || terrain->GetTileSet() == nullptr) return;
  for (const auto& group : m_TileButtons) {
    for (const wxBitmapButton* button : group) {
      if (button->GetId() != event.GetId()) continue;
      // The button's tooltip serves as the key: RebuildTileButtons filled it with the tile's name,
      // and it is turned back into UTF-8 for the lookup. Changing the tooltip text there would
      // break the choice of tile here.
      CTile* tile = terrain->GetTileSet()->FindTile(std::string(button->GetToolTipText().utf8_str()));
      // The tile has to be set before the command changes, because ShowCommandParameters reads it
      // to decide which rows to show and to write its name in the title.
      brush->SetPaintTile(tile);
      ChangeCommand(8);
      return;
    }
  }
}

void CTerrainBuilderToolsPage::OnCommandButton(wxCommandEvent& event) {
  // ChangeCommand uses the brush without a check, so it has to be ruled out as null here, as
  // OnTileButton does too.
  if (BuilderBrush() == nullptr || BuilderTerrain() == nullptr) return;
  const int command = event.GetId() - kCommandButtonId;
  // The event table lets offsets up to 32 through, but ids above 13 are ignored here.
  if (command > 13) return;
  ChangeCommand(command);
}

void CTerrainBuilderToolsPage::ChangeCommand(int command) {
  CTerrainBrush* brush = BuilderBrush();
  // This has to run before SetCommand. Both steps find the command through the brush's current id,
  // so in the other order the old tool's control values would be written into the new tool's
  // parameters.
  StoreCommandParameters();
  brush->SetCommand(command);
  ShowCommandParameters();
  brush->MarkDirty();
}

// Copies the control values into the current command's parameters, so they are back when the tool
// is chosen again. Parameters are matched to rows by counting within each kind: a list of number,
// colour, number uses number rows 0 and 1 and colour row 0. ShowCommandParameters counts in the
// same way, and the two have to agree. Parameters beyond the available rows keep their values.
void CTerrainBuilderToolsPage::StoreCommandParameters() {
  CTerrainBrushCommandBase* command = BuilderCommand();
  if (command == nullptr) return;
  int ints = 0;
  int colours = 0;
  int bools = 0;
  for (SBrushParameter& parameter : command->GetParameters()) {
    if (parameter.kind == SBrushParameter::kInt && ints < 4) {
      // A row the command did not show keeps the parameter's own value.
      if (m_IntShown[ints]) parameter.value = m_IntSliders[ints]->GetValue();
      ++ints;
    } else if (parameter.kind == SBrushParameter::kColour && colours < 3) {
      parameter.value = BuilderPackedColour(m_ColourPickers[colours]->GetColour());
      ++colours;
    } else if (parameter.kind == SBrushParameter::kBool && bools < 3) {
      parameter.value = m_BoolChecks[bools]->GetValue() ? 1 : 0;
      ++bools;
    }
  }
}

// Fills the rows from the current command's parameters and sends the same values to the brush, so
// that controls and brush start out equal. Without a command all rows stay hidden and the title
// keeps its last text.
void CTerrainBuilderToolsPage::ShowCommandParameters() {
  CTerrainBrush* brush = BuilderBrush();
  CTerrainBrushCommandBase* command = BuilderCommand();
  Freeze();
  for (int i = 0; i < 4; ++i) {
    m_ParamSizer->Hide(m_IntRows[i]);
    m_IntShown[i] = false;
  }
  for (int j = 0; j < 3; ++j) m_ParamSizer->Hide(m_ColourRows[j]);
  for (int k = 0; k < 3; ++k) m_ParamSizer->Hide(m_BoolRows[k]);
  const int commandId = brush != nullptr ? brush->GetCommandId() : 0;
  const bool overlayTile =
      brush != nullptr && brush->GetPaintTile() != nullptr && brush->GetPaintTile()->m_Overlay != 0;
  if (command != nullptr && brush != nullptr) {
    int ints = 0;
    int colours = 0;
    int bools = 0;
    for (const SBrushParameter& parameter : command->GetParameters()) {
      if (parameter.kind == SBrushParameter::kInt && ints < 4) {
        // The counter moves on before the skip below, so a hidden parameter still uses up its row
        // number and later ones keep theirs. For command 8 with a tile that is not an overlay, row
        // 0 is shown, while rows 1 to 3 stay hidden and their brush values are left alone.
        const int i = ints++;
        if (commandId == 8 && !overlayTile && i != 0) continue;
        m_ParamSizer->Show(m_IntRows[i]);
        m_IntShown[i] = true;
        m_IntLabels[i]->SetLabel(parameter.name);
        m_IntSliders[i]->SetToolTip(BuilderTooltip(parameter.name, static_cast<char>('q' + i)));
        // Limits what is shown and sent to the brush: a stored 150 with a range of 0 to 100 gives
        // 100. The parameter itself keeps 150 until StoreCommandParameters reads the slider. The
        // minimum must not exceed the maximum, as std::clamp requires.
        const int value = std::clamp(parameter.value, parameter.minimum, parameter.maximum);
        // The range is set before the value, because the control may still have the previous
        // command's range and could not hold a value outside it.
        m_IntSliders[i]->SetRange(parameter.minimum, parameter.maximum);
        m_IntSliders[i]->SetValue(value);
        m_IntSliders[i]->SetLineSize(1);
        // A page step is a tenth of the range, but at least 1: a range of 0 to 100 gives 10, while
        // 0 to 5 gives 0 by integer division and is raised to 1.
        m_IntSliders[i]->SetPageSize(std::max((parameter.maximum - parameter.minimum) / 10, 1));
        m_IntSliders[i]->SetTickFreq(1);
        m_IntSpins[i]->SetRange(parameter.minimum, parameter.maximum);
        m_IntSpins[i]->SetValue(value);
        brush->SetIntValue(i, value);
      } else if (parameter.kind == SBrushParameter::kColour && colours < 3) {
        const int j = colours++;
        m_ParamSizer->Show(m_ColourRows[j]);
        m_ColourLabels[j]->SetLabel(parameter.name);
        m_ColourPickers[j]->SetToolTip(BuilderTooltip(parameter.name, static_cast<char>('w' + j)));
        const wxColour colour = BuilderUnpackedColour(parameter.value);
        m_ColourPickers[j]->SetColour(colour);
        m_ColourPickers[j]->Enable(commandId != 11);
        // The brush gets the stored bits with their own alpha, while the picker shows the same
        // colour as opaque.
        brush->SetColorValue(j, orvane::video::SColor(static_cast<uint32_t>(parameter.value)));
      } else if (parameter.kind == SBrushParameter::kBool && bools < 3) {
        const int k = bools++;
        m_ParamSizer->Show(m_BoolRows[k]);
        m_BoolChecks[k]->SetLabel(parameter.name);
        m_BoolChecks[k]->SetToolTip(BuilderTooltip(parameter.name, static_cast<char>('e' + k)));
        m_BoolChecks[k]->SetValue(parameter.value != 0);
        brush->SetBoolValue(k, parameter.value != 0);
      }
    }
    wxString text = " ";
    text += command->GetName();
    if (commandId == 8 && brush->GetPaintTile() != nullptr)
      text += ": " + wxString::FromUTF8(brush->GetPaintTile()->m_Name);
    m_ParamText->SetValue(text);
    // Set on each change of tool, so leaving commands 12 and 13 puts the mode back to 0.
    brush->SetOutlineMode(commandId == 12 || commandId == 13 ? 1 : 0);
  }
  m_ParamSizer->Layout();
  Layout();
  SendSizeEvent();
  Refresh();
  Thaw();
}

void CTerrainBuilderToolsPage::OnShapeChoice(wxCommandEvent& /*event*/) {
  CTerrainBrush* brush = BuilderBrush();
  if (brush == nullptr || m_ShapeChoice->GetSelection() == wxNOT_FOUND) return;
  brush->SetShape(m_ShapeChoice->GetSelection());
  brush->MarkDirty();
}

// Writes to the brush alone. The spin control catches up through its update-UI handler, which
// reads the radius from the brush, and OnRadiusSpin reaches the slider in the same way.
void CTerrainBuilderToolsPage::OnRadiusSlider(wxScrollEvent& event) {
  if (CTerrainBrush* brush = BuilderBrush()) {
    brush->SetRadius(event.GetPosition());
    brush->MarkDirty();
  }
}

// Update-UI events arrive again and again while the program is idle, so the control is written to
// only when its value differs from the brush. This also brings in radius changes made elsewhere.
void CTerrainBuilderToolsPage::OnRadiusSliderUpdateUI(wxUpdateUIEvent& /*event*/) {
  if (const CTerrainBrush* brush = BuilderBrush();
      brush != nullptr && m_RadiusSlider->GetValue() != brush->GetRadius())
    m_RadiusSlider->SetValue(brush->GetRadius());
}

void CTerrainBuilderToolsPage::OnRadiusSpin(wxSpinEvent& event) {
  if (CTerrainBrush* brush = BuilderBrush()) {
    brush->SetRadius(event.GetPosition());
    brush->MarkDirty();
  }
}

void CTerrainBuilderToolsPage::OnRadiusSpinUpdateUI(wxUpdateUIEvent& /*event*/) {
  if (const CTerrainBrush* brush = BuilderBrush();
      brush != nullptr && m_RadiusSpin->GetValue() != brush->GetRadius())
    m_RadiusSpin->SetValue(brush->GetRadius());
}

void CTerrainBuilderToolsPage::OnMirrorCheck(wxCommandEvent& event) {
  if (CTerrainBrush* brush = BuilderBrush()) {
    brush->SetMirror(event.IsChecked());
    brush->MarkDirty();
  }
}

// Takes the check mark from the brush, so a mirror setting changed outside this page shows up here
// as well.
void CTerrainBuilderToolsPage::OnMirrorUpdateUI(wxUpdateUIEvent& event) {
  if (const CTerrainBrush* brush = BuilderBrush()) event.Check(brush->GetMirror());
}

// The brush is updated before the command is told, so the command can read the new value from it.
// The spin control is set at once, and as setting it from code sends no event, the two controls do
// not call each other in a loop.
void CTerrainBuilderToolsPage::OnIntSlider(wxScrollEvent& event) {
  const int i = event.GetId() - kIntSliderId;
  CTerrainBrush* brush = BuilderBrush();
  if (brush == nullptr || i < 0 || i > 3) return;
  brush->SetIntValue(i, event.GetPosition());
  m_IntSpins[i]->SetValue(event.GetPosition());
  if (CTerrainBrushCommandBase* command = BuilderCommand()) command->OnParameterChanged(0, i);
}

// Registered for the slider ids, but it brings the matching spin control into line with the brush
// too, so the spin controls need no update handler of their own.
void CTerrainBuilderToolsPage::OnIntSliderUpdateUI(wxUpdateUIEvent& event) {
  const int i = event.GetId() - kIntSliderId;
  const CTerrainBrush* brush = BuilderBrush();
  if (brush == nullptr || i < 0 || i > 3) return;
  const int value = brush->GetIntValue(i);
  if (m_IntSliders[i]->GetValue() != value) m_IntSliders[i]->SetValue(value);
  if (m_IntSpins[i]->GetValue() != value) m_IntSpins[i]->SetValue(value);
}

void CTerrainBuilderToolsPage::OnIntSpin(wxSpinEvent& event) {
  const int i = event.GetId() - kIntSpinId;
  CTerrainBrush* brush = BuilderBrush();
  if (brush == nullptr || i < 0 || i > 3) return;
  brush->SetIntValue(i, event.GetPosition());
  // StoreCommandParameters reads the slider and not the spin control. Setting the slider here
  // means a typed value is kept even if the tool changes before the next idle update.
  m_IntSliders[i]->SetValue(event.GetPosition());
  if (CTerrainBrushCommandBase* command = BuilderCommand()) command->OnParameterChanged(0, i);
}

void CTerrainBuilderToolsPage::OnBoolCheck(wxCommandEvent& event) {
  const int i = event.GetId() - kBoolCheckId;
  CTerrainBrush* brush = BuilderBrush();
  if (brush == nullptr || i < 0 || i > 2) return;
  brush->SetBoolValue(i, event.IsChecked());
  // The first argument tells the kinds apart: 1 for a flag here, 0 for a whole number in the
  // slider and spin handlers. The index counts within its own kind.
  if (CTerrainBrushCommandBase* command = BuilderCommand()) command->OnParameterChanged(1, i);
}

void CTerrainBuilderToolsPage::OnBoolCheckUpdateUI(wxUpdateUIEvent& event) {
  const int i = event.GetId() - kBoolCheckId;
  if (const CTerrainBrush* brush = BuilderBrush(); brush != nullptr && i >= 0 && i <= 2)
    event.Check(brush->GetBoolValue(i));
}

// Sends the colour to the brush as opaque. The command's parameter is not touched here and gets
// the colour from the picker when the tool changes.
void CTerrainBuilderToolsPage::OnColourPicker(wxColourPickerEvent& event) {
  const int i = event.GetId() - kColourPickerId;
  if (CTerrainBrush* brush = BuilderBrush(); brush != nullptr && i >= 0 && i <= 2)
    brush->SetColorValue(i, BuilderBrushColour(event.GetColour(), 255));
}

// ---- grid page ----

// clang-format off
wxBEGIN_EVENT_TABLE(CTerrainBuilderGridPage, wxPanel)
  EVT_CHOICE(CTerrainBuilderGridPage::kGridDetailId, CTerrainBuilderGridPage::OnGridDetail)
  EVT_COLOURPICKER_CHANGED(CTerrainBuilderGridPage::kGridColourId, CTerrainBuilderGridPage::OnGridColour)
  EVT_COLOURPICKER_CHANGED(CTerrainBuilderGridPage::kGridColourId + 1, CTerrainBuilderGridPage::OnGridColour)
  EVT_COLOURPICKER_CHANGED(CTerrainBuilderGridPage::kGridColourId + 2, CTerrainBuilderGridPage::OnGridColour)
  EVT_CHECKBOX(CTerrainBuilderGridPage::kWireframeId, CTerrainBuilderGridPage::OnWireframe)
  EVT_CHECKBOX(CTerrainBuilderGridPage::kVertexPaintOnlyId, CTerrainBuilderGridPage::OnVertexPaintOnly)
  EVT_CHECKBOX(CTerrainBuilderGridPage::kSnapToGridId, CTerrainBuilderGridPage::OnSnapToGrid)
  EVT_CHECKBOX(CTerrainBuilderGridPage::kMultiLayerCliffsId, CTerrainBuilderGridPage::OnShowMultiLayerCliffs)
  EVT_BUTTON(CTerrainBuilderGridPage::kResizeId, CTerrainBuilderGridPage::OnResize)
  EVT_BUTTON(CTerrainBuilderGridPage::kTestId, CTerrainBuilderGridPage::OnTest)
  EVT_UPDATE_UI(CTerrainBuilderGridPage::kWireframeId, CTerrainBuilderGridPage::OnUpdateUI)
wxEND_EVENT_TABLE()
    // clang-format on

    CTerrainBuilderGridPage::CTerrainBuilderGridPage(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Terrain Builder Grid") {
  auto* page = new wxBoxSizer(wxVERTICAL);
  auto* gridPanel = new wxPanel(this, wxID_ANY);
  auto* grid = new wxStaticBoxSizer(wxVERTICAL, gridPanel, "Grid");

  auto* detailRow = new wxBoxSizer(wxHORIZONTAL);
  detailRow->Add(new wxStaticText(gridPanel, wxID_ANY, "Grid detail"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  const wxString details[4] = {"None", "Low", "Medium", "High"};
  m_GridDetailChoice = new wxChoice(gridPanel, kGridDetailId, wxDefaultPosition, wxSize(55, -1), 4, details);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // A stored detail outside the four entries is brought to the nearest one, so 7 selects High and
  // -1 selects None. Without settings the choice starts at None.
  m_GridDetailChoice->SetSelection(settings != nullptr ? std::clamp(settings->GetTerrainGridDetail(), 0, 3)
                                                       : 0);
  detailRow->Add(m_GridDetailChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(detailRow, 0, wxALIGN_LEFT);

  const char* colourNames[3] = {"Low detail color", "Medium detail color", "High detail color"};
  // Slots run from 1 to 3 to suit BuilderSettingsColour, while the names, pickers and window ids
  // count from 0, hence the slot - 1.
  for (int slot = 1; slot <= 3; ++slot) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(gridPanel, wxID_ANY, colourNames[slot - 1]), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             5);
    m_GridColourPickers[slot - 1] = new wxColourPickerCtrl(
        gridPanel, kGridColourId + slot - 1, BuilderSettingsColour(slot), wxDefaultPosition, wxDefaultSize,
        wxCLRP_DEFAULT_STYLE, wxDefaultValidator, "colourpicker");
    row->Add(m_GridColourPickers[slot - 1], 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(row, 0, wxALIGN_LEFT);
  }
  m_WireframeCheck = new wxCheckBox(gridPanel, kWireframeId, "Terrain wireframe");
  m_VertexPaintOnlyCheck = new wxCheckBox(gridPanel, kVertexPaintOnlyId, "Terrain vertex paint only");
  m_SnapToGridCheck = new wxCheckBox(gridPanel, kSnapToGridId, "Snap to grid when adding object");
  m_ShowMultiLayerCliffsCheck =
      new wxCheckBox(gridPanel, kMultiLayerCliffsId, "Show cliffs with more than 2 layers");
  for (wxCheckBox* box :
       {m_WireframeCheck, m_VertexPaintOnlyCheck, m_SnapToGridCheck, m_ShowMultiLayerCliffsCheck})
    grid->Add(box, 0, wxALIGN_LEFT | wxALL, 5);
  grid->Add(new wxButton(gridPanel, kResizeId, "Resize"), 0, wxALIGN_LEFT | wxALL, 5);
  grid->Add(new wxButton(gridPanel, kTestId, "Test"), 0, wxALIGN_LEFT | wxALL, 5);
  gridPanel->SetSizer(grid);
  page->Add(gridPanel, 0, wxEXPAND, 0);
  SetSizer(page);
}

void CTerrainBuilderGridPage::ShowTerrainSwitches() {
  const CTerrain* terrain = BuilderTerrain();
  // Remembered before the null check, so the loss of a terrain is recorded too and OnUpdateUI does
  // not call this again until the terrain changes. With no terrain the boxes keep their last
  // state.
  m_ShownTerrain = BuilderTerrain();
  if (terrain == nullptr) return;
  m_WireframeCheck->SetValue(terrain->IsWireframe());
  m_VertexPaintOnlyCheck->SetValue(terrain->IsVertexPaintOnly());
  m_SnapToGridCheck->SetValue(terrain->IsSnapToGrid());
  m_ShowMultiLayerCliffsCheck->SetValue(terrain->IsShowingMultiLayerCliffs());
}

// Tied to the wireframe box alone, whose idle-time events serve to notice that another terrain has
// become current. It compares pointers, so a switch changed on the same terrain does not refresh
// the boxes.
void CTerrainBuilderGridPage::OnUpdateUI(wxUpdateUIEvent& /*event*/) {
  if (BuilderTerrain() != m_ShownTerrain) ShowTerrainSwitches();
}

void CTerrainBuilderGridPage::OnGridDetail(wxCommandEvent& /*event*/) {
  CTerrainBuilderManager* manager = BuilderManager();
  if (manager == nullptr || m_GridDetailChoice->GetSelection() == wxNOT_FOUND) return;
  manager->SetGridDetail(m_GridDetailChoice->GetSelection());
}

void CTerrainBuilderGridPage::OnGridColour(wxColourPickerEvent& event) {
  if (CTerrainBuilderManager* manager = BuilderManager())
    manager->SetGridColour(event.GetId() - kGridDetailId, event.GetColour());
}

void CTerrainBuilderGridPage::OnWireframe(wxCommandEvent& event) {
  if (CTerrain* terrain = BuilderTerrain()) terrain->SetWireframe(event.IsChecked());
}

void CTerrainBuilderGridPage::OnVertexPaintOnly(wxCommandEvent& event) {
  if (CTerrain* terrain = BuilderTerrain()) terrain->SetVertexPaintOnly(event.IsChecked());
}

void CTerrainBuilderGridPage::OnSnapToGrid(wxCommandEvent& event) {
  if (CTerrain* terrain = BuilderTerrain()) terrain->SetSnapToGrid(event.IsChecked());
}

// Unlike the three switches above, this one also marks the whole terrain dirty, after the new
// setting is in place.
void CTerrainBuilderGridPage::OnShowMultiLayerCliffs(wxCommandEvent& event) {
  if (CTerrain* terrain = BuilderTerrain()) {
    terrain->SetShowMultiLayerCliffs(event.IsChecked());
    terrain->MarkAllDirty();
  }
}

// Resizes by handing the terrain a changed Size property, as if it had been edited, so no separate
// resize path is needed. Returns false and leaves the terrain untouched when the dialog was not
// confirmed or a side lies outside 1 to kMaxSize, both ends allowed.
bool CTerrainBuilderGridPage::ApplyResize(CTerrain* terrain, int returnCode, int width, int height,
                                          int anchorX, int anchorY) {
  if (terrain == nullptr || returnCode != wxID_OK) return false;
  if (width < 1 || width > CTerrain::kMaxSize || height < 1 || height > CTerrain::kMaxSize) return false;
  // The value is written as text, so 64 by 32 becomes "64, 32".
  CVector2diProperty size("Size", wxString::Format("%d, %d", width, height), "");
  size.ParseFlags("LABELS(width; height)");
  size.SetComponentName("BuiltinTerrain");
  // The anchors have to be in place before the property change, which carries out the resize. They
  // go back to 1, 1 afterwards, so the dialog's choice does not carry over to a later size change.
  terrain->SetResizeAnchors(anchorX, anchorY);
  terrain->OnPropertyChanged(&size);
  // The property is a local object that ends with this function, so the terrain has to drop it
  // before the return.
  terrain->ForgetSizeProperty(&size);
  terrain->SetResizeAnchors(1, 1);
  return true;
}

void CTerrainBuilderGridPage::OnResize(wxCommandEvent& /*event*/) {
  CTerrain* terrain = BuilderTerrain();
  if (terrain == nullptr) return;
  TerrainResizeDialog dialog(this, orvane::core::vector2di(terrain->GetWidth(), terrain->GetHeight()));
  // The return code goes to ApplyResize unchecked, as that is where a cancelled dialog is turned
  // away. The dialog object lives until the end of this function, so its size and anchors can
  // still be read after it closes.
  const int code = dialog.ShowModal();
  ApplyResize(terrain, code, dialog.GetSize().X, dialog.GetSize().Y, dialog.GetAnchorX(),
              dialog.GetAnchorY());
}

void CTerrainBuilderGridPage::OnTest(wxCommandEvent& /*event*/) {}

// ---- window ----

CTerrainBuilderWindow::CTerrainBuilderWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Terrain Builder") {
  m_Notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_EXTERNAL_MOVE |
                                     wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON | wxNO_BORDER);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_Notebook, 1, wxEXPAND | wxALL, 1);
  SetSizer(column);
  // Both pages are created as children of the notebook, which therefore has to exist first.
  // Creating the tools page also registers it with the manager, before the notebook has added it
  // as a tab.
  m_ToolsPage = new CTerrainBuilderToolsPage(m_Notebook, wxID_ANY);
  m_GridPage = new CTerrainBuilderGridPage(m_Notebook, wxID_ANY);
  m_Notebook->AddPage(m_ToolsPage, "Tools", false);
  m_Notebook->AddPage(m_GridPage, "Grid", false);
}
