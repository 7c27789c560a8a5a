// The "Terrain Builder" pane of the running main window under a window
// manager: its command buttons and parameter rows, the tile palette built
// from the current terrain's tile set, the brush values shown back after a
// key in the viewport, and the resize dialog behind the grid page.
// Screenshots: terrainBuilderToolsPage.png, terrainBuilderGridPage.png,
// terrainResizeDialog.png.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBrushCommands.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainBuilderWindow.h"
#include "TerrainBuilder/TerrainResizeDialog.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "mainWindowFixture.h"
#include "openboxSession.h"
#include "wxGuiTest.h"

namespace terrainBuilderPaneGuiTest {
namespace {

// A tile type with a one-colour 8 x 8 icon.
CTile* MakeIconTile(CTileSet& set, const std::string& name, unsigned char shade, int overlay = 0) {
  auto* tile = new CTile();
  tile->m_Name = name;
  tile->m_Overlay = overlay;
  auto* icon = new CTileBase(nullptr, tile, false);
  icon->m_Width = 8;
  icon->m_Height = 8;
  icon->m_Colors = std::make_unique<orvane::u8[]>(8 * 8 * 3);
  for (int i = 0; i < 8 * 8 * 3; ++i)
    icon->m_Colors[static_cast<size_t>(i)] = static_cast<orvane::u8>(shade + i % 3 * 40);
  tile->m_Icon = icon;
  for (int mask = 0; mask < 16; ++mask) tile->m_Bases[mask].push_back(new CTileBase(nullptr, tile, false));
  set.m_Tiles.push_back(tile);
  return tile;
}

class TerrainBuilderPaneGui : public lanthorn::test::MainWindowFixture {
 protected:
  void SetUp() override {
    mSettings.SetEditMode(1);
    if (!MakeWindow()) return;
    ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mDir.path() / "openbox"));
    mWindow->SetSize(0, 0, 1100, 900);
    // Under a window manager the window is on the screen once it is first
    // painted; a dialog shown before that could lie below it.
    CPaintFilter painted(mWindow);
    mWindow->Show();
    ASSERT_TRUE(PumpUntil([&] { return painted.painted && mWindow->IsShownOnScreen(); }));
    m_builder.Init();
    // The terrain here is no level object: the selection, which holds none,
    // must not take it away again.
    CSelectionManager::GetSingleton()->RemoveInspector(&m_builder);
    m_terrain = std::make_unique<CTerrain>(5);
    ASSERT_TRUE(m_terrain->Resize({64, 32}));
  }
  void TearDown() override {
    m_builder.StopEditing();
    m_builder.SetCurrentTerrain(nullptr);
    delete mWindow;
    mWindow = nullptr;
    YieldToToolkit();
    m_windowManager.End(mDir.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
    m_terrain.reset();
  }

  CTerrainBuilderWindow* Pane() const { return mWindow->GetTerrainBuilder(); }
  CTerrainBuilderToolsPage* Tools() const { return Pane()->GetToolsPage(); }
  CTerrainBuilderGridPage* Grid() const { return Pane()->GetGridPage(); }
  CTerrainBrush& Brush() { return *m_builder.GetBrush(); }

  // The terrain made current on a tile set, the main window in terrain mode.
  void EditTerrain() {
    m_terrain->SelectTileSet(&m_tiles);
    m_builder.SetCurrentTerrain(m_terrain.get());
    wxCommandEvent mode(wxEVT_MENU, 6087);
    mode.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(mode);
    ASSERT_TRUE(PumpUntil([this] { return Pane()->IsShownOnScreen(); }));
  }
  void ShowPage(int page) {
    Pane()->GetNotebook()->SetSelection(static_cast<size_t>(page));
    ASSERT_TRUE(
        PumpUntil([&] { return (page == 0 ? static_cast<wxWindow*>(Tools()) : Grid())->IsShownOnScreen(); }));
  }
  // A button of the pane pressed.
  void Click(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  void ClickCommand(int id) {
    for (wxBitmapButton* button : Tools()->GetCommandButtons())
      if (button->GetId() == CTerrainBuilderToolsPage::kCommandButtonId + id) {
        Click(button);
        EXPECT_TRUE(PumpUntil([&] { return Brush().GetCommandId() == id; })) << id;
        return;
      }
    ADD_FAILURE() << "no button for command " << id;
  }
  wxBitmapButton* TileButton(const std::string& name) {
    for (int group = 0; group < 4; ++group)
      for (wxBitmapButton* button : Tools()->GetTileButtons(group))
        if (button->GetToolTipText() == name) return button;
    return nullptr;
  }
  void MoveSlider(wxSlider* slider, int value) {
    slider->SetValue(value);
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, slider->GetId(), value);
    event.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(event);
  }
  // Runs the resize dialog from the "Resize" button; `drive` works the
  // dialog while it is up and ends it.
  void Resize(const std::function<void(TerrainResizeDialog&)>& drive) {
    bool driven = false;
    wxButton* resize = dynamic_cast<wxButton*>(Grid()->FindWindow(CTerrainBuilderGridPage::kResizeId));
    ASSERT_NE(resize, nullptr);
    std::function<void()> look;
    look = [&] {
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<TerrainResizeDialog*>(window);
            dialog != nullptr && dialog->IsShownOnScreen()) {
          driven = true;
          drive(*dialog);
          return;
        }
      wxTheApp->CallAfter(look);
    };
    wxTheApp->CallAfter(look);
    wxCommandEvent click(wxEVT_BUTTON, CTerrainBuilderGridPage::kResizeId);
    click.SetEventObject(resize);
    resize->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(driven);
  }
  static void Press(TerrainResizeDialog& dialog, int id) {
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog.FindWindow(id));
    dialog.GetEventHandler()->ProcessEvent(event);
  }

  CTerrainBuilderManager m_builder;
  CTileSet m_tiles;
  std::unique_ptr<CTerrain> m_terrain;
  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(TerrainBuilderPaneGui, CommandsShowTheirParameterRowsAndKeepTheirValues) {
  if (mWindow == nullptr) return;
  MakeIconTile(m_tiles, "Grass", 40);
  MakeIconTile(m_tiles, "Sand", 120);
  MakeIconTile(m_tiles, "StoneOverlay", 200, 1);
  ASSERT_NO_FATAL_FAILURE(EditTerrain());
  ShowPage(0);

  // One button a command but Tile paint, in id order, named by tooltips.
  std::vector<int> ids;
  for (wxBitmapButton* button : Tools()->GetCommandButtons()) {
    const int id = button->GetId() - CTerrainBuilderToolsPage::kCommandButtonId;
    ids.push_back(id);
    EXPECT_EQ(button->GetToolTipText(), CTerrainBrushCommandBase::Find(id)->GetName());
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13}));
  EXPECT_EQ(Tools()->GetParamText()->GetValue(), "Tool: NONE");

  ClickCommand(1);
  EXPECT_EQ(Tools()->GetParamText()->GetValue(), " Raise / lower height");
  EXPECT_EQ(Tools()->GetShownParameterLabels(), std::vector<wxString>{"Intensity"});
  EXPECT_EQ(Tools()->GetIntSlider(0)->GetToolTipText(), "Intensity\t(q)");
  EXPECT_EQ(Tools()->GetIntSlider(0)->GetPageSize(), 20);
  MoveSlider(Tools()->GetIntSlider(0), 40);
  EXPECT_EQ(Brush().GetIntValue(0), 40);
  EXPECT_EQ(Tools()->GetIntSpin(0)->GetValue(), 40);

  // Away and back: the command kept its intensity.
  ClickCommand(2);
  EXPECT_EQ(Tools()->GetIntSlider(0)->GetValue(), 0);
  ClickCommand(1);
  EXPECT_EQ(Tools()->GetIntSlider(0)->GetValue(), 40);
  EXPECT_EQ(Brush().GetIntValue(0), 40);

  // A plain tile shows only the layer and the view switch; an overlay the sizes too.
  Click(TileButton("Sand"));
  ASSERT_TRUE(PumpUntil([&] { return Brush().GetCommandId() == 8; }));
  EXPECT_EQ(Brush().GetPaintTile(), m_tiles.FindTile("Sand"));
  EXPECT_EQ(Tools()->GetShownParameterLabels(),
            (std::vector<wxString>{"Painting on layer...", "View only current layer"}));
  EXPECT_EQ(Tools()->GetParamText()->GetValue(), " Tile paint: Sand");
  EXPECT_EQ(Tools()->GetIntSlider(0)->GetPageSize(), 1);
  Click(TileButton("StoneOverlay"));
  ASSERT_TRUE(PumpUntil([&] { return Brush().GetPaintTile() == m_tiles.FindTile("StoneOverlay"); }));
  EXPECT_EQ(Tools()->GetShownParameterLabels(),
            (std::vector<wxString>{"Painting on layer...", "Overlay width", "Overlay height",
                                   "Overlay rotation", "View only current layer"}));
  EXPECT_EQ(Tools()->GetIntSlider(3)->GetPageSize(), 36);
  EXPECT_EQ(Tools()->GetIntSlider(3)->GetToolTipText(), "Overlay rotation\t(t)");

  // The picker command cannot pick with its own colour control.
  ClickCommand(11);
  EXPECT_FALSE(Tools()->GetColourPicker(0)->IsEnabled());
  ClickCommand(10);
  EXPECT_TRUE(Tools()->GetColourPicker(0)->IsEnabled());
  EXPECT_EQ(Tools()->GetShownParameterLabels(),
            (std::vector<wxString>{"Intensity", "Color", "Erase (white)"}));
  EXPECT_EQ(Tools()->GetBoolCheck(0)->GetToolTipText(), "Erase (white)\t(e)");
  ClickCommand(12);
  EXPECT_EQ(Brush().GetOutlineMode(), 1);
  SaveScreenshot(mWindow, "terrainBuilderToolsPage.png");
}

// Only the rows a command shows go back into it: with a plain tile the
// overlay sizes are hidden, and whatever their sliders hold then stays out
// of Tile paint's parameters.
TEST_F(TerrainBuilderPaneGui, RowsACommandHidesAreNotStoredIntoIt) {
  if (mWindow == nullptr) return;
  MakeIconTile(m_tiles, "Sand", 120);
  MakeIconTile(m_tiles, "StoneOverlay", 200, 1);
  ASSERT_NO_FATAL_FAILURE(EditTerrain());
  ShowPage(0);
  Click(TileButton("StoneOverlay"));
  ASSERT_TRUE(PumpUntil([&] { return Brush().GetPaintTile() == m_tiles.FindTile("StoneOverlay"); }));
  MoveSlider(Tools()->GetIntSlider(1), 4);
  Click(TileButton("Sand"));
  ASSERT_TRUE(PumpUntil([&] { return Brush().GetPaintTile() == m_tiles.FindTile("Sand"); }));
  EXPECT_EQ(Tools()->GetShownParameterLabels(),
            (std::vector<wxString>{"Painting on layer...", "View only current layer"}));
  Tools()->GetIntSlider(1)->SetValue(9);
  ClickCommand(1);
  EXPECT_EQ(CTerrainBrushCommandBase::Find(8)->GetParameters()[1].value, 4);
  // Back on the overlay, its width is the one it was given.
  Click(TileButton("StoneOverlay"));
  ASSERT_TRUE(PumpUntil([&] { return Brush().GetCommandId() == 8; }));
  EXPECT_EQ(Tools()->GetIntSlider(1)->GetValue(), 4);
  EXPECT_EQ(Brush().GetIntValue(1), 4);
}

TEST_F(TerrainBuilderPaneGui, TilePaletteTakesTheFirst128TilesInTheirGroups) {
  if (mWindow == nullptr) return;
  for (int i = 0; i < 127; ++i)
    MakeIconTile(m_tiles, "Ground" + std::to_string(i), static_cast<unsigned char>(i));
  MakeIconTile(m_tiles, "CliffDetail", 30);
  MakeIconTile(m_tiles, "RockCliff", 60);
  MakeIconTile(m_tiles, "LateOverlay", 90, 1);
  ASSERT_NO_FATAL_FAILURE(EditTerrain());
  CLogManager* log = CLogManager::GetSingleton();
  ASSERT_NE(log, nullptr);
  const auto errors = [&] {
    int n = 0;
    for (const SLogEntry* entry : log->GetEntries())
      n += entry->m_text.Contains("Too many tiles in tileset - only the first 128 will be shown");
    return n;
  };
  EXPECT_EQ(errors(), 1);
  EXPECT_EQ(Tools()->GetTileButtons(0).size(), 127u);
  ASSERT_EQ(Tools()->GetTileButtons(1).size(), 1u);
  EXPECT_EQ(Tools()->GetTileButtons(1)[0]->GetToolTipText(), "CliffDetail");
  EXPECT_TRUE(Tools()->GetTileButtons(2).empty());
  EXPECT_TRUE(Tools()->GetTileButtons(3).empty());
  EXPECT_EQ(Tools()->GetTileButtons(0)[5]->GetId(), CTerrainBuilderToolsPage::kTileButtonId + 5);
  // Rebuilt: again 128 buttons, the error once more.
  m_builder.RefreshTilePalette();
  EXPECT_EQ(errors(), 2);
  EXPECT_EQ(Tools()->GetTileButtons(0).size() + Tools()->GetTileButtons(1).size(), 128u);
  // No terrain: no buttons.
  m_builder.SetCurrentTerrain(nullptr);
  for (int group = 0; group < 4; ++group) EXPECT_TRUE(Tools()->GetTileButtons(group).empty()) << group;
}

TEST_F(TerrainBuilderPaneGui, KeysInTheViewportShowInThePageAfterTheIdleUpdate) {
  if (mWindow == nullptr) return;
  MakeIconTile(m_tiles, "Grass", 40);
  ASSERT_NO_FATAL_FAILURE(EditTerrain());
  ShowPage(0);
  ClickCommand(10);
  ASSERT_FALSE(Tools()->GetBoolCheck(0)->GetValue());
  CLevelCanvas* canvas = mWindow->GetLevelWindow(0)->GetCanvas();
  ASSERT_NO_FATAL_FAILURE(FocusOn(canvas));
  ASSERT_EQ(m_builder.GetTerrain(), m_terrain.get());
  wxUIActionSimulator().Char('e');
  EXPECT_TRUE(PumpUntil([&] { return Brush().GetBoolValue(0); }));
  EXPECT_TRUE(PumpUntil([&] { return Tools()->GetBoolCheck(0)->GetValue(); }));
  // The transform mode's shortcut did not take the letter.
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
  // The radius set elsewhere shows in both radius controls.
  Brush().SetRadius(7);
  EXPECT_TRUE(PumpUntil([&] {
    return Tools()->GetRadiusSlider()->GetValue() == 7 && Tools()->GetRadiusSpin()->GetValue() == 7;
  }));
}

TEST_F(TerrainBuilderPaneGui, ResizeDialogShowsTheSizeAndReturnsWhatWasTyped) {
  if (mWindow == nullptr) return;
  MakeIconTile(m_tiles, "Grass", 40);
  ASSERT_NO_FATAL_FAILURE(EditTerrain());
  ShowPage(1);
  SaveScreenshot(mWindow, "terrainBuilderGridPage.png");

  // Ok at once: the same size from the first anchor, nothing changes.
  Resize([&](TerrainResizeDialog& dialog) {
    EXPECT_EQ(dialog.GetTitle(), "Resize terrain");
    EXPECT_EQ(dialog.GetWidthField()->GetValue(), "64");
    EXPECT_EQ(dialog.GetHeightField()->GetValue(), "32");
    EXPECT_EQ(dialog.GetAnchorBox()->GetStringSelection(), "Left / Up");
    SaveScreenshot(&dialog, "terrainResizeDialog.png", false);
    Press(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetSize(), orvane::core::vector2di(64, 32));
    EXPECT_EQ(dialog.GetAnchorX(), 0);
    EXPECT_EQ(dialog.GetAnchorY(), 0);
  });
  EXPECT_EQ(m_terrain->GetWidth(), 64);
  EXPECT_EQ(m_terrain->GetHeight(), 32);

  // "Right / Center" and a new width.
  Resize([&](TerrainResizeDialog& dialog) {
    dialog.GetAnchorBox()->SetSelection(5);
    wxCommandEvent pick(wxEVT_RADIOBOX, TerrainResizeDialog::kAnchorId);
    pick.SetInt(5);
    pick.SetEventObject(dialog.GetAnchorBox());
    dialog.GetEventHandler()->ProcessEvent(pick);
    dialog.GetWidthField()->ChangeValue("70");
    Press(dialog, wxID_OK);
    EXPECT_EQ(dialog.GetAnchorX(), 2);
    EXPECT_EQ(dialog.GetAnchorY(), 1);
  });
  EXPECT_EQ(m_terrain->GetWidth(), 70);
  EXPECT_EQ(m_terrain->GetHeight(), 32);

  // Out of range: returned, and the page ignores it; Cancel changes nothing.
  for (const char* width : {"0", "600"}) {
    Resize([&](TerrainResizeDialog& dialog) {
      dialog.GetWidthField()->ChangeValue(width);
      Press(dialog, wxID_OK);
      EXPECT_EQ(dialog.GetSize().X, std::stoi(width));
    });
    EXPECT_EQ(m_terrain->GetWidth(), 70) << width;
  }
  Resize([&](TerrainResizeDialog& dialog) {
    dialog.GetWidthField()->ChangeValue("20");
    Press(dialog, wxID_CANCEL);
  });
  EXPECT_EQ(m_terrain->GetWidth(), 70);
}

}  // namespace
}  // namespace terrainBuilderPaneGuiTest
