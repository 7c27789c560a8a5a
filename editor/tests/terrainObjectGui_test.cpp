// A terrain in the running main window over a copy of the harbour sample:
// the "Ground" template placed with the "Insert Object Template" tool, its
// "Size" and "Tileset" set in Object Properties, a click on it selecting it
// through the terrain's own ray test, and Ctrl+Z taking back a paint stroke.
// The main window with the terrain selected goes to
// screenshots/terrainSelectedWithItsProperties.png.
#include <chrono>
#include <filesystem>
#include <functional>

#include <wx/propgrid/manager.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Components/BaseProperty.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogWindow.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TileSet/TileSet.h"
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

}  // namespace terrain_gui
