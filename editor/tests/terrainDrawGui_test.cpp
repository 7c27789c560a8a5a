// A painted terrain in the running main window: a copy of the harbour
// sample whose level gets a 16 x 16 "Ground" terrain painted with the
// sample tile set's two ground tiles (which share the grey ground texture)
// and, on a strip, its cliff rock (another texture), and saved with its
// ".terr" file, opened
// again through File > Open Level; the perspective viewport shows each
// tile's texture where it was painted, the grid at detail 3 and the
// wireframe switch change the picture, and File > Save Level writes the
// same ".terr" bytes. The pictures go to screenshots/terrainPainted.png,
// terrainWithGrid.png and terrainWireframe.png.
#include <cmath>
#include <filesystem>
#include <string>

#include <wx/propgrid/manager.h>

#include "Components/BaseProperty.h"
#include "Components/ScalarProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/ObjectPropertiesGrid.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "mainWindowFixture.h"
#include "openboxSession.h"
#include "sampleViewFixture.h"

namespace terrain_draw_gui {

namespace fs = std::filesystem;
using lanthorn::test::Rgb;
using orvane::core::vector3df;

// The mean colour of a tile type's square (its first full-corner variation)
// in its texture's texels.
Rgb SquareColour(const CTile* type) {
  const CTileBase* base = type->m_Bases[15].empty() ? nullptr : type->m_Bases[15][0];
  if (base == nullptr || !type->m_Image) return {-1, -1, -1};
  const orvane::core::dimension2du size = type->m_Image->getDimension();
  const int x0 =
      static_cast<int>(std::min(base->m_UV[0].X, base->m_UV[2].X) * static_cast<float>(size.Width));
  const int x1 =
      static_cast<int>(std::max(base->m_UV[0].X, base->m_UV[2].X) * static_cast<float>(size.Width));
  const int y0 =
      static_cast<int>(std::min(base->m_UV[0].Y, base->m_UV[2].Y) * static_cast<float>(size.Height));
  const int y1 =
      static_cast<int>(std::max(base->m_UV[0].Y, base->m_UV[2].Y) * static_cast<float>(size.Height));
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const orvane::video::SColor texel =
          type->m_Image->getPixel(static_cast<orvane::u32>(x), static_cast<orvane::u32>(y));
      r += texel.getRed();
      g += texel.getGreen();
      b += texel.getBlue();
      ++n;
    }
  if (n == 0) return {-1, -1, -1};
  return {static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

int Distance(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

class TerrainDrawGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  // The main window goes first, then the window manager, then the
  // toolkit's windows.
  void TearDown() override {
    MainWindow::SetFrameClock(nullptr);
    MainWindow::SetFocusSource(nullptr);
    delete mWindow;
    mWindow = nullptr;
    if (wxTheApp) wxTheApp->Yield(true);
    m_windowManager.End(mFolder.path() / "borders",
                        [this](const std::function<bool()>& done) { return PumpUntil(done); });
    StopWindows();
  }

  CObjectPropertiesGridManager* Properties() const {
    return mWindow->GetObjectProperties()->GetGridManager();
  }
  wxPGProperty* RowOf(const wxString& name) const {
    CObjectPropertiesGrid* page = Properties()->GetCurrentGrid();
    return page != nullptr ? page->GetPropertyByName(name) : nullptr;
  }
  void Edit(const wxString& name, const wxVariant& value) {
    ASSERT_TRUE(PumpUntil([&] { return RowOf(name) != nullptr; })) << "no row " << name;
    ASSERT_TRUE(Properties()->GetGrid()->ChangePropertyValue(RowOf(name), value)) << name;
  }
  void Command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(mWindow);
    mWindow->ProcessWindowEvent(event);
  }
  static CTerrain* TerrainOf(CLevelObject* object) {
    return object != nullptr ? dynamic_cast<CTerrain*>(object->GetBuiltinObject(BUILTIN_TERRAIN)) : nullptr;
  }
  CLevelObject* FindGround() {
    std::vector<CLevelObject*> objects;
    mWorld.mLevel.GetAllObjects(objects, nullptr);
    for (CLevelObject* object : objects)
      if (TerrainOf(object) != nullptr) return object;
    return nullptr;
  }
  fs::path LevelFile() const { return mFolder.path() / "harbour" / "levels" / "harbour_day.lv"; }
  fs::path SampleTileSet() const {
    return mFolder.path() / "harbour" / "content" / "common" / "terrain" / "harbour_tiles.bdae";
  }
  // The screen point of a tile's centre in the perspective viewport.
  wxPoint CentreOf(CTerrain* terrain, int column, int row) {
    const CTerrainTile* tile = terrain->GetTile(column, row);
    const float s = terrain->GetTileSize();
    vector3df local(tile->GetOriginX() + s / 2, tile->GetOriginY() - s / 2, 0.0f);
    terrain->GetSceneNode()->getAbsoluteTransformation().transformVect(local);
    return ScreenOf(local);
  }
  // The pixels of the viewport that differ from another picture of it.
  // The perspective viewport drawn once more and read back from the
  // driver, row by row.
  std::vector<Rgb> ReadPerspective() {
    mDevice.Animate(16);
    Perspective()->Render();
    const wxSize size = Perspective()->GetClientSize();
    lanthorn::test::Pixels pixels(size.x, size.y);
    EXPECT_TRUE(pixels.Read(*mDevice.GetVideoDriver()));
    std::vector<Rgb> out;
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x) out.push_back(pixels.At(x, y));
    return out;
  }
  static size_t Changed(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    size_t changed = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) changed += a[i] == b[i] ? 0 : 1;
    return changed;
  }

  CTerrainBuilderManager mTerrainBuilder;
  lanthorn::test::COpenboxSession m_windowManager;
};

TEST_F(TerrainDrawGui, PaintedTerrainShowsItsTexturesGridAndWireframeAndSavesItsFileAgain) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  ASSERT_NO_FATAL_FAILURE(m_windowManager.Start(mFolder.path() / "openbox"));
  OpenTheSample([this] { mTerrainBuilder.Init(); });
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(mTerrainBuilder.GetMaterial(0)) << mWorld.Entries();

  // The test copy: the "Ground" template placed by a click on the quay,
  // 16 x 16 with the sample's tile set, lit from above, painted.
  ASSERT_TRUE(mWorld.mObjects.SelectTemplateByName("Ground"));
  mWorld.mSettings.SetInsertObjectTemplate(true);
  ASSERT_TRUE(DrawLaidOut(3)) << "the perspective viewport was never laid out";
  LeftClick(ScreenOf(vector3df(0.0f, 0.0f, 100.0f)));
  mWorld.mSettings.SetInsertObjectTemplate(false);
  CLevelObject* ground = CSelectionManager::GetSingleton()->GetFirstSelected();
  ASSERT_NE(TerrainOf(ground), nullptr) << mWorld.Entries();
  Edit("BuiltinTerrain.Size.width", wxVariant(16L));
  Edit("BuiltinTerrain.Size.height", wxVariant(16L));
  Edit("BuiltinTerrain.Tileset", wxVariant(wxString::FromUTF8(SampleTileSet().string())));
  CTerrain* terrain = TerrainOf(ground);
  ASSERT_EQ(terrain->GetWidth(), 16);
  ASSERT_NE(terrain->GetTileSet(), nullptr) << mWorld.Entries();
  CBaseProperty* light = ground->GetTemplate()->FindProperty("Light direction", "BuiltinTerrain");
  ASSERT_NE(light, nullptr);
  light->AsVector3d()->SetValue(vector3df(0.0f, 0.0f, -1.0f));
  terrain->OnPropertyChanged(light);
  CTile* ground01 = terrain->GetTileSet()->FindTile("Ground01");
  CTile* ground02 = terrain->GetTileSet()->FindTile("Ground02");
  CTile* rock = terrain->GetTileSet()->FindTile("CliffDetail");
  ASSERT_NE(ground01, nullptr);
  ASSERT_NE(ground02, nullptr);
  ASSERT_NE(rock, nullptr);
  // Columns 1-6 the first ground, 7-11 the second, 12-16 the rock.
  for (int c = 1; c <= 16; ++c)
    for (int r = 1; r <= 16; ++r) {
      terrain->GetTile(c, r)->SetLayer(c <= 6 ? ground01 : c <= 11 ? ground02 : rock, 15, 0, 0, 0);
      terrain->GetTile(c, r)->MarkDirty();
    }
  ASSERT_TRUE(mWorld.mLevel.Save(false)) << mWorld.Entries();
  const fs::path side =
      LevelFile().parent_path() /
      CTerrain::SideFileName("harbour_day", ground->GetId(), ground->GetObjectName()).utf8_string();
  ASSERT_TRUE(fs::exists(side)) << side;
  const std::string saved = lanthorn::test::ReadAll(side);
  ASSERT_EQ(saved.size() > 4 ? saved.substr(0, 4) : saved, std::string("\x10\x00\x10\x00", 4));

  // Opened again through File > Open Level.
  {
    lanthorn::test::ScriptedDialogs dialogs;
    dialogs.answer = platform::dialogs::Answer::No;
    dialogs.paths = {LevelFile().string()};
    Command(MainWindow::ID_OPEN_LEVEL);
  }
  ground = FindGround();
  ASSERT_NE(ground, nullptr) << mWorld.Entries();
  terrain = TerrainOf(ground);
  ASSERT_EQ(terrain->GetWidth(), 16);
  ASSERT_NE(terrain->GetTileSet(), nullptr);
  EXPECT_EQ(terrain->GetTile(3, 3)->GetLayerTile(0)->m_Name, "Ground01");
  EXPECT_EQ(terrain->GetTile(9, 3)->GetLayerTile(0)->m_Name, "Ground02");
  EXPECT_EQ(terrain->GetTile(14, 3)->GetLayerTile(0)->m_Name, "CliffDetail");
  EXPECT_EQ(terrain->GetUnreadFileName(), "");
  CSelectionManager::GetSingleton()->ClearSelection();
  // The quay and its props stand over most of the terrain: they are hidden
  // while the terrain's pixels are read.
  std::vector<CLevelObject*> objects;
  mWorld.mLevel.GetAllObjects(objects, nullptr);
  for (CLevelObject* object : objects)
    if (object != ground && object->GetSceneNode() != nullptr) object->GetSceneNode()->setVisible(false);
  Perspective()->RequestDraw();
  Draw(4);

  const Rgb groundColour = SquareColour(terrain->GetTileSet()->FindTile("Ground01"));
  const Rgb rockColour = SquareColour(terrain->GetTileSet()->FindTile("CliffDetail"));
  ASSERT_GT(Distance(groundColour, rockColour), 60) << "the ground and the rock look alike";
  EXPECT_LT(Distance(SquareColour(terrain->GetTileSet()->FindTile("Ground02")), groundColour), 30);
  // The rock's brown and the ground's grey both show, each on the side of
  // the view where its tiles project.
  const wxPoint rockSide = CentreOf(terrain, 14, 8);
  const wxPoint groundSide = CentreOf(terrain, 4, 8);
  ASSERT_GT(std::abs(rockSide.x - groundSide.x), 40) << rockSide.x << " and " << groundSide.x;
  const std::vector<Rgb> view = ReadPerspective();
  const int width = Perspective()->GetClientSize().x;
  long brownCount = 0, brownX = 0, greyCount = 0, greyX = 0;
  for (size_t i = 0; i < view.size(); ++i) {
    const Rgb& pixel = view[i];
    const int x = static_cast<int>(i % static_cast<size_t>(width));
    if (Distance(pixel, rockColour) < 60 && pixel.r > pixel.b + 25) {
      ++brownCount;
      brownX += x;
    } else if (std::abs(pixel.r - pixel.b) < 20 && std::abs(pixel.r - pixel.g) < 20 && pixel.r > 110) {
      ++greyCount;
      greyX += x;
    }
  }
  ASSERT_GT(brownCount, static_cast<long>(CanvasArea() / 20)) << "the rock shows";
  ASSERT_GT(greyCount, static_cast<long>(CanvasArea() / 20)) << "the ground shows";
  const bool rockLeft = rockSide.x < groundSide.x;
  EXPECT_EQ(brownX / brownCount < greyX / greyCount, rockLeft)
      << "brown around x " << brownX / brownCount << ", grey around x " << greyX / greyCount;
  SaveScreenshot(mWindow, "terrainPainted.png");
  const std::vector<Rgb> painted = ReadPerspective();

  // The grid at detail 3, in the settings' colours.
  terrain->SetGridColour(1, orvane::video::SColor(255, 255, 255, 255));
  terrain->SetGridColour(2, orvane::video::SColor(255, 255, 255, 0));
  terrain->SetGridColour(3, orvane::video::SColor(255, 0, 255, 255));
  terrain->SetGridDetail(3);
  Perspective()->RequestDraw();
  Draw(3);
  const std::vector<Rgb> gridded = ReadPerspective();
  EXPECT_GT(Changed(painted, gridded), CanvasArea() / 200) << "the grid lines show";
  SaveScreenshot(mWindow, "terrainWithGrid.png");

  terrain->SetGridDetail(0);
  terrain->SetWireframe(true);
  Perspective()->RequestDraw();
  Draw(3);
  const std::vector<Rgb> wireframe = ReadPerspective();
  EXPECT_GT(Changed(painted, wireframe), CanvasArea() / 50) << "the tiles' insides are no longer filled";
  SaveScreenshot(mWindow, "terrainWireframe.png");
  terrain->SetWireframe(false);

  // File > Save Level writes the same tiles again.
  Command(MainWindow::ID_SAVE_LEVEL);
  EXPECT_EQ(lanthorn::test::ReadAll(side), saved) << mWorld.Entries();
}

}  // namespace terrain_draw_gui
