// A terrain in the running main window over a copy of the harbour sample:
// the "Ground" template placed with the "Insert Object Template" tool, its
// "Size" and "Tileset" set in Object Properties, a click on it selecting it
// through the terrain's own ray test, and Ctrl+Z taking back a paint stroke.
// The main window with the terrain selected goes to
// screenshots/terrainSelectedWithItsProperties.png.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include <wx/aui/auibook.h>
#include <wx/bmpbuttn.h>
#include <wx/propgrid/manager.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "Camera/EditorCamera.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogWindow.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBrushCommands.h"
#include "TerrainBuilder/TerrainBrushSceneNode.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainBuilderWindow.h"
#include "TerrainBuilder/TerrainExport.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "childProcess.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CImage.h"
#include "platform/files.h"
#include "sampleViewFixture.h"

namespace terrain_gui {

using orvane::core::vector3df;

class TerrainObjectGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  CObjectPropertiesGridManager* Properties() const { return mWindow->GetObjectProperties()->GetGridManager(); }
  wxPGProperty* RowOf(const wxString& name) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    return page != nullptr ? page->GetPropertyByName(name) : nullptr;
  }
  wxString Row(const wxString& name) const {
    wxPGProperty* row = RowOf(name);
    return row != nullptr ? row->GetValueAsString() : wxString("<no row " + name + ">");
  }
  // An edit committed in the row as the grid commits what a user typed.
  void Edit(const wxString& name, const wxVariant& value) {
    ASSERT_TRUE(PumpUntil([&] { return RowOf(name) != nullptr; })) << "no row " << name;
    ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(RowOf(name), value)) << name;
  }
  // The "Ground" template placed by a click on the quay's top; the new
  // object, selected.
  CLevelObject* PlaceGround() {
    EXPECT_TRUE(mWorld.mObjects.SelectTemplateByName("Ground"));
    mWorld.mSettings.SetInsertObjectTemplate(true);
    Draw(3);
    LeftClick(ScreenOf(vector3df(0.0f, 0.0f, 100.0f)));
    mWorld.mSettings.SetInsertObjectTemplate(false);
    CLevelObject* ground = CSelectionManager::GetSingleton()->GetFirstSelected();
    EXPECT_NE(ground, nullptr) << mWorld.Entries();
    if (ground == nullptr || ground->GetTemplate() == nullptr || ground->GetTemplate()->GetName() != "Ground")
      return nullptr;
    return ground;
  }
  static CTerrain* TerrainOf(CLevelObject* object) {
    return object != nullptr ? dynamic_cast<CTerrain*>(object->GetBuiltinObject(BUILTIN_TERRAIN)) : nullptr;
  }
  // The tile-set cache, as the application makes it.
  CTerrainBuilderManager mTerrainBuilder;

  std::filesystem::path SampleTileSet() const {
    return mFolder.path() / "harbour" / "content" / "common" / "terrain" / "harbour_tiles.bdae";
  }
};

TEST_F(TerrainObjectGui, GroundTakesItsSizeAndTheSampleTileSetAndIsSelectedByAClick) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  ASSERT_TRUE(std::filesystem::exists(SampleTileSet())) << SampleTileSet();

  CLevelObject* ground = PlaceGround();
  ASSERT_NE(ground, nullptr);
  CTerrain* terrain = TerrainOf(ground);
  ASSERT_NE(terrain, nullptr);
  EXPECT_TRUE(ground->HasTreeQuery());

  Edit("BuiltinTerrain.Size.width", wxVariant(16L));
  Edit("BuiltinTerrain.Size.height", wxVariant(16L));
  ASSERT_TRUE(PumpUntil([&] { return terrain->GetWidth() == 16 && terrain->GetHeight() == 16; }))
      << terrain->GetWidth() << " x " << terrain->GetHeight() << "\n" << mWorld.Entries();
  Edit("BuiltinTerrain.Tileset", wxVariant(wxString::FromUTF8(SampleTileSet().string())));
  ASSERT_NE(terrain->GetTileSet(), nullptr) << mWorld.Entries();
  // The property keeps the path relative to the level's folder (the file row shows its file name).
  CBaseProperty* tileset = ground->GetTemplate()->FindProperty("Tileset", "BuiltinTerrain");
  ASSERT_NE(tileset, nullptr);
  wxString text;
  tileset->GetValueString(text);
  EXPECT_EQ(text, "../content/common/terrain/harbour_tiles.bdae");
  EXPECT_TRUE(PumpUntil([&] { return Row("BuiltinTerrain.Tileset").EndsWith("harbour_tiles.bdae"); }))
      << Row("BuiltinTerrain.Tileset");
  // Every new tile got the set's ground.
  EXPECT_EQ(terrain->GetTile(5, 9)->GetLayerTile(0), terrain->GetTileSet()->GetDefaultTile());

  // A click on the terrain beside the docks, where no object stands, selects it
  // through the terrain's ray test.
  CSelectionManager::GetSingleton()->ClearSelection();
  Draw(2);
  const vector3df place = ground->GetPosition();
  const wxPoint beside = ScreenOf(place + vector3df(1200.0f, 0.0f, 0.0f));
  ASSERT_TRUE(wxRect(Perspective()->GetClientSize()).Contains(beside)) << beside.x << ", " << beside.y;
  LeftClick(beside);
  EXPECT_EQ(CSelectionManager::GetSingleton()->GetFirstSelected(), ground) << mWorld.Entries();
  EXPECT_NE(terrain->GetPickedTile(), nullptr);
  EXPECT_TRUE(PumpUntil([&] { return RowOf("BuiltinTerrain.Size.width") != nullptr; }));
  Perspective()->RequestDraw();
  Draw(3);
  SaveScreenshot(mWindow, "terrainSelectedWithItsProperties.png");

  // A stroke painted through the tile API, then Ctrl+Z.
  CTile* ground0 = terrain->GetTileSet()->GetDefaultTile();
  ASSERT_NE(ground0, nullptr);
  CTerrainTile* tile = terrain->GetTile(3, 4);
  const int before = tile->GetLayerVariation(0);
  terrain->StartStroke();
  terrain->UpdateStroke();
  tile->RecordUndo(TILE_RECORD_ROTATED_LAYERS);
  tile->PaintLayer(nullptr, 15, 0);
  terrain->EndStroke();
  terrain->UpdateStroke();
  ASSERT_EQ(tile->GetLayerTile(0), nullptr);
  Perspective()->SetFocus();
  ASSERT_TRUE(DrawUntil([&] { return wxWindow::FindFocus() == Perspective(); }));
  wxUIActionSimulator().Char('Z', wxMOD_CONTROL);
  EXPECT_TRUE(DrawUntil([&] { return tile->GetLayerTile(0) == ground0; })) << mWorld.Entries();
  EXPECT_EQ(tile->GetLayerVariation(0), before);

  // Saved while open, the level keeps the terrain with its relative tile set.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::string saved = lanthorn::test::ReadAll(mFolder.path() / "harbour" / "levels" / "harbour_day.lv");
  EXPECT_NE(saved.find("../content/common/terrain/harbour_tiles.bdae"), std::string::npos);
}

TEST_F(TerrainObjectGui, TilesetOnAnUnsavedLevelAsksForASaveAndStaysEmpty) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  // A level that has not been given a file yet.
  mWorld.mLevel.ClearLevelPath();
  ASSERT_TRUE(mWorld.mLevel.GetLevelName().empty());

  CLevelObject* ground = PlaceGround();
  ASSERT_NE(ground, nullptr);
  wxTextCtrl* pane = mWindow->GetLogWindow() != nullptr ? mWindow->GetLogWindow()->GetTextCtrl() : nullptr;
  ASSERT_NE(pane, nullptr);
  // The template's empty "Tileset" asks for nothing.
  EXPECT_FALSE(pane->GetValue().Contains("Please save the level")) << pane->GetValue();
  Edit("BuiltinTerrain.Tileset", wxVariant(wxString::FromUTF8(SampleTileSet().string())));
  EXPECT_EQ(TerrainOf(ground)->GetTileSet(), nullptr);
  EXPECT_TRUE(PumpUntil([&] {
    return pane->GetValue().Contains("Please save the level BEFORE adding a terrain object.");
  })) << pane->GetValue();
  CBaseProperty* tileset = ground->GetTemplate()->FindProperty("Tileset", "BuiltinTerrain");
  ASSERT_NE(tileset, nullptr);
  wxString text;
  tileset->GetValueString(text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(PumpUntil([&] { return Row("BuiltinTerrain.Tileset") == ""; })) << Row("BuiltinTerrain.Tileset");
}

// Terrain editing in the running main window: the terrain mode chosen from
// the tool bar with the sample's 16 x 16 "Ground" selected, Raise clicked
// on the tools page and a left drag across the terrain, Ctrl+Z, a tile
// button and a drag painting that tile, and the mode left again.
// Screenshots: terrainRaisedByABrushStroke.png, terrainBuilderSampleTiles.png,
// terrainBuilderSampleGrid.png.
class TerrainEditingGui : public TerrainObjectGui {
 protected:
  // The sample's "Ground" 16 x 16 on the sample tile set, selected.
  CTerrain* PlaceSampleTerrain() {
    CLevelObject* ground = PlaceGround();
    CTerrain* terrain = TerrainOf(ground);
    if (terrain == nullptr) return nullptr;
    Edit("BuiltinTerrain.Size.width", wxVariant(16L));
    Edit("BuiltinTerrain.Size.height", wxVariant(16L));
    Edit("BuiltinTerrain.Tileset", wxVariant(wxString::FromUTF8(SampleTileSet().string())));
    EXPECT_TRUE(PumpUntil([&] { return terrain->GetWidth() == 16 && terrain->GetTileSet() != nullptr; }));
    return terrain;
  }
  void Choose(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->GetEventHandler()->ProcessEvent(event);
  }
  static void Press(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
  }
  CTerrainBuilderToolsPage* Tools() const { return mWindow->GetTerrainBuilder()->GetToolsPage(); }
  // A left drag through the points, one frame for each event.
  void Drag(const std::vector<wxPoint>& path) {
    Mouse(wxEVT_MOTION, path.front());
    Draw(1);
    Mouse(wxEVT_LEFT_DOWN, path.front(), 0, false, true);
    Draw(1);
    for (const wxPoint& at : path) {
      Mouse(wxEVT_MOTION, at, 0, false, true);
      Draw(1);
    }
    Mouse(wxEVT_LEFT_UP, path.back());
    Draw(2);
  }
  // The screen points along a row of tiles of the terrain, at the
  // centres of tiles `from` to `to` of row `row`.
  std::vector<wxPoint> AlongRow(const CTerrain* terrain, int row, int from, int to) {
    std::vector<wxPoint> path;
    for (int c = from; c <= to; ++c) {
      const CTerrainTile* tile = terrain->GetTile(c, row);
      const vector3df centre = (tile->GetCornerPosition(3, true) + tile->GetCornerPosition(12, true)) * 0.5f;
      path.push_back(ScreenOf(TerrainOwnerPosition(terrain) + centre));
    }
    return path;
  }
  static vector3df TerrainOwnerPosition(const CTerrain* terrain) {
    vector3df at;
    terrain->GetSceneNode()->getAbsoluteTransformation().transformVect(at);
    return at;
  }
  static std::vector<float> Heights(CTerrain* terrain) {
    std::vector<float> heights;
    for (int c = 0; c <= terrain->GetWidth(); ++c)
      for (int r = 0; r <= terrain->GetHeight(); ++r) heights.push_back(*terrain->GetHeightCell(c, r));
    return heights;
  }
};

TEST_F(TerrainEditingGui, RaiseAndPaintThroughThePaneAndTheViewportEachUndoneAsOneStroke) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  mTerrainBuilder.Init();

  CTerrain* terrain = PlaceSampleTerrain();
  ASSERT_NE(terrain, nullptr) << mWorld.Entries();
  CLevelObject* ground = terrain->GetOwner();
  // Selected again by a click on it in the perspective viewport, beside the
  // docks: the builder takes it as its terrain.
  CSelectionManager::GetSingleton()->ClearSelection();
  EXPECT_EQ(mTerrainBuilder.GetTerrain(), nullptr);
  Draw(2);
  LeftClick(ScreenOf(TerrainOwnerPosition(terrain) + vector3df(1200.0f, 0.0f, 0.0f)));
  ASSERT_EQ(CSelectionManager::GetSingleton()->GetFirstSelected(), ground) << mWorld.Entries();
  EXPECT_EQ(mTerrainBuilder.GetTerrain(), terrain);
  // The palette holds the sample tile set's tiles.
  size_t tileButtons = 0;
  for (int group = 0; group < 4; ++group) tileButtons += Tools()->GetTileButtons(group).size();
  EXPECT_GT(tileButtons, 0u);

  // Terrain mode from the tool bar: the pane shows and the brush is on the terrain.
  Choose(6087);
  EXPECT_TRUE(mWindow->GetAuiManager().GetPane("Terrain Builder").IsShown());
  EXPECT_TRUE(mTerrainBuilder.IsEditing());
  CTerrainBrush* brush = mTerrainBuilder.GetBrush();
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->GetTerrain(), terrain);

  // Raise at full intensity, radius 1, dragged along row 8.
  wxBitmapButton* raise = nullptr;
  for (wxBitmapButton* button : Tools()->GetCommandButtons())
    if (button->GetId() == CTerrainBuilderToolsPage::kCommandButtonId + 1) raise = button;
  ASSERT_NE(raise, nullptr);
  Press(raise);
  ASSERT_EQ(brush->GetCommandId(), 1);
  wxSlider* intensity = Tools()->GetIntSlider(0);
  intensity->SetValue(100);
  wxScrollEvent scrolled(wxEVT_SCROLL_CHANGED, intensity->GetId(), 100);
  scrolled.SetEventObject(intensity);
  intensity->GetEventHandler()->ProcessEvent(scrolled);
  ASSERT_EQ(brush->GetIntValue(0), 100);
  const std::vector<float> flat = Heights(terrain);
  Drag(AlongRow(terrain, 8, 5, 11));
  for (int c = 6; c <= 10; ++c) EXPECT_GT(terrain->GetTile(c, 8)->GetCornerHeight(3), 0.0f) << c;
  EXPECT_FLOAT_EQ(terrain->GetTile(2, 14)->GetCornerHeight(3), 0.0f);
  Perspective()->RequestDraw();
  Draw(3);
  SaveScreenshot(mWindow, "terrainRaisedByABrushStroke.png");

  // Ctrl+Z takes the whole stroke back, byte for byte.
  Perspective()->SetFocus();
  ASSERT_TRUE(DrawUntil([&] { return wxWindow::FindFocus() == Perspective(); }));
  wxUIActionSimulator().Char('Z', wxMOD_CONTROL);
  EXPECT_TRUE(DrawUntil([&] { return Heights(terrain) == flat; })) << mWorld.Entries();

  // A tile button and a drag paint that tile.
  wxBitmapButton* tileButton = nullptr;
  CTile* paint = nullptr;
  for (wxBitmapButton* button : Tools()->GetTileButtons(0)) {
    CTile* tile = terrain->GetTileSet()->FindTile(std::string(button->GetToolTipText().utf8_str()));
    if (tile != nullptr && tile->m_Overlay == 0 && tile->m_Cliff == 0 && tile->m_Layer == 0 &&
        tile != terrain->GetTile(8, 4)->GetLayerTile(0)) {
      tileButton = button;
      paint = tile;
      break;
    }
  }
  ASSERT_NE(tileButton, nullptr);
  Press(tileButton);
  EXPECT_EQ(brush->GetCommandId(), 8);
  EXPECT_EQ(brush->GetPaintTile(), paint);
  Drag(AlongRow(terrain, 4, 6, 10));
  for (int c = 7; c <= 9; ++c) EXPECT_EQ(terrain->GetTile(c, 4)->GetLayerTile(0), paint) << c;
  mWindow->GetTerrainBuilder()->GetNotebook()->SetSelection(0);
  SaveScreenshot(mWindow, "terrainBuilderSampleTiles.png");
  mWindow->GetTerrainBuilder()->GetNotebook()->SetSelection(1);
  SaveScreenshot(mWindow, "terrainBuilderSampleGrid.png");

  // Saved while the mode is on, the level keeps the terrain.
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();

  // Leaving the mode hides the pane, takes the brush off the terrain and
  // shows the terrain's selection again.
  orvane::scene::ISceneNode* selection = ground->GetSelectionNode();
  ASSERT_NE(selection, nullptr);
  EXPECT_FALSE(selection->isVisible());
  Choose(6085);
  EXPECT_FALSE(mWindow->GetAuiManager().GetPane("Terrain Builder").IsShown());
  EXPECT_FALSE(mTerrainBuilder.IsEditing());
  EXPECT_TRUE(selection->isVisible());
  mTerrainBuilder.SetCurrentTerrain(nullptr);
}

// File > Export Level in the running editor with the sample's 16 x 16
// terrain holding a raised tile: the GL driver renders the dirty page and
// the minimap, the level's export file is written with the terrain block
// and the log shows no refusal. Screenshots: terrainExportedLevel.png and
// the minimap as written, terrainExportMinimap.tga.
TEST_F(TerrainEditingGui, ExportLevelRendersThePageAndTheMinimapAndWritesTheLevel) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  mTerrainBuilder.Init();
  CTerrain* terrain = PlaceSampleTerrain();
  ASSERT_NE(terrain, nullptr) << mWorld.Entries();
  ASSERT_TRUE(terrain->GetTile(6, 6)->RaiseCliffs(63, 1));
  Draw(3);
  ASSERT_TRUE(terrain->IsRttDirty());
  const int gridDetail = terrain->GetGridDetail();
  const bool wireframe = terrain->IsWireframe();
  const bool vertexPaint = terrain->IsVertexPaintOnly();
  const orvane::scene::CCameraSceneNodePtr camera =
      CMainOrvaneDevice::GetSingleton()->GetSceneManager()->getActiveCamera();
  ASSERT_TRUE(camera);
  const vector3df cameraPosition = camera->getPosition();
  const vector3df cameraTarget = camera->getTarget();
  const bool cameraOrthogonal = camera->isOrthogonal();
  std::map<int, bool> shown;
  for (const auto& [id, object] : mWorld.mLevel.GetObjects())
    if (object->GetSceneNode() != nullptr) shown[id] = object->GetSceneNode()->isVisible();

  const std::filesystem::path levels = mFolder.path() / "harbour" / "levels";
  const std::filesystem::path page = levels / "textures" / "harbour_day_RTT_0_0.tga";
  const std::filesystem::path minimap = levels / "sprites" / "harbour_day_minimap.tga";
  Choose(6007);
  Draw(2);
  EXPECT_TRUE(std::filesystem::exists(page)) << mWorld.Entries();
  EXPECT_TRUE(std::filesystem::exists(minimap)) << mWorld.Entries();
  int levelFiles = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.path()))
    if (entry.path().filename() == "harbour_day.lvc") ++levelFiles;
  EXPECT_EQ(levelFiles, 1) << mWorld.Entries();
  EXPECT_EQ(mWorld.Entries().find("could not be exported"), std::string::npos) << mWorld.Entries();
  EXPECT_EQ(mWorld.Entries().find("Export terrain error"), std::string::npos) << mWorld.Entries();

  // The page shows the painted tiles: its pixels are not the cleared black.
  const boost::intrusive_ptr<orvane::video::CImage> pixels =
      CTerrain::ReadImageFile(wxString::FromUTF8(page.string()));
  ASSERT_TRUE(pixels) << mWorld.Entries();
  EXPECT_EQ(pixels->getWidth(), 1024u);
  int lit = 0;
  for (orvane::u32 y = 0; y < 16 * 32; y += 16)
    for (orvane::u32 x = 0; x < 16 * 32; x += 16) {
      const orvane::video::SColor colour = pixels->getPixel(x, y);
      if (colour.getRed() + colour.getGreen() + colour.getBlue() > 0) ++lit;
    }
  EXPECT_GT(lit, 0);
  // The terrain's display settings are as they were.
  EXPECT_EQ(terrain->GetGridDetail(), gridDetail);
  EXPECT_EQ(terrain->IsWireframe(), wireframe);
  EXPECT_EQ(terrain->IsVertexPaintOnly(), vertexPaint);
  // The camera and every object's visibility are back too.
  EXPECT_EQ(camera->getPosition(), cameraPosition);
  EXPECT_EQ(camera->getTarget(), cameraTarget);
  EXPECT_EQ(camera->isOrthogonal(), cameraOrthogonal);
  for (const auto& [id, visible] : shown) {
    const auto found = mWorld.mLevel.GetObjects().find(id);
    ASSERT_NE(found, mWorld.mLevel.GetObjects().end());
    EXPECT_EQ(found->second->GetSceneNode()->isVisible(), visible) << id;
  }

  SaveScreenshot(mWindow, "terrainExportedLevel.png");
  const std::filesystem::path shots =
      std::filesystem::path(platform::files::GetExecutableFolder()) / "screenshots";
  std::filesystem::create_directories(shots);
  if (std::filesystem::exists(minimap))
    std::filesystem::copy_file(minimap, shots / "terrainExportMinimap.tga",
                               std::filesystem::copy_options::overwrite_existing);
}

// Pages of a 40 x 40 terrain rendered by File > Export Level: four pages in
// page column order, the progress at 0, 25, 50, 75 and 100, page (1, 0)
// drawn only in its left quarter (tile columns 33..40); a second export
// with the pages clean keeps the page files and writes the minimap again.
TEST_F(TerrainEditingGui, ExportLevelRendersFourPagesOnceAndTheMinimapEveryTime) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  mTerrainBuilder.Init();
  CTerrain* terrain = PlaceSampleTerrain();
  ASSERT_NE(terrain, nullptr) << mWorld.Entries();
  Edit("BuiltinTerrain.Size.width", wxVariant(40L));
  Edit("BuiltinTerrain.Size.height", wxVariant(40L));
  ASSERT_TRUE(PumpUntil([&] { return terrain->GetWidth() == 40 && terrain->GetHeight() == 40; }));
  Draw(3);
  ASSERT_TRUE(terrain->IsRttDirty());

  const std::filesystem::path textures = mFolder.path() / "harbour" / "levels" / "textures";
  const std::filesystem::path minimap =
      mFolder.path() / "harbour" / "levels" / "sprites" / "harbour_day_minimap.tga";
  // The pass alone writes the four pages, which the export then repacks:
  // page (1, 0) holds tile columns 33..40 in its left quarter, 256 of its
  // 1024 pixels, and is cleared right of them.
  std::filesystem::create_directories(textures);
  std::filesystem::create_directories(minimap.parent_path());
  STerrainExportPlace place;
  place.folder = (mFolder.path() / "harbour" / "levels").string();
  place.levelName = "harbour_day";
  ASSERT_TRUE(terrain->RenderTextures(place)) << mWorld.Entries();
  for (const char* name : {"harbour_day_RTT_0_0.tga", "harbour_day_RTT_0_1.tga", "harbour_day_RTT_1_0.tga",
                           "harbour_day_RTT_1_1.tga"})
    EXPECT_TRUE(std::filesystem::exists(textures / name)) << name;
  const boost::intrusive_ptr<orvane::video::CImage> right =
      CTerrain::ReadImageFile(wxString::FromUTF8((textures / "harbour_day_RTT_1_0.tga").string()));
  ASSERT_TRUE(right);
  ASSERT_EQ(right->getWidth(), 1024u);
  const orvane::video::SColor cleared = right->getPixel(1023, 512);
  int tilesMissing = 0;
  int beyondDrawn = 0;
  for (orvane::u32 y = 4; y < 1024; y += 16)
    for (orvane::u32 x = 2; x < 1024; x += 8) {
      const bool drawn = right->getPixel(x, y) != cleared;
      if (x < 252 && !drawn) ++tilesMissing;
      if (x > 260 && drawn) ++beyondDrawn;
    }
  EXPECT_EQ(tilesMissing, 0);
  EXPECT_EQ(beyondDrawn, 0);
  Choose(6007);
  Draw(2);
  EXPECT_EQ(terrain->GetPageProgress(), (std::vector<int>{0, 25, 50, 75, 100}));
  // Three pages were repacked into "harbour_day_RTT_1.tga" and removed;
  // page (0, 0) stays.
  EXPECT_TRUE(std::filesystem::exists(textures / "harbour_day_RTT_0_0.tga")) << mWorld.Entries();
  EXPECT_TRUE(std::filesystem::exists(textures / "harbour_day_RTT_1.tga")) << mWorld.Entries();
  EXPECT_TRUE(std::filesystem::exists(minimap));
  EXPECT_EQ(mWorld.Entries().find("Export terrain error"), std::string::npos) << mWorld.Entries();

  // The packed page holds the strips: its first slot rows are drawn.
  const boost::intrusive_ptr<orvane::video::CImage> packed =
      CTerrain::ReadImageFile(wxString::FromUTF8((textures / "harbour_day_RTT_1.tga").string()));
  ASSERT_TRUE(packed);
  int drawn = 0;
  for (orvane::u32 x = 0; x < 1024; x += 64) {
    const orvane::video::SColor colour = packed->getPixel(x, 100);
    if (colour.getRed() + colour.getGreen() + colour.getBlue() > 0) ++drawn;
  }
  EXPECT_EQ(drawn, 16);

  // Pages clean: the page files stay as they are, the minimap is written.
  ASSERT_TRUE(terrain->IsRttDirty()) << "no cliff faces: the pages stay marked";
  terrain->ClearRttDirty();
  const auto pageTime = std::filesystem::last_write_time(textures / "harbour_day_RTT_0_0.tga");
  std::filesystem::remove(minimap);
  Choose(6007);
  Draw(2);
  EXPECT_TRUE(std::filesystem::exists(textures / "harbour_day_RTT_0_0.tga"));
  EXPECT_EQ(std::filesystem::last_write_time(textures / "harbour_day_RTT_0_0.tga"), pageTime);
  EXPECT_TRUE(terrain->GetPageProgress().empty());
  EXPECT_TRUE(std::filesystem::exists(minimap));
  SaveScreenshot(mWindow, "terrainExportedFourPages.png");
}

// The level saved with its terrain after File > Export Level (pages and
// atlas written, so clean) exports from the command line: "-elvs" on the
// sample's solution exits 0, reports no stale page and no refusal, and the
// level file it writes holds the terrain's block as the window's terrain
// exports it: its maps and boxes, materials, records and vertices. The run
// has no GL driver, yet its tile set has its textures, so the cliff faces
// name the same atlas with the same coordinates.
TEST_F(TerrainEditingGui, CommandLineExportWritesTheSavedTerrainsBlockIntoTheLevelFile) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  mTerrainBuilder.Init();
  CTerrain* terrain = PlaceSampleTerrain();
  ASSERT_NE(terrain, nullptr) << mWorld.Entries();
  ASSERT_TRUE(terrain->GetTile(6, 6)->RaiseCliffs(63, 1));
  Draw(3);
  Choose(6007);
  Draw(2);
  ASSERT_FALSE(terrain->IsRttDirty()) << "the cliff faces' atlas was written" << mWorld.Entries();
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const std::filesystem::path levels = mFolder.path() / "harbour" / "levels";
  std::filesystem::path written;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(mFolder.path() / "harbour"))
    if (entry.path().filename() == "harbour_day.lvc") written = entry.path();
  ASSERT_FALSE(written.empty()) << mWorld.Entries();
  std::filesystem::remove(written);

  // The block of the terrain as it stands, pages clean: no file is touched.
  STerrainExportPlace place;
  place.folder = levels.string();
  place.levelName = "harbour_day";
  place.renderTextures = false;
  CMemoryStream block(1024);
  ASSERT_TRUE(terrain->ExportTo(block, place)) << mWorld.Entries();
  const std::string bytes(reinterpret_cast<const char*>(block.GetBuffer()),
                          static_cast<size_t>(block.GetSize()));
  // Its parts: u16 0, GX, GY, the heights, the cells, 16, BX, BY and the
  // boxes; then (after the materials and names) the face record count, the
  // ground records and, after the face records, the ground vertices.
  block.Seek(0);
  block.ReadShort();
  const int GX = static_cast<uint16_t>(block.ReadShort());
  const int GY = static_cast<uint16_t>(block.ReadShort());
  size_t at = 6 + 4 * static_cast<size_t>((GX + 1) * (GY + 1)) + static_cast<size_t>(GX * GY) + 1;
  const int BX = static_cast<unsigned char>(bytes[at]);
  const int BY = static_cast<unsigned char>(bytes[at + 1]);
  at += 2 + 24 * static_cast<size_t>(BX * BY);
  const std::string maps = bytes.substr(0, at);
  block.Seek(static_cast<int>(at));
  const int materials = static_cast<uint16_t>(block.ReadShort());
  const int pageMaterials = static_cast<uint16_t>(block.ReadShort());
  // The material count, the page count, the materials and the name count.
  const std::string materialBytes = bytes.substr(at, 4 + 8 * static_cast<size_t>(materials) + 2);
  block.Seek(static_cast<int>(at + 4 + 8 * static_cast<size_t>(materials)));
  const int names = static_cast<uint16_t>(block.ReadShort());
  std::vector<std::string> textureNames;
  for (int n = 0; n < names; ++n) {
    std::string name;
    block.ReadString(name);
    textureNames.push_back(name);
  }
  const int faceRecords = static_cast<uint16_t>(block.ReadShort());
  const size_t groundAt = static_cast<size_t>(block.GetPosition());
  const std::string groundRecords = bytes.substr(groundAt, 16 * 16 * 19);
  const std::string faceRecordBytes =
      bytes.substr(groundAt + 16 * 16 * 19, 19 * static_cast<size_t>(faceRecords));
  block.Seek(static_cast<int>(groundAt + 16 * 16 * 19 + 19 * static_cast<size_t>(faceRecords)));
  const int NG = block.ReadInt();
  const std::string groundVertices =
      bytes.substr(static_cast<size_t>(block.GetPosition()) - 4, 4 + 24 * static_cast<size_t>(NG));
  const std::string faceVertices = bytes.substr(static_cast<size_t>(block.GetPosition()) + 24 * NG);
  EXPECT_GT(faceRecords, 0) << "the raised tile's cliff faces";
  EXPECT_GE(NG, 17 * 17) << "every grid vertex once at least";
  // The faces name the atlas: a face material past the pages whose first
  // slot is a texture, and the atlas page among the names.
  ASSERT_GT(materials, pageMaterials) << "the faces have a material of their own";
  const size_t firstFaceTexture = 4 + 8 * static_cast<size_t>(pageMaterials);
  const int atlasId = static_cast<unsigned char>(materialBytes[firstFaceTexture]) |
                      static_cast<unsigned char>(materialBytes[firstFaceTexture + 1]) << 8;
  EXPECT_LT(atlasId, names) << "the faces' first layer names a texture";

  const std::filesystem::path program = mFolder.path();
  std::string out, err;
  const std::optional<int> status = lanthorn::test::RunEditor(
      {"-elvs", (mFolder.path() / "harbour" / "harbour.lvs").string()}, program,
      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"XDG_CONFIG_HOME", program.string()}},
      &out, &err);
  ASSERT_TRUE(status.has_value()) << out << err;
  EXPECT_EQ(*status, 0) << out << err;
  EXPECT_NE(out.find("*** Export Level levels\\harbour_day.lv ..."), std::string::npos) << out;
  EXPECT_EQ(out.find("could not be exported"), std::string::npos) << out;
  EXPECT_EQ(out.find("Export terrain error"), std::string::npos) << out;
  EXPECT_EQ(out.find("may be stale"), std::string::npos) << out;
  EXPECT_EQ(out.find("couldn't load tileset texture"), std::string::npos) << out;
  ASSERT_TRUE(std::filesystem::exists(written)) << out;
  std::ifstream in(written, std::ios::binary);
  const std::string level{std::istreambuf_iterator<char>(in), {}};
  const size_t mapsAt = level.find(maps);
  ASSERT_NE(mapsAt, std::string::npos) << "the height and collision maps and the boxes are in the level file";
  const size_t recordsAt = level.find(groundRecords, mapsAt + maps.size());
  ASSERT_NE(recordsAt, std::string::npos) << "the ground records follow them";
  const size_t verticesAt = level.find(groundVertices, recordsAt + groundRecords.size());
  EXPECT_NE(verticesAt, std::string::npos) << "and the ground vertices the records";
  // Without the window's driver the faces name the same atlas textures,
  // with the same materials, records and atlas coordinates.
  EXPECT_NE(level.find(materialBytes, mapsAt + maps.size()), std::string::npos)
      << "the materials as the window exports them";
  EXPECT_EQ(level.substr(recordsAt + groundRecords.size(), faceRecordBytes.size()), faceRecordBytes)
      << "the face records";
  if (verticesAt != std::string::npos) {
    EXPECT_EQ(level.substr(verticesAt + groundVertices.size(), faceVertices.size()), faceVertices)
        << "the face vertices";
  }
}
// The minimap of a 64 x 32 terrain at the origin with tile size 200: the
// camera looks down from 12800 on a view of 12800 x 12800, so the terrain
// fills the image's whole width and the middle half of its height. In the
// copied library the barrel's template asks for the minimap ("Visibility",
// "RenderInMinimap" true), the crate's says no and the others have no such
// component: placed beside the terrain, where the image stays cleared, the
// barrel shows and the crate does not. Afterwards every object, the grid and
// the camera are as they were. The minimap as written goes to
// screenshots/terrainMinimap64x32.tga.
TEST_F(TerrainEditingGui, TheMinimapShowsTheTerrainFromAboveAndTheObjectsThatAskForIt) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  const std::filesystem::path libraries = mFolder.path() / "harbour" / "libraries";
  auto insertAfter = [](const std::filesystem::path& file, const std::string& anchor, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const size_t at = content.find(anchor);
    if (at == std::string::npos) return false;
    content.insert(at + anchor.size(), text);
    std::ofstream(file, std::ios::binary) << content;
    return true;
  };
  ASSERT_TRUE(insertAfter(libraries / "harbour_components.xml", "<components>",
                          "\n\t<component name=\"Visibility\">\n\t\t<property type=\"bool\" "
                          "name=\"RenderInMinimap\" value=\"false\" />\n\t</component>"));
  auto addVisibility = [&](const std::string& name, const std::string& value) {
    std::ifstream in(libraries / "harbour_objects.xml", std::ios::binary);
    std::string content{std::istreambuf_iterator<char>(in), {}};
    in.close();
    const size_t object = content.find("<object name=\"" + name + "\"");
    const size_t base = content.find("<component name=\"Base\" />", object);
    if (object == std::string::npos || base == std::string::npos) return false;
    content.insert(base, "<component name=\"Visibility\"><p name=\"RenderInMinimap\" value=\"" + value +
                             "\" /></component>\n\t\t\t");
    std::ofstream(libraries / "harbour_objects.xml", std::ios::binary) << content;
    return true;
  };
  ASSERT_TRUE(addVisibility("Barrel", "true"));
  ASSERT_TRUE(addVisibility("Crate", "false"));

  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  mTerrainBuilder.Init();
  CTerrain* terrain = PlaceSampleTerrain();
  ASSERT_NE(terrain, nullptr) << mWorld.Entries();
  Edit("BuiltinTerrain.Size.width", wxVariant(64L));
  Edit("BuiltinTerrain.Size.height", wxVariant(32L));
  ASSERT_TRUE(PumpUntil([&] { return terrain->GetWidth() == 64 && terrain->GetHeight() == 32; }));
  CLevelObject* ground = CSelectionManager::GetSingleton()->GetFirstSelected();
  ASSERT_NE(ground, nullptr);
  ground->SetPosition(vector3df(0, 0, 0), true, false);
  CLevelObject* barrel = nullptr;
  CLevelObject* crate = nullptr;
  for (const auto& [id, object] : mWorld.mLevel.GetObjects()) {
    if (object->GetObjectName() == "Barrel01") barrel = object;
    if (object->GetObjectName() == "Crate01") crate = object;
  }
  ASSERT_NE(barrel, nullptr);
  ASSERT_NE(crate, nullptr);
  // Above the terrain's upper edge (y 3200), apart from each other.
  const auto placeAt = [](CLevelObject* object, const vector3df& world) {
    vector3df local = world;
    if (const CLevelObject* parent = object->GetParent(); parent != nullptr && parent->GetSceneNode() != nullptr)
      local -= parent->GetSceneNode()->getAbsolutePosition();
    object->SetPosition(local, true, false);
  };
  placeAt(barrel, vector3df(-3000, 4800, 0));
  placeAt(crate, vector3df(3000, 4800, 0));
  Draw(3);
  std::map<int, bool> shown;
  for (const auto& [id, object] : mWorld.mLevel.GetObjects())
    if (object->GetSceneNode() != nullptr) shown[id] = object->GetSceneNode()->isVisible();
  const orvane::scene::CCameraSceneNodePtr camera =
      CMainOrvaneDevice::GetSingleton()->GetSceneManager()->getActiveCamera();
  ASSERT_TRUE(camera);
  const auto cameraState = [&] {
    return std::make_tuple(camera->getPosition(), camera->getTarget(), camera->getUpVector(),
                           camera->isOrthogonal(), camera->getAspectRatio(), camera->getOrthoHalfHeight(),
                           camera->getFarValue());
  };
  const auto cameraBefore = cameraState();
  const bool gridShown = mWindow->GetGrid()->isVisible();

  terrain->ClearRttDirty();
  STerrainExportPlace place;
  place.folder = (mFolder.path() / "harbour" / "levels").string();
  place.levelName = "harbour_day";
  // The export makes the folder before the pass.
  std::filesystem::create_directories(mFolder.path() / "harbour" / "levels" / "sprites");
  ASSERT_TRUE(terrain->RenderTextures(place)) << mWorld.Entries();
  const std::filesystem::path file = mFolder.path() / "harbour" / "levels" / "sprites" / "harbour_day_minimap.tga";
  const boost::intrusive_ptr<orvane::video::CImage> minimap =
      CTerrain::ReadImageFile(wxString::FromUTF8(file.string()));
  ASSERT_TRUE(minimap) << mWorld.Entries();
  ASSERT_EQ(minimap->getWidth(), 512u);
  ASSERT_EQ(minimap->getHeight(), 512u);
  const std::filesystem::path shots =
      std::filesystem::path(platform::files::GetExecutableFolder()) / "screenshots";
  std::filesystem::create_directories(shots);
  std::filesystem::copy_file(file, shots / "terrainMinimap64x32.tga",
                             std::filesystem::copy_options::overwrite_existing);

  // What the pass cleared the image to: the corner, beside the terrain.
  const orvane::video::SColor cleared = minimap->getPixel(0, 0);
  const auto drawn = [&](int x, int y) {
    return minimap->getPixel(static_cast<orvane::u32>(x), static_cast<orvane::u32>(y)) != cleared;
  };
  // The terrain's rows 128..383 are drawn across the whole width; the rows
  // above and below stay cleared but where the barrel stands.
  int terrainMissing = 0;
  int outsideDrawn = 0;
  for (int y = 2; y < 512; y += 8)
    for (int x = 2; x < 512; x += 8) {
      if (y > 130 && y < 381 && !drawn(x, y)) ++terrainMissing;
      if ((y < 126 || y > 385) && drawn(x, y)) ++outsideDrawn;
    }
  EXPECT_EQ(terrainMissing, 0);
  // The pixels around a world point: x from -6400 at the left edge; y from
  // -6400 at one edge, which one being the image file's row order.
  auto near = [&](const vector3df& world) {
    const int px = static_cast<int>((world.X + 6400) / 12800 * 512);
    const int fromBottom = static_cast<int>((world.Y + 6400) / 12800 * 512);
    int count = 0;
    for (const int py : {fromBottom, 511 - fromBottom})
      for (int y = std::max(py - 12, 0); y <= std::min(py + 12, 511); ++y)
        for (int x = std::max(px - 12, 0); x <= std::min(px + 12, 511); ++x)
          if (drawn(x, y)) ++count;
    return count;
  };
  EXPECT_GT(near(barrel->GetSceneNode()->getAbsolutePosition()), 0) << "the barrel asks for the minimap";
  EXPECT_EQ(near(crate->GetSceneNode()->getAbsolutePosition()), 0) << "the crate says no";
  EXPECT_LE(outsideDrawn, 4) << "only the barrel beside the terrain";

  EXPECT_EQ(cameraState(), cameraBefore);
  EXPECT_EQ(mWindow->GetGrid()->isVisible(), gridShown);
  for (const auto& [id, visible] : shown) {
    const auto found = mWorld.mLevel.GetObjects().find(id);
    ASSERT_NE(found, mWorld.mLevel.GetObjects().end());
    EXPECT_EQ(found->second->GetSceneNode()->isVisible(), visible) << id;
  }

  // The top viewport, looking from the same height at the same square with
  // what the minimap draws shown (the terrain and the barrel), shows the
  // minimap's picture: ImageMagick's compare of the written minimap with the
  // square of the viewport around the origin, brought to 512 pixels.
  for (const auto& [id, object] : mWorld.mLevel.GetObjects())
    if (object->GetSceneNode() != nullptr) object->GetSceneNode()->setVisible(object == barrel);
  terrain->GetSceneNode()->setVisible(true);
  if (orvane::scene::ISceneNode* selection = ground->GetSelectionNode()) selection->setVisible(false);
  mWindow->GetGrid()->setVisible(false);
  terrain->SetGridDetail(0);
  CLevelWindow* top = mWindow->GetLevelWindow(3);
  CEditorCamera* topCamera = top->GetCamera();
  ASSERT_TRUE(topCamera->isOrthogonal()) << "the layout's top viewport";
  topCamera->setFarValue(25600);
  topCamera->setPosition(vector3df(0, 0, 12800));
  topCamera->setTarget(vector3df(0, 0, 0));
  topCamera->setUpVector(vector3df(0, 1, 0));
  topCamera->setOrthoHalfHeight(6400);
  top->GetCanvas()->RequestDraw();
  ASSERT_TRUE(DrawUntil([&] { return !top->GetCanvas()->IsDrawPending(); }));
  const std::vector<lanthorn::test::Rgb> view = lanthorn::test::sample_view::CanvasPixels(top->GetCanvas());
  const wxSize size = top->GetCanvas()->GetClientSize();
  ASSERT_EQ(view.size(), static_cast<size_t>(size.x) * static_cast<size_t>(size.y));
  ASSERT_GE(size.x, size.y);
  std::string square = "P6 " + std::to_string(size.y) + " " + std::to_string(size.y) + " 255\n";
  for (int y = 0; y < size.y; ++y)
    for (int x = (size.x - size.y) / 2; x < (size.x - size.y) / 2 + size.y; ++x) {
      const lanthorn::test::Rgb& c = view[static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)];
      square += {static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    }
  const std::filesystem::path topView = shots / "terrainMinimapTopView.ppm";
  lanthorn::test::WriteAll(topView, square);
  // Pixels further apart than a tenth of the range, counted.
  FILE* pipe = popen(("compare -metric AE -fuzz 10% '" + file.string() + "' '" + topView.string() +
                      "[512x512!]' null: 2>&1")
                         .c_str(),
                     "r");
  ASSERT_NE(pipe, nullptr);
  char text[64] = {};
  const size_t got = fread(text, 1, sizeof text - 1, pipe);
  pclose(pipe);
  const long differing = std::strtol(std::string(text, got).c_str(), nullptr, 10);
  EXPECT_LT(differing, 512 * 512 / 50) << "compare said: " << std::string(text, got);
}
// With Raise chosen, the mouse over the terrain shows the brush's outline
// in the level view: the pixels around the hovered corner turn towards the
// outline's green (alpha 100), and the ground away from it stays.
TEST_F(TerrainEditingGui, HoveringTheTerrainWithABrushShowsItsOutline) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  mTerrainBuilder.Init();
  CTerrain* terrain = PlaceSampleTerrain();
  ASSERT_NE(terrain, nullptr) << mWorld.Entries();
  Choose(6087);
  ASSERT_TRUE(mTerrainBuilder.IsEditing());
  CTerrainBrush* brush = mTerrainBuilder.GetBrush();
  ASSERT_NE(brush, nullptr);
  wxBitmapButton* raise = nullptr;
  for (wxBitmapButton* button : Tools()->GetCommandButtons())
    if (button->GetId() == CTerrainBuilderToolsPage::kCommandButtonId + 1) raise = button;
  ASSERT_NE(raise, nullptr);
  Press(raise);
  ASSERT_EQ(brush->GetCommandId(), 1);
  const orvane::video::SColor green = brush->GetOutlineColour();
  ASSERT_EQ(green.color, orvane::video::SColor(100, 0, 255, 0).color);

  // A row in view away from the quay, which lies on the terrain's middle
  // rows: the brush over its middle, the ground compared at its end.
  wxRect canvas(Perspective()->GetClientSize());
  canvas.Deflate(8);
  int row = 0;
  std::vector<wxPoint> hovered, away;
  for (int candidate : {3, 4, 2, 13, 14, 5, 12}) {
    hovered = AlongRow(terrain, candidate, 8, 8);
    away = AlongRow(terrain, candidate, 3, 3);
    if (canvas.Contains(hovered[0]) && canvas.Contains(away[0]) && std::abs(hovered[0].x - away[0].x) > 30) {
      row = candidate;
      break;
    }
  }
  ASSERT_NE(row, 0) << "no row of the terrain in view";
  // The terrain's node rebuilds what the placing changed in its frame step.
  for (int i = 0; i < 5; ++i) {
    Perspective()->RequestDraw();
    Draw(1);
  }
  const std::vector<lanthorn::test::Rgb> before = lanthorn::test::sample_view::CanvasPixels(Perspective());
  const int width = Perspective()->GetClientSize().x;
  const auto at = [width](const std::vector<lanthorn::test::Rgb>& pixels, wxPoint p) {
    return pixels[static_cast<size_t>(p.y) * width + p.x];
  };

  Mouse(wxEVT_MOTION, hovered[0]);
  std::vector<lanthorn::test::Rgb> after;
  const lanthorn::test::Rgb ground = at(before, hovered[0]);
  EXPECT_TRUE(DrawUntil([&] {
    Perspective()->RequestDraw();
    after = lanthorn::test::sample_view::CanvasPixels(Perspective());
    const lanthorn::test::Rgb now = at(after, hovered[0]);
    return now.g >= ground.g + 20 && now.r <= ground.r + 6 && now.b <= ground.b + 6;
  })) << "the hovered corner's pixel stays "
      << ground.r << ", " << ground.g << ", " << ground.b << "; the outline has " << brush->GetTargetCount()
      << " targets, " << dynamic_cast<CTerrainBrushSceneNode*>(brush->GetNode().get())->GetIndexCount()
      << " indices, parent " << (brush->GetNode()->getParent() == terrain->GetSceneNode().get())
      << ", visible " << brush->GetNode()->isTrulyVisible() << "\n"
      << mWorld.Entries();
  SaveScreenshot(mWindow, "terrainBrushOutline.png");
  ASSERT_NE(brush->GetHoveredTile(), nullptr);
  EXPECT_EQ(brush->GetHoveredTile()->GetRow(), row);
  const lanthorn::test::Rgb still = at(before, away[0]), now = at(after, away[0]);
  EXPECT_EQ(std::make_tuple(now.r, now.g, now.b), std::make_tuple(still.r, still.g, still.b))
      << "the ground away from the brush";

  Choose(6085);
  EXPECT_FALSE(mTerrainBuilder.IsEditing());
  mTerrainBuilder.SetCurrentTerrain(nullptr);
}

}  // namespace terrain_gui
