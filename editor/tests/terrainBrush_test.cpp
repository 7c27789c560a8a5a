// Terrain editing without a window: the builder manager's terrain mode,
// mouse and key routing, the brush's targets, stroke events and outline,
// and the brush commands, each stroke being one undo record.
#include "TerrainBuilder/TerrainBrush.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "IO/MemoryStream.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "TerrainBuilder/TerrainBrushCommands.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainBuilderWindow.h"
#include "builtinFixture.h"
#include "tbx/core/event.h"
#include "terrainFixture.h"

namespace terrainBrushTest {
namespace {

using lanthorn::test::CTerrainFixture;
using orvane::core::line3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// The canvas of these tests looks straight down: a canvas point is the
// world point (x, y) below it.
class CTopDownTerrainView : public ITerrainBuilderView {
 public:
  bool IsCtrlDown() const override { return ctrl; }
  void SendCameraEvent(const tbx::CoreEvent& event) override { cameraEvents.push_back(event.mType); }
  bool GetPickRay(int x, int y, line3df& ray) const override {
    if (aimed) {
      ray = *aimed;
      return true;
    }
    ray = line3df(vector3df(static_cast<float>(x), static_cast<float>(y), 5000.0f),
                  vector3df(static_cast<float>(x), static_cast<float>(y), -5000.0f));
    return true;
  }
  bool GetCameraPosition(vector3df& position) const override {
    position = vector3df(0.0f, 0.0f, 1000.0f);
    return true;
  }

  bool ctrl = false;
  std::vector<int> cameraEvents;
  // A ray of the test's own, whatever the point: to reach a cliff's face.
  std::optional<line3df> aimed;
};

class CRecordingToolsPage : public ITerrainToolsPage {
 public:
  void RebuildTileButtons() override { ++rebuilds; }
  void OpenColourPicker(int index) override { opened.push_back(index); }
  void ShowPickedColour(SColor colour) override { shown.push_back(colour.color); }

  int rebuilds = 0;
  std::vector<int> opened;
  std::vector<uint32_t> shown;
};

class TerrainBrushTest : public CTerrainFixture {
 protected:
  TerrainBrushTest() {
    m_manager.Init();
    m_manager.SetView(&m_view);
    m_manager.SetToolsPage(&m_page);
  }

  // A width x height terrain, current and in terrain mode.
  void Edit(int width, int height) {
    Resize(width, height);
    m_manager.SetCurrentTerrain(m_terrain.get());
    m_manager.StartEditing();
  }
  CTerrainBrush& Brush() { return *m_manager.GetBrush(); }

  // The canvas point over corner k of a tile, a fifth of the way to the
  // tile's centre so that the pick finds that tile and corner.
  static void PointOver(const CTerrainTile* tile, int corner, int& x, int& y) {
    const vector3df at = tile->GetCornerPosition(corner, false);
    const vector3df centre = (tile->GetCornerPosition(3, false) + tile->GetCornerPosition(12, false)) * 0.5f;
    const vector3df p = at + (centre - at) * 0.2f;
    x = static_cast<int>(std::lround(p.X));
    y = static_cast<int>(std::lround(p.Y));
  }
  void Mouse(int type, int button, int x, int y, float wheel = 0.0f) {
    tbx::MouseEvent event(static_cast<uint16_t>(type));
    event.mButton = button;
    event.mPosition.x = static_cast<int16_t>(x);
    event.mPosition.y = static_cast<int16_t>(y);
    event.mWheelDelta = wheel;
    m_manager.OnMouseEvent(event);
  }
  void MoveOver(const CTerrainTile* tile, int corner) {
    m_view.aimed.reset();
    int x = 0;
    int y = 0;
    PointOver(tile, corner, x, y);
    Mouse(tbx::IET_MOUSE_MOVED, -1, x, y);
  }
  // Hovers the corner and rebuilds the targets there.
  void Hover(const CTerrainTile* tile, int corner) {
    MoveOver(tile, corner);
    Brush().UpdateTargets({Brush().GetMouseX(), Brush().GetMouseY(), false});
    ASSERT_EQ(Brush().GetHoveredTile(), tile);
    ASSERT_EQ(Brush().GetHoveredCorner(), corner);
  }
  void Wheel(float delta) {
    Mouse(tbx::IET_MOUSE_WHEEL, -1, Brush().GetMouseX(), Brush().GetMouseY(), delta);
  }
  // A press over the corner, a move across each further tile and the
  // release, with the frame updates the terrain node would run.
  void Stroke(std::vector<std::pair<CTerrainTile*, int>> path) {
    MoveOver(path.front().first, path.front().second);
    Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, Brush().GetMouseX(), Brush().GetMouseY());
    m_terrain->UpdateStroke();
    for (size_t i = 1; i < path.size(); ++i) {
      MoveOver(path[i].first, path[i].second);
      m_terrain->UpdateStroke();
    }
    Mouse(tbx::IET_MOUSE_BTN_UP, 0, Brush().GetMouseX(), Brush().GetMouseY());
    m_terrain->UpdateStroke();
  }
  void Use(int command, std::initializer_list<int> ints = {}, int radius = 0) {
    Brush().SetCommand(command);
    Brush().SetRadius(radius);
    int i = 0;
    for (int value : ints) Brush().SetIntValue(i++, value);
    Brush().MarkDirty();
  }
  bool Key(wxEventType type, int code) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    if (type == wxEVT_KEY_DOWN)
      m_manager.OnKeyDown(event);
    else
      m_manager.OnKeyUp(event);
    return event.GetSkipped();
  }
  // Every tile's record of the given parts, in grid order.
  std::vector<unsigned char> Snapshot(uint32_t parts) const {
    CMemoryStream stream(1024);
    for (int c = 1; c <= m_terrain->GetWidth(); ++c)
      for (int r = 1; r <= m_terrain->GetHeight(); ++r) Tile(c, r)->Write(stream, parts);
    for (int c = 0; c <= m_terrain->GetWidth(); ++c)
      for (int r = 0; r <= m_terrain->GetHeight(); ++r) stream.WriteFloat(*m_terrain->GetHeightCell(c, r));
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
  }
  // The stroke's record undoes to `before` and redoes to `after`; with
  // `only`, no record lies before it.
  void ExpectOneRecord(const std::vector<unsigned char>& before, uint32_t parts, bool only = true) {
    const std::vector<unsigned char> after = Snapshot(parts);
    ASSERT_TRUE(m_undo.Undo());
    EXPECT_TRUE(Snapshot(parts) == before);
    if (only) {
      EXPECT_FALSE(m_undo.Undo());
    }
    ASSERT_TRUE(m_undo.Redo());
    EXPECT_TRUE(Snapshot(parts) == after);
  }
  // The first face tile of the grid's tiles' sides, in grid order.
  CTerrainTile* FirstFace() const {
    for (int c = 1; c <= m_terrain->GetWidth(); ++c)
      for (int r = 1; r <= m_terrain->GetHeight(); ++r)
        for (int side = 0; side < 6; ++side)
          for (int level = kMinTileLevel; level <= kMaxTileLevel; ++level)
            if (CTerrainTile* face = Tile(c, r)->GetFace(side, level); face != nullptr && face->IsFace())
              return face;
    return nullptr;
  }
  // Hovers a face tile: the first ray of a few through a point of the face
  // near its corner 3 that the terrain's pick answers with that face.
  void HoverFace(CTerrainTile* face) {
    const vector3df at = face->GetCornerPosition(3, true);
    const vector3df centre = (at + face->GetCornerPosition(6, true) + face->GetCornerPosition(9, true) +
                              face->GetCornerPosition(12, true)) *
                             0.25f;
    const vector3df aim = at + (centre - at) * 0.3f;
    static int moves = 0;
    for (const vector3df& way :
         {vector3df(1, 0, 0.2f), vector3df(-1, 0, 0.2f), vector3df(0, 1, 0.2f), vector3df(0, -1, 0.2f),
          vector3df(1, 1, 0.3f), vector3df(-1, -1, 0.3f), vector3df(1, -1, 0.3f), vector3df(-1, 1, 0.3f)}) {
      m_view.aimed = line3df(aim + way * 300.0f, aim - way * 300.0f);
      ++moves;
      Mouse(tbx::IET_MOUSE_MOVED, -1, moves, 0);
      Brush().UpdateTargets({Brush().GetMouseX(), Brush().GetMouseY(), false});
      if (Brush().GetHoveredTile() == face) return;
    }
    FAIL() << "no ray hovers the face";
  }
  // A press and release where the brush hovers, one event.
  void Click() {
    Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, Brush().GetMouseX(), Brush().GetMouseY());
    m_terrain->UpdateStroke();
    Mouse(tbx::IET_MOUSE_BTN_UP, 0, Brush().GetMouseX(), Brush().GetMouseY());
    m_terrain->UpdateStroke();
  }
  std::map<std::pair<int, int>, int> TargetCounts() const {
    std::map<std::pair<int, int>, int> counts;
    for (const STerrainBrushTarget& target : m_manager.GetBrush()->GetTargets())
      ++counts[{target.tile->GetColumn(), target.tile->GetRow()}];
    return counts;
  }

  CTopDownTerrainView m_view;
  CRecordingToolsPage m_page;
  CTerrainBuilderManager m_manager;
};

constexpr uint32_t kAllTileParts = 0xFFF;

// ---- the manager ----

TEST_F(TerrainBrushTest, TerrainModeBindsTheBrushToTheCurrentTerrain) {
  Resize(6, 6);
  m_manager.SetCurrentTerrain(m_terrain.get());
  EXPECT_EQ(Brush().GetTerrain(), nullptr);
  EXPECT_EQ(m_page.rebuilds, 1);
  m_manager.StartEditing();
  EXPECT_TRUE(m_manager.IsEditing());
  EXPECT_EQ(Brush().GetTerrain(), m_terrain.get());
  m_manager.StopEditing();
  EXPECT_FALSE(m_manager.IsEditing());
  // No current terrain: the mouse does nothing at all and keys are left to others.
  m_manager.SetCurrentTerrain(nullptr);
  m_manager.StartEditing();
  Mouse(tbx::IET_MOUSE_MOVED, -1, 10, 10);
  Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, 10, 10);
  EXPECT_TRUE(m_view.cameraEvents.empty());
  EXPECT_FALSE(m_manager.IsStrokeActive());
  EXPECT_TRUE(Key(wxEVT_KEY_DOWN, 'Q'));
  EXPECT_FALSE(m_manager.IsParamKeyHeld(0));
}

TEST_F(TerrainBrushTest, OnlyTheLeftButtonStrokesAndMovesWithoutAStrokeTurnTheCamera) {
  Edit(6, 6);
  Use(1, {100});
  Mouse(tbx::IET_MOUSE_MOVED, -1, 10, 10);
  EXPECT_EQ(m_view.cameraEvents, std::vector<int>{tbx::IET_MOUSE_MOVED});
  for (int button : {1, 2}) {
    Mouse(tbx::IET_MOUSE_BTN_DOWN, button, 10, 10);
    EXPECT_FALSE(m_manager.IsStrokeActive()) << button;
    EXPECT_EQ(Brush().GetQueuedEventCount(), 0u) << button;
  }
  Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, 10, 10);
  EXPECT_TRUE(m_manager.IsStrokeActive());
  Mouse(tbx::IET_MOUSE_MOVED, -1, 20, 10);
  EXPECT_EQ(Brush().GetQueuedEventCount(), 2u);
  // During the stroke the moves stay with the brush.
  EXPECT_EQ(m_view.cameraEvents.size(), 1u);
  Mouse(tbx::IET_MOUSE_BTN_UP, 0, 20, 10);
  EXPECT_FALSE(m_manager.IsStrokeActive());
  EXPECT_TRUE(m_terrain->IsStrokeEnded());
}

TEST_F(TerrainBrushTest, CtrlWheelMovesTheRadiusWithinZeroToTen) {
  Edit(6, 6);
  m_view.ctrl = true;
  const struct {
    int radius;
    float delta;
    int expected;
  } cases[] = {{10, 1.0f, 10}, {0, -1.0f, 0}, {3, 1.0f, 4}, {3, -2.0f, 1},
               {3, 1e6f, 10},  {3, -1e6f, 0}, {4, 0.9f, 4}};
  for (const auto& c : cases) {
    Brush().SetRadius(c.radius);
    Wheel(c.delta);
    EXPECT_EQ(Brush().GetRadius(), c.expected) << c.radius << " + " << c.delta;
  }
  EXPECT_TRUE(m_view.cameraEvents.empty());
  // Whatever sets it, the radius stays in range.
  Brush().SetRadius(50);
  EXPECT_EQ(Brush().GetRadius(), 10);
  Brush().SetRadius(-3);
  EXPECT_EQ(Brush().GetRadius(), 0);
}

TEST_F(TerrainBrushTest, HeldIntegerKeyStepsItsParameterByATenthOfItsRange) {
  Edit(6, 6);
  Use(1, {0});
  EXPECT_FALSE(Key(wxEVT_KEY_DOWN, 'Q'));
  EXPECT_TRUE(m_manager.IsParamKeyHeld(0));
  const struct {
    float delta;
    int expected;
  } steps[] = {{1.0f, 20}, {2.0f, 60}, {-1.0f, 40}, {1e6f, 100}, {-1e6f, -100}, {0.5f, -90}};
  for (const auto& step : steps) {
    Wheel(step.delta);
    EXPECT_EQ(Brush().GetIntValue(0), step.expected) << step.delta;
  }
  EXPECT_TRUE(m_view.cameraEvents.empty());
  // A range of 0..1 steps by 1.
  Use(12, {0});
  Wheel(3.0f);
  EXPECT_EQ(Brush().GetIntValue(0), 1);
  // Released, the wheel goes to the camera again.
  EXPECT_FALSE(Key(wxEVT_KEY_UP, 'q'));
  EXPECT_FALSE(m_manager.IsParamKeyHeld(0));
  Wheel(-1.0f);
  EXPECT_EQ(Brush().GetIntValue(0), 1);
  EXPECT_EQ(m_view.cameraEvents, std::vector<int>{tbx::IET_MOUSE_WHEEL});
}

TEST_F(TerrainBrushTest, KeysAddressOnlyTheParametersTheToolsPageLabels) {
  Edit(6, 6);
  Use(10, {50});
  const struct {
    int key;
    bool skipped;
    int heldInt;  // the integer key flag it holds, or -1
    int toggled;  // the boolean slot it toggles, or -1
    int picker;   // the colour picker it opens, or -1
  } cases[] = {
      {'Q', false, 0, -1, -1},
      {'r', false, 1, -1, -1},
      {'S', false, 2, -1, -1},
      {'t', false, 3, -1, -1},
      {'E', false, -1, 0, -1},
      {'f', false, -1, 1, -1},
      {'G', false, -1, 2, -1},
      {'h', false, -1, 3, -1},
      {'W', false, -1, -1, 0},
      // Vertex paint has one colour: the keys of further colours do nothing.
      {'X', false, -1, -1, -1},
      {'y', false, -1, -1, -1},
      // Letters that address nothing, and other keys.
      {'A', true, -1, -1, -1},
      {'Z', true, -1, -1, -1},
      {'D', true, -1, -1, -1},
      {'C', true, -1, -1, -1},
      {'1', true, -1, -1, -1},
      {WXK_SPACE, true, -1, -1, -1},
      {WXK_F5, true, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    bool boolsBefore[4];
    for (int i = 0; i < 4; ++i) boolsBefore[i] = Brush().GetBoolValue(i);
    m_page.opened.clear();
    EXPECT_EQ(Key(wxEVT_KEY_DOWN, c.key), c.skipped);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(m_manager.IsParamKeyHeld(i), i == c.heldInt) << i;
      EXPECT_EQ(Brush().GetBoolValue(i), boolsBefore[i] != (i == c.toggled)) << i;
    }
    EXPECT_EQ(m_page.opened, c.picker >= 0 ? std::vector<int>{c.picker} : std::vector<int>{});
    Key(wxEVT_KEY_UP, c.key);
  }
  // A colour key without a command is left to others.
  Brush().SetCommand(0);
  m_page.opened.clear();
  EXPECT_TRUE(Key(wxEVT_KEY_DOWN, 'W'));
  EXPECT_TRUE(m_page.opened.empty());
}

TEST_F(TerrainBrushTest, HoldingSWithoutAThirdIntegerParameterChangesNothing) {
  Edit(6, 6);
  Use(1, {30});
  Key(wxEVT_KEY_DOWN, 'S');
  Wheel(1.0f);
  EXPECT_EQ(Brush().GetIntValue(0), 30);
  EXPECT_EQ(Brush().GetIntValue(2), 0);
  EXPECT_EQ(m_view.cameraEvents, std::vector<int>{tbx::IET_MOUSE_WHEEL});
}

TEST_F(TerrainBrushTest, GridDetailAndColoursReachTheTerrainAndTheSettings) {
  CEditorProperties settings;
  Edit(4, 4);
  m_manager.SetGridDetail(2);
  EXPECT_EQ(m_manager.GetGridDetail(), 2);
  EXPECT_EQ(m_terrain->GetGridDetail(), 2);
  EXPECT_EQ(settings.GetTerrainGridDetail(), 2);
  const wxColour colours[4] = {wxColour(), wxColour(10, 20, 30), wxColour(40, 50, 60), wxColour(70, 80, 90)};
  for (int slot = 1; slot <= 3; ++slot) {
    m_manager.SetGridColour(slot, colours[slot]);
    EXPECT_EQ(m_manager.GetGridColour(slot),
              SColor(255, colours[slot].Red(), colours[slot].Green(), colours[slot].Blue()));
  }
  EXPECT_EQ(settings.GetTerrainLowColor(), colours[1]);
  EXPECT_EQ(settings.GetTerrainMedColor(), colours[2]);
  EXPECT_EQ(settings.GetTerrainHighColor(), colours[3]);
  // Another terrain made current takes the manager's settings.
  CTerrain other(9);
  ASSERT_TRUE(other.Resize({3, 3}));
  m_manager.SetCurrentTerrain(&other);
  EXPECT_EQ(other.GetGridDetail(), 2);
  m_manager.SetCurrentTerrain(nullptr);
}

// ---- the brush ----

TEST_F(TerrainBrushTest, TargetsOfRadiusAndShapeCarryTheirDistances) {
  Edit(10, 10);
  const float r2 = std::sqrt(2.0f);
  const float r5 = std::sqrt(5.0f);
  const float r8 = std::sqrt(8.0f);
  const struct {
    int radius;
    int shape;
    std::map<float, int> distances;
  } cases[] = {
      {0, 0, {{0.0f, 1}}},
      {2, 0, {{0.0f, 1}, {1.0f, 4}, {r2, 4}, {2.0f, 4}, {r5, 8}, {r8, 4}}},
      // A circle's side runs are shorter, but their distances still count
      // the steps from the radius: (r - k) with k the steps left.
      {2, 1, {{0.0f, 1}, {1.0f, 4}, {2.0f, 4}, {r5, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius << " shape " << c.shape);
    Brush().SetRadius(c.radius);
    Brush().SetShape(c.shape);
    Brush().MarkDirty();
    Hover(Tile(5, 5), 3);
    std::map<float, int> distances;
    for (const STerrainBrushTarget& target : Brush().GetTargets()) {
      bool found = false;
      for (auto& [d, n] : distances)
        if (std::fabs(d - target.distance) < 1e-5f) {
          ++n;
          found = true;
        }
      if (!found) distances[target.distance] = 1;
      EXPECT_EQ(target.corner, 3);
    }
    ASSERT_EQ(distances.size(), c.distances.size());
    auto expected = c.distances.begin();
    for (const auto& [d, n] : distances) {
      EXPECT_NEAR(d, expected->first, 1e-5f);
      EXPECT_EQ(n, expected->second) << d;
      ++expected;
    }
  }
  // Each tile of the 5 x 5 block once, the hovered tile at distance 0.
  Brush().SetShape(0);
  Brush().MarkDirty();
  Hover(Tile(5, 5), 3);
  const auto counts = TargetCounts();
  EXPECT_EQ(counts.size(), 25u);
  for (const auto& [tile, n] : counts) {
    EXPECT_EQ(n, 1);
    EXPECT_LE(std::abs(tile.first - 5), 2);
    EXPECT_LE(std::abs(tile.second - 5), 2);
  }
}

TEST_F(TerrainBrushTest, RowsNearTheGridsEdgeAreShorterOrVisitedAgain) {
  Edit(10, 10);
  Brush().SetRadius(3);
  // Two rows below the last: the seven rows run from the last row down, and
  // the last row has the first row index's distance.
  Hover(Tile(5, 8), 3);
  std::map<int, float> centreDistance;
  for (const STerrainBrushTarget& target : Brush().GetTargets())
    if (target.tile->GetColumn() == 5) centreDistance[target.tile->GetRow()] = target.distance;
  EXPECT_EQ(centreDistance.size(), 7u);
  EXPECT_EQ(centreDistance.begin()->first, 4);
  EXPECT_EQ(centreDistance.rbegin()->first, 10);
  EXPECT_FLOAT_EQ(centreDistance[10], 3.0f);
  EXPECT_FLOAT_EQ(centreDistance[8], 1.0f);

  // Row 2: rows 5 to 1, then row 1 again for the last two row indices.
  Brush().MarkDirty();
  Hover(Tile(5, 2), 3);
  const auto counts = TargetCounts();
  for (int row = 2; row <= 5; ++row) EXPECT_EQ((counts.at({5, row})), 1) << row;
  EXPECT_EQ((counts.at({5, 1})), 3);
  EXPECT_EQ((counts.at({2, 1})), 3);
  EXPECT_EQ(counts.count({5, 6}), 0u);
}

TEST_F(TerrainBrushTest, MirroringAddsTheOppositeTileAtTheOppositeCorner) {
  Edit(10, 10);
  Brush().SetRadius(0);
  Brush().SetMirror(true);
  Hover(Tile(3, 4), 3);
  ASSERT_EQ(Brush().GetTargetCount(), 2);
  const STerrainBrushTarget& mirrored = Brush().GetTargets().front();
  EXPECT_EQ(mirrored.tile, Tile(7, 6));
  EXPECT_EQ(mirrored.corner, 12);
  EXPECT_EQ(Brush().GetTargets().back().tile, Tile(3, 4));
  EXPECT_EQ(Brush().GetTargets().back().corner, 3);
}

TEST_F(TerrainBrushTest, PressAndReleaseWithoutMovingAppliesOnceAsTheStrokesFirstEvent) {
  Edit(8, 8);
  Use(1, {100});
  const float before = Tile(4, 4)->GetCornerHeight(3);
  Stroke({{Tile(4, 4), 3}});
  EXPECT_FLOAT_EQ(Tile(4, 4)->GetCornerHeight(3), before + 6.0f);

  // Drag height takes its start height from the first event only.
  *Tile(6, 6)->GetHeightCell(Tile(6, 6)->GetCornerOwnerDirection(3)) = 40.0f;
  Use(3, {}, 1);
  Stroke({{Tile(6, 6), 3}});
  EXPECT_FLOAT_EQ(GetTerrainDragStartHeight(), 40.0f);
  EXPECT_FLOAT_EQ(Tile(5, 6)->GetCornerHeight(3), 40.0f);
  EXPECT_FLOAT_EQ(Tile(7, 7)->GetCornerHeight(3), 40.0f);
}

TEST_F(TerrainBrushTest, QueuedEventsNeedACommand) {
  Edit(4, 4);
  Brush().SetCommand(0);
  Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, 10, 10);
  EXPECT_EQ(Brush().GetQueuedEventCount(), 0u);
  Mouse(tbx::IET_MOUSE_BTN_UP, 0, 10, 10);
  m_terrain->UpdateStroke();
  EXPECT_FALSE(m_undo.Undo());
}

TEST_F(TerrainBrushTest, OutlineColourFollowsTheCommandAndItsSwitches) {
  Edit(4, 4);
  Brush().SetColorValue(0, SColor(255, 10, 20, 30));
  const struct {
    int command;
    bool erase;
    int shownFlag;
    SColor expected;
  } cases[] = {
      {10, true, 0, SColor(100, 255, 255, 255)}, {10, false, 0, SColor(100, 10, 20, 30)},
      {11, false, 0, SColor(100, 10, 20, 30)},   {12, true, 1, SColor(255, 0, 255, 0)},
      {12, false, 0, SColor(255, 255, 0, 0)},    {12, false, 1, SColor(255, 0, 0, 255)},
      {13, true, 0, SColor(255, 255, 0, 0)},     {13, false, 0, SColor(255, 0, 255, 0)},
      {1, false, 0, SColor(100, 0, 255, 0)},     {8, true, 1, SColor(100, 0, 255, 0)},
  };
  for (const auto& c : cases) {
    Brush().SetCommand(c.command);
    Brush().SetBoolValue(0, c.erase);
    m_terrain->SetShownTileFlag(c.shownFlag);
    EXPECT_EQ(Brush().GetOutlineColour(), c.expected) << c.command << " " << c.erase << " " << c.shownFlag;
  }
}

TEST_F(TerrainBrushTest, OutlineReservesItsBlocksAndDrawsNothingForMissingNeighbours) {
  Edit(10, 10);
  Use(1, {}, 2);
  Hover(Tile(5, 5), 3);
  std::vector<STerrainBrushOutlineVertex> vertices;
  std::vector<uint16_t> indices;
  orvane::core::aabbox3df box;
  Brush().BuildOutline(vertices, indices, box);
  EXPECT_EQ(vertices.size(), 25u * 24u);
  EXPECT_EQ(indices.size(), 25u * 24u);
  EXPECT_FALSE(Brush().IsDirty());
  // (0 -+ r -+ W/2) x s with r 2, W 10 and s 200.
  EXPECT_EQ(box.MinCorner, vector3df(-1400.0f, -1400.0f, m_terrain->GetMinHeight()));
  EXPECT_EQ(box.MaxCorner, vector3df(1400.0f, 1400.0f, m_terrain->GetMaxHeight()));
  for (const STerrainBrushOutlineVertex& v : vertices) EXPECT_EQ(v.colour, SColor(100, 0, 255, 0));

  Brush().SetOutlineMode(1);
  Brush().BuildOutline(vertices, indices, box);
  EXPECT_EQ(vertices.size(), 25u * 4u);
  EXPECT_EQ(indices.size(), 25u * 6u);
  const uint16_t order[6] = {0, 2, 1, 3, 2, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(indices[static_cast<size_t>(i)], order[i]);

  // The corner of the first tile towards the border: only the tile's own
  // quarter draws; the three neighbours' places collapse on the block's
  // first vertex.
  Brush().SetOutlineMode(0);
  Brush().SetRadius(0);
  Hover(Tile(1, 1), 9);
  Brush().BuildOutline(vertices, indices, box);
  ASSERT_EQ(indices.size(), 24u);
  // The quarter's highlight: triangles (0, 2, 1) and (3, 5, 4), filled.
  const uint16_t highlight[6] = {0, 2, 1, 3, 5, 4};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(indices[i], highlight[i]);
  const vector3df edge = vertices[1].position - vertices[0].position;
  const vector3df across = vertices[2].position - vertices[0].position;
  EXPECT_GT(edge.crossProduct(across).getLength(), 1.0f) << "a triangle with an area";
  for (size_t i = 6; i < 24; ++i) EXPECT_EQ(indices[i], 0) << i;
  // Lifted above the surface by a share of the distance to the camera.
  EXPECT_GT(vertices[0].position.Z, 0.0f);
}

// ---- the commands ----

TEST_F(TerrainBrushTest, RegistryHoldsTheTwelveCommandsWithTheirParameters) {
  const auto& registry = CTerrainBrushCommandBase::GetRegistry();
  std::vector<int> ids;
  for (const auto& [id, command] : registry) {
    ids.push_back(id);
    EXPECT_EQ(command->GetId(), id);
  }
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(CTerrainBrushCommandBase::GetConstructionOrder(),
            (std::vector<int>{8, 9, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13}));
  EXPECT_EQ(CTerrainBrushCommandBase::Find(7), nullptr);

  struct SParam {
    int kind;
    std::string name;
    int minimum;
    int maximum;
  };
  const struct {
    int id;
    const char* group;
    const char* name;
    const char* icon;
    std::vector<SParam> parameters;
  } table[] = {
      {1, "Height", "Raise / lower height", "tb_height_brush_0", {{0, "Intensity", -100, 100}}},
      {2, "Height", "Smooth height", "tb_height_brush_2", {{0, "Intensity", -100, 100}}},
      {3, "Height", "Drag height", "tb_height_brush_1", {}},
      {4, "Cliffs", "Add cliffs", "tb_cliff_brush_1", {{0, "Cliff level", -9, 9}}},
      {5, "Cliffs", "Add ramps", "tb_ramp_brush", {}},
      {6, "Cliffs", "Randomize Cliffs", "tb_cliff_brush_2", {{1, "Straighten", 0, 0}}},
      {8,
       "Tile paint",
       "Tile paint",
       "",
       {{0, "Painting on layer...", 0, 3},
        {0, "Overlay width", 0, 15},
        {0, "Overlay height", 0, 15},
        {0, "Overlay rotation", 0, 360},
        {1, "View only current layer", 0, 0}}},
      {9,
       "Tile paint",
       "Erase tile",
       "tb_tile_erase",
       {{0, "Erasing on layer...", 0, 3}, {1, "View only current layer", 0, 0}}},
      {10,
       "Vertex",
       "Vertex paint",
       "tb_vertex_paint",
       {{2, "Color", 0, 0}, {0, "Intensity", 0, 100}, {1, "Erase (white)", 0, 0}}},
      {11, "Vertex", "Vertex color picker", "tb_vertex_picker", {{2, "Color", 0, 0}}},
      {12,
       "Collision",
       "Paint collision",
       "tb_tile_collisions",
       {{0, "Layer (0-col; 1-build)", 0, 1}, {1, "Erase collision", 0, 0}}},
      {13, "Export", "Force export", "tb_tile_export", {{1, "Erase", 0, 0}}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.id);
    const CTerrainBrushCommandBase* command = CTerrainBrushCommandBase::Find(row.id);
    ASSERT_NE(command, nullptr);
    EXPECT_STREQ(command->GetGroup(), row.group);
    EXPECT_STREQ(command->GetName(), row.name);
    EXPECT_STREQ(command->GetIcon(), row.icon);
    ASSERT_EQ(command->GetParameters().size(), row.parameters.size());
    for (size_t i = 0; i < row.parameters.size(); ++i) {
      const SBrushParameter& p = command->GetParameters()[i];
      EXPECT_EQ(p.kind, row.parameters[i].kind) << i;
      EXPECT_EQ(std::string(p.name), row.parameters[i].name) << i;
      EXPECT_EQ(p.minimum, row.parameters[i].minimum) << i;
      EXPECT_EQ(p.maximum, row.parameters[i].maximum) << i;
      EXPECT_EQ(p.flag, 0) << i;
    }
  }
}

TEST_F(TerrainBrushTest, RaiseFallsOffWithDistanceAndIsOneRecord) {
  Edit(10, 10);
  Use(1, {100}, 2);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(5, 5), 3}});
  EXPECT_FLOAT_EQ(Tile(5, 5)->GetCornerHeight(3), 6.0f);
  EXPECT_NEAR(Tile(5, 7)->GetCornerHeight(3), 1.758f, 0.001f);
  EXPECT_NEAR(Tile(3, 5)->GetCornerHeight(3), 1.758f, 0.001f);
  EXPECT_GE(m_terrain->GetMaxHeight(), 6.0f);
  ExpectOneRecord(before, kAllTileParts);

  // Two events of one stroke at the same point: twice the rise, still one
  // record.
  m_undo.Undo();
  Stroke({{Tile(5, 5), 3}, {Tile(5, 5), 3}});
  EXPECT_FLOAT_EQ(Tile(5, 5)->GetCornerHeight(3), 12.0f);
  EXPECT_NEAR(Tile(5, 7)->GetCornerHeight(3), 2.0f * 1.758f, 0.002f);
  ExpectOneRecord(before, kAllTileParts);
}

// Near the grid's edge the brush targets a row again for each row index
// that could not step further: each target raises its corner once more.
// Radius 3 over tile (3, 1) of a 4 x 4 grid targets (3, 1) at distances 0,
// 1, 2 and 3 (row indices 3 to 6), and (3, 4), one row index, at 3.
TEST_F(TerrainBrushTest, RaiseRisesOnceForEveryTimeATileIsTargeted) {
  Edit(4, 4);
  Use(1, {100}, 3);
  Stroke({{Tile(3, 1), 3}});
  const auto rise = [](float distance) { return 1.5f * (1 - distance / (std::sqrt(2.0f) * 3 + 0.001f)) * 4; };
  EXPECT_NEAR(Tile(3, 1)->GetCornerHeight(3), rise(0) + rise(1) + rise(2) + rise(3), 1e-4f);
  EXPECT_NEAR(Tile(3, 4)->GetCornerHeight(3), rise(3), 1e-4f);
}

TEST_F(TerrainBrushTest, RaiseAtIntensityZeroChangesAndRecordsNothing) {
  Edit(6, 6);
  Use(1, {0}, 2);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(3, 3), 3}});
  EXPECT_TRUE(Snapshot(kAllTileParts) == before);
  EXPECT_FALSE(m_undo.Undo());
}

TEST_F(TerrainBrushTest, SmoothOnFlatGroundRecordsOrRoughens) {
  Edit(8, 8);
  Use(2, {60}, 1);
  Hover(Tile(4, 4), 3);
  Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, Brush().GetMouseX(), Brush().GetMouseY());
  m_terrain->UpdateStroke();
  // Nothing moves, but every target's owner saved its height.
  for (const STerrainBrushTarget& target : Brush().GetTargets()) {
    EXPECT_FLOAT_EQ(target.tile->GetCornerHeight(3), 0.0f);
    EXPECT_EQ(target.tile->GetCornerOwner(3)->GetUndoFlags() & 0x4, 0x4);
  }
  EXPECT_EQ(m_terrain->GetUndoTiles().size(), 9u);
  Mouse(tbx::IET_MOUSE_BTN_UP, 0, Brush().GetMouseX(), Brush().GetMouseY());
  m_terrain->UpdateStroke();

  // Negative intensity pushes a flat corner down by 0.9 x 0.2 x 0.001.
  Use(2, {-100}, 0);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(4, 4), 3}});
  EXPECT_NEAR(Tile(4, 4)->GetCornerHeight(3), -0.00018f, 1e-8f);
  EXPECT_FLOAT_EQ(Tile(5, 4)->GetCornerHeight(3), 0.0f);
  ExpectOneRecord(before, kAllTileParts, false);
}

TEST_F(TerrainBrushTest, AddCliffsRaisesTheFourTrianglesAroundTheVertex) {
  // Both terrains draw the same jitter for their level offsets.
  ResetTerrainJitter();
  Edit(10, 10);
  Use(4, {2});
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(5, 5), 3}});

  ResetTerrainJitter();
  CTerrain twin(8);
  ASSERT_TRUE(twin.Resize({10, 10}));
  // The same tile operations, called directly: sides 0, 1, 3 of the tile,
  // 1, 2, 5 of its direction-1 neighbour, 0, 2, 4 of its direction-2
  // neighbour and 3, 4, 5 of the diagonal one.
  const struct {
    int column;
    int row;
    int sides;
  } quarters[] = {{5, 5, 0b001011}, {4, 5, 0b100110}, {5, 6, 0b010101}, {4, 6, 0b111000}};
  for (const auto& q : quarters) {
    twin.GetTile(q.column, q.row)->RaiseCliffs(q.sides, 2);
    twin.GetTile(q.column, q.row)->ClearRamp();
  }
  while (!twin.GetOverflowSides().empty()) twin.GetOverflowSides().front()->ResolveOverflow(false);
  const std::vector<CTerrainTile*> rebuild = twin.GetRebuildTiles();
  for (CTerrainTile* tile : rebuild) tile->RelinkFaces();

  for (int c = 1; c <= 10; ++c)
    for (int r = 1; r <= 10; ++r) {
      CMemoryStream ours(64);
      CMemoryStream theirs(64);
      Tile(c, r)->Write(ours, kAllTileParts);
      twin.GetTile(c, r)->Write(theirs, kAllTileParts);
      ASSERT_EQ(ours.GetSize(), theirs.GetSize()) << c << ", " << r;
      EXPECT_TRUE(std::equal(ours.GetBuffer(), ours.GetBuffer() + ours.GetSize(), theirs.GetBuffer()))
          << c << ", " << r;
    }
  EXPECT_EQ(Tile(5, 5)->GetSide(0)->GetTop(), 2);
  ExpectOneRecord(before, kAllTileParts);
}

TEST_F(TerrainBrushTest, VertexPaintWeightsHalveBelowThreeQuarters) {
  const struct {
    int intensity;
    float weight;
  } cases[] = {{100, 1.0f}, {75, 0.75f}, {74, 0.0925f}, {50, 0.0625f}, {40, 0.05f}, {0, 0.0f}};
  for (const auto& c : cases)
    EXPECT_NEAR(TerrainVertexPaintWeight(c.intensity), c.weight, 1e-6f) << c.intensity;
}

TEST_F(TerrainBrushTest, VertexPaintBlendsErasesTowardsWhiteAndPaintsThePickedColour) {
  Edit(8, 8);
  Use(10, {75});
  Brush().SetColorValue(0, SColor(255, 200, 0, 0));
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(4, 4), 3}});
  // Opaque white blended a quarter with red three quarters.
  EXPECT_EQ(Tile(4, 4)->GetCornerColour(3), SColor(255, 213, 63, 63));
  ExpectOneRecord(before, kAllTileParts);

  // Erase moves towards opaque white by the same weight.
  Brush().SetBoolValue(0, true);
  Stroke({{Tile(4, 4), 3}});
  EXPECT_EQ(Tile(4, 4)->GetCornerColour(3), SColor(255, 244, 207, 207));
  Brush().SetBoolValue(0, false);

  // The picker takes that colour for vertex paint and the tools page.
  Use(11);
  Stroke({{Tile(4, 4), 3}});
  const SColor picked(255, 244, 207, 207);
  EXPECT_EQ(Brush().GetColor(0), picked);
  EXPECT_EQ(static_cast<uint32_t>(CTerrainBrushCommandBase::Find(10)->GetParameters()[0].value),
            picked.color);
  EXPECT_EQ(m_page.shown, std::vector<uint32_t>{picked.color});
  Use(10, {100});
  Stroke({{Tile(2, 6), 6}});
  EXPECT_EQ(Tile(2, 6)->GetCornerColour(6), picked);
}

TEST_F(TerrainBrushTest, PaintCollisionSetsTheLayersBitAndTheSliderShowsTheLayer) {
  Edit(6, 6);
  Use(12, {1}, 1);
  m_terrain->SetShownTileFlag(1);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(3, 3), 3}});
  for (int c = 1; c <= 6; ++c)
    for (int r = 1; r <= 6; ++r) {
      const bool under = std::abs(c - 3) <= 1 && std::abs(r - 3) <= 1;
      EXPECT_EQ(Tile(c, r)->GetTileFlags(), under ? 2 : 0) << c << ", " << r;
    }
  ExpectOneRecord(before, kAllTileParts);
  Brush().SetIntValue(0, 0);
  CTerrainBrushCommandBase::Find(12)->OnParameterChanged(0, 0);
  EXPECT_EQ(m_terrain->GetShownTileFlag(), 0);
  // Erasing clears the bit again.
  Use(12, {1}, 1);
  Brush().SetBoolValue(0, true);
  Stroke({{Tile(3, 3), 3}});
  EXPECT_EQ(Tile(3, 3)->GetTileFlags(), 0);
}

TEST_F(TerrainBrushTest, ForceExportLeavesGroundTilesAlone) {
  Edit(6, 6);
  Use(13, {}, 1);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(3, 3), 3}});
  EXPECT_TRUE(Snapshot(kAllTileParts) == before);
  EXPECT_FALSE(m_undo.Undo());
}

// Randomize with "Straighten" sets the offsets of every level but the
// tile's own to (q, q, level x h + q), q = s / 25, h the cliff height, as
// one record.
TEST_F(TerrainBrushTest, RandomizeWithStraightenSetsEveryOtherLevelsOffset) {
  Edit(10, 10);
  CTerrainTile* tile = Tile(2, 8);
  const float q = m_terrain->GetTileSize() / 25.0f;
  const float h = m_terrain->GetCliffHeight();
  Hover(tile, 3);
  Use(6, {}, 0);
  Brush().SetBoolValue(0, true);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{tile, 3}});
  for (int level : {kMinTileLevel, -3, 5, kMaxTileLevel}) {
    const vector3df offset = *tile->GetLevelOffset(0, level);
    EXPECT_FLOAT_EQ(offset.X, q) << level;
    EXPECT_FLOAT_EQ(offset.Y, q) << level;
    EXPECT_FLOAT_EQ(offset.Z, static_cast<float>(level) * h + q) << level;
  }
  const vector3df own = *tile->GetLevelOffset(0, tile->GetLevel());
  EXPECT_EQ(own, vector3df(0.0f, 0.0f, static_cast<float>(tile->GetLevel()) * h));
  ExpectOneRecord(before, kAllTileParts);
}

// Force export marks bit 0 of the export flags of the face tiles under the
// brush and "Erase" clears it; a face's Randomize rebuilds the offsets of
// the tile that owns the face's side.
TEST_F(TerrainBrushTest, FaceTilesTakeForceExportAndRandomizeOnTheirOwner) {
  ResetTerrainJitter();
  Edit(10, 10);
  Use(4, {2}, 1);
  Stroke({{Tile(5, 5), 3}});
  CTerrainTile* face = FirstFace();
  ASSERT_NE(face, nullptr);
  ASSERT_NO_FATAL_FAILURE(HoverFace(face));
  Use(13, {}, 0);
  ASSERT_NO_FATAL_FAILURE(HoverFace(face));
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Click();
  EXPECT_EQ(face->GetExportFlags() & 1, 1);
  for (int c = 1; c <= 10; ++c)
    for (int r = 1; r <= 10; ++r) EXPECT_EQ(Tile(c, r)->GetExportFlags(), 0) << c << ", " << r;
  ExpectOneRecord(before, kAllTileParts, false);
  Brush().SetBoolValue(0, true);
  Click();
  EXPECT_EQ(face->GetExportFlags() & 1, 0);

  CTerrainTile* owner = face->GetOwningSide()->GetOwner();
  Use(6, {}, 0);
  Brush().SetBoolValue(0, true);
  ASSERT_NO_FATAL_FAILURE(HoverFace(face));
  Click();
  const float q = m_terrain->GetTileSize() / 25.0f;
  const vector3df offset = *owner->GetLevelOffset(0, 5);
  EXPECT_EQ(offset, vector3df(q, q, 5.0f * m_terrain->GetCliffHeight() + q));
}

// On a face, Raise moves the hovered corner sideways by a = P0 / 100 x f(0)
// = P0 / 100 x s x 0.02 at radius 0, as one record, and leaves the ground's
// heights; Smooth only keeps the offset within a third of a tile and records
// nothing.
TEST_F(TerrainBrushTest, RaiseAndSmoothOnAFaceMoveItsCornerSideways) {
  ResetTerrainJitter();
  Edit(10, 10);
  Use(4, {2}, 1);
  Stroke({{Tile(5, 5), 3}});
  CTerrainTile* face = FirstFace();
  ASSERT_NE(face, nullptr);
  const float s = m_terrain->GetTileSize();
  const struct {
    int intensity;
    float moved;
  } cases[] = {{100, s * 0.02f}, {-50, s * 0.01f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensity);
    Use(1, {c.intensity}, 0);
    ASSERT_NO_FATAL_FAILURE(HoverFace(face));
    const int k = Brush().GetHoveredCorner();
    const vector3df offset = face->GetCornerLevelOffset(k);
    std::vector<float> heights;
    for (int x = 0; x <= 10; ++x)
      for (int y = 0; y <= 10; ++y) heights.push_back(*m_terrain->GetHeightCell(x, y));
    const std::vector<unsigned char> before = Snapshot(kAllTileParts);
    Click();
    const vector3df moved = face->GetCornerLevelOffset(k) - offset;
    EXPECT_NEAR(moved.getLength(), c.moved, 1e-3f) << moved.X << ", " << moved.Y << ", " << moved.Z;
    EXPECT_FLOAT_EQ(moved.Z, 0.0f);
    for (int x = 0, i = 0; x <= 10; ++x)
      for (int y = 0; y <= 10; ++y, ++i) EXPECT_FLOAT_EQ(*m_terrain->GetHeightCell(x, y), heights[i]);
    ExpectOneRecord(before, kAllTileParts, false);
  }

  Use(2, {100}, 0);
  ASSERT_NO_FATAL_FAILURE(HoverFace(face));
  const vector3df offset = face->GetCornerLevelOffset(Brush().GetHoveredCorner());
  ASSERT_LE(std::fabs(offset.X), s / 3.0f);
  ASSERT_LE(std::fabs(offset.Y), s / 3.0f);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Mouse(tbx::IET_MOUSE_BTN_DOWN, 0, Brush().GetMouseX(), Brush().GetMouseY());
  m_terrain->UpdateStroke();
  EXPECT_TRUE(m_terrain->GetUndoTiles().empty());
  Mouse(tbx::IET_MOUSE_BTN_UP, 0, Brush().GetMouseX(), Brush().GetMouseY());
  m_terrain->UpdateStroke();
  EXPECT_TRUE(Snapshot(kAllTileParts) == before);
}

// Add ramps beside a straight cliff of level 2 (the tile's +x neighbour
// holds faces on its side 0): the ramp runs away from the cliff, one tile a
// level, from the cliff's top down to the tile's own level 0: the tile
// takes the ramp (1, 2), its -x neighbour the ramp (0, 1). One record.
TEST_F(TerrainBrushTest, AddRampsRunsAwayFromAStraightCliffOneTileALevel) {
  ResetTerrainJitter();
  Edit(12, 12);
  for (int c = 6; c <= 10; ++c)
    for (int r = 3; r <= 10; ++r) {
      Tile(c, r)->RaiseCliffs(63, 2);
      Tile(c, r)->ClearRamp();
    }
  while (!m_terrain->GetOverflowSides().empty())
    m_terrain->GetOverflowSides().front()->ResolveOverflow(false);
  CTerrainTile* cliff = Tile(6, 6);
  ASSERT_EQ(cliff->GetSideMask() & 1, 1) << "faces on the cliff's -x side";
  ASSERT_EQ(cliff->GetSide(0)->GetTop(), 2);
  CTerrainTile* t = cliff->GetSideNeighbour(0);
  ASSERT_EQ(t->GetLevel(), 0);
  Use(5, {}, 0);
  Hover(t, 3);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{t, 3}});
  ASSERT_TRUE(t->HasRamp());
  EXPECT_EQ(t->GetRampLow(), 1);
  EXPECT_EQ(t->GetRampHigh(), 2);
  CTerrainTile* next = t->GetSideNeighbour(0);
  ASSERT_TRUE(next->HasRamp());
  EXPECT_EQ(next->GetRampLow(), 0);
  EXPECT_EQ(next->GetRampHigh(), 1);
  EXPECT_FALSE(next->GetSideNeighbour(0)->HasRamp()) << "no further than the tile's own level";
  ExpectOneRecord(before, kAllTileParts, false);
}

TEST_F(TerrainBrushTest, TilePaintPaintsTheFourQuartersOfTheVertex) {
  Edit(8, 8);
  std::initializer_list<std::pair<int, int>> everyMask = {{0, 1},  {1, 1},  {2, 1},  {3, 1}, {4, 1},  {5, 1},
                                                          {6, 1},  {7, 1},  {8, 1},  {9, 1}, {10, 1}, {11, 1},
                                                          {12, 1}, {13, 1}, {14, 1}, {15, 1}};
  CTile* sand = AddTileType("Sand", 1, 0, everyMask);
  m_terrain->SelectTileSet(&m_tileSet);
  Brush().SetPaintTile(sand);
  Use(8, {1});
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(4, 4), 3}});
  const struct {
    int column;
    int row;
    int mask;
  } quarters[] = {{4, 4, 1}, {3, 4, 2}, {4, 5, 8}, {3, 5, 4}};
  for (const auto& q : quarters) {
    EXPECT_EQ(Tile(q.column, q.row)->GetLayerTile(1), sand) << q.column << ", " << q.row;
    EXPECT_EQ(Tile(q.column, q.row)->GetLayerMask(1), q.mask) << q.column << ", " << q.row;
  }
  EXPECT_EQ(Tile(5, 4)->GetLayerTile(1), nullptr);
  ExpectOneRecord(before, kAllTileParts);

  // A vertex on the grid's edge has a quarter outside: it stays unpainted.
  Stroke({{Tile(1, 1), 9}});
  EXPECT_EQ(Tile(1, 1)->GetLayerTile(1), nullptr);
  // Without a paint tile nothing happens.
  Brush().SetPaintTile(nullptr);
  Stroke({{Tile(6, 6), 3}});
  EXPECT_EQ(Tile(6, 6)->GetLayerTile(1), nullptr);
}

TEST_F(TerrainBrushTest, OverlayBlocksAreCentredOnTheTileAndClippedAtTheEdge) {
  Edit(10, 10);
  AddTileType("Ground", 0, 0, {{15, 1}});
  CTile* rug = AddTileType("RugOverlay", 0, 0, {{0, 1}});
  rug->m_Overlay = 1;
  m_terrain->SelectTileSet(&m_tileSet);
  Brush().SetPaintTile(rug);
  Use(8, {0, 3, 2, 90});
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(5, 5), 3}});
  for (int c = 3; c <= 7; ++c)
    for (int r = 3; r <= 6; ++r) {
      SCOPED_TRACE(testing::Message() << c << ", " << r);
      const bool inside = c >= 4 && c <= 6 && r >= 4 && r <= 5;
      EXPECT_EQ(Tile(c, r)->GetLayerTile(0) == rug, inside);
      if (!inside) continue;
      EXPECT_EQ(Tile(c, r)->GetLayerMask(0), (c - 4) * 16 + (r - 4));
      EXPECT_EQ(Tile(c, r)->GetLayerVariation(0), 0x32);
      EXPECT_EQ(Tile(c, r)->GetLayerRotation(0), 90);
    }
  ExpectOneRecord(before, kAllTileParts);

  // Clipped at the first tile: columns 1..2 of row 1, cells from 0x00.
  Stroke({{Tile(1, 1), 3}});
  EXPECT_EQ(Tile(1, 1)->GetLayerTile(0), rug);
  EXPECT_EQ(Tile(1, 1)->GetLayerMask(0), 0x00);
  EXPECT_EQ(Tile(2, 1)->GetLayerMask(0), 0x10);
  EXPECT_EQ(Tile(2, 1)->GetLayerVariation(0), 0x32);
  EXPECT_NE(Tile(1, 2)->GetLayerTile(0), rug);
  EXPECT_NE(Tile(3, 1)->GetLayerTile(0), rug);
  // A block that meets an overlay already on layer 0 is not placed.
  Stroke({{Tile(6, 6), 3}});
  EXPECT_NE(Tile(7, 6)->GetLayerTile(0), rug);
}

TEST_F(TerrainBrushTest, EraseSkipsTargetsHandledAsNeighboursOfEarlierOnes) {
  Edit(8, 8);
  std::initializer_list<std::pair<int, int>> everyMask = {{0, 1},  {1, 1},  {2, 1},  {3, 1}, {4, 1},  {5, 1},
                                                          {6, 1},  {7, 1},  {8, 1},  {9, 1}, {10, 1}, {11, 1},
                                                          {12, 1}, {13, 1}, {14, 1}, {15, 1}};
  CTile* moss = AddTileType("Moss", 1, 0, everyMask);
  m_terrain->SelectTileSet(&m_tileSet);
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) Tile(c, r)->SetLayer(moss, 15, 0, 1, 0);
  Use(9, {1}, 1);
  const std::vector<unsigned char> before = Snapshot(kAllTileParts);
  Stroke({{Tile(5, 5), 3}});
  // Targets run (6, 4), (4, 4), (5, 4), (6, 5), (4, 5), (5, 5), (6, 6),
  // (4, 6), (5, 6): only (6, 4), (4, 4), (6, 6) and (4, 6) are not among
  // an earlier target's quarters, and erase theirs.
  std::map<std::pair<int, int>, int> expected;
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) expected[{c, r}] = 15;
  for (auto [c, r] : {std::pair{6, 4}, {4, 4}, {6, 6}, {4, 6}}) {
    expected[{c, r}] &= ~1;
    expected[{c - 1, r}] &= ~2;
    expected[{c, r + 1}] &= ~8;
    expected[{c - 1, r + 1}] &= ~4;
  }
  for (const auto& [tile, mask] : expected)
    EXPECT_EQ(Tile(tile.first, tile.second)->GetLayerMask(1), mask) << tile.first << ", " << tile.second;
  ExpectOneRecord(before, kAllTileParts);
}

// ---- the resize the grid page applies ----

TEST_F(TerrainBrushTest, ResizeAppliesOnlyAnOkWithBothSidesInOneTo512) {
  Resize(6, 4);
  const struct {
    int code;
    int width;
    int height;
    bool applied;
  } cases[] = {{wxID_OK, 513, 10, false},
               {wxID_OK, 0, 10, false},
               {wxID_OK, 10, 0, false},
               {wxID_CANCEL, 20, 20, false},
               {wxID_OK, 9, 5, true}};
  for (const auto& c : cases) {
    const int width = m_terrain->GetWidth();
    EXPECT_EQ(CTerrainBuilderGridPage::ApplyResize(m_terrain.get(), c.code, c.width, c.height, 2, 1),
              c.applied)
        << c.width << " x " << c.height;
    EXPECT_EQ(m_terrain->GetWidth(), c.applied ? c.width : width);
  }
  EXPECT_EQ(m_terrain->GetHeight(), 5);
  // The largest size is taken as "512, 512".
  EXPECT_TRUE(CTerrainBuilderGridPage::ApplyResize(m_terrain.get(), wxID_OK, 512, 512, 1, 1));
  EXPECT_EQ(m_terrain->GetWidth(), 512);
  EXPECT_EQ(m_terrain->GetHeight(), 512);
}

// ---- following the selection ----

// Terrain objects of a level under the selection manager, which tells the
// builder manager each change of the selection.
class TerrainSelectionTest : public lanthorn::test::CBuiltinFixture {
 protected:
  TerrainSelectionTest() {
    m_ground = AddTemplate("Ground", "TERRAIN", 0);
    AddComponent(m_ground, "BuiltinTerrain", true);
    AddProperty(m_ground, Make("Size", "vector2di", "4, 4", "LABELS(width; height)"), "BuiltinTerrain")
        ->MarkBuiltin();
    m_manager.Init();
    m_manager.SetGridDetail(2);
    m_manager.SetGridColour(1, wxColour(10, 20, 30));
    m_manager.SetGridColour(3, wxColour(40, 50, 60));
  }
  static CTerrain* TerrainOf(CLevelObject* object) {
    return dynamic_cast<CTerrain*>(object->GetBuiltinObject(BUILTIN_TERRAIN));
  }
  void SelectOnly(std::initializer_list<CLevelObject*> objects) {
    mSelection.ClearSelection();
    for (CLevelObject* object : objects) mSelection.Select(object);
  }
  CGameObjectTemplate* m_ground = nullptr;
  CTerrainBuilderManager m_manager;
};

TEST_F(TerrainSelectionTest, OneSelectedTerrainIsCurrentWithTheGridSettingsAndTwoAreNone) {
  CLevelObject* first = CreateWithParts(m_ground);
  CLevelObject* second = CreateWithParts(m_ground);
  ASSERT_NE(TerrainOf(first), nullptr);
  ASSERT_NE(TerrainOf(second), nullptr);

  SelectOnly({first});
  EXPECT_EQ(m_manager.GetTerrain(), TerrainOf(first));
  SelectOnly({first, second});
  EXPECT_EQ(m_manager.GetTerrain(), nullptr);
  SelectOnly({});
  EXPECT_EQ(m_manager.GetTerrain(), nullptr);

  // The settings changed while no terrain was current reach the one made
  // current again.
  m_manager.SetGridDetail(3);
  m_manager.SetGridColour(2, wxColour(70, 80, 90));
  SelectOnly({second});
  CTerrain* terrain = TerrainOf(second);
  ASSERT_EQ(m_manager.GetTerrain(), terrain);
  EXPECT_EQ(terrain->GetGridDetail(), 3);
  EXPECT_EQ(terrain->GetGridColour(1), SColor(255, 10, 20, 30));
  EXPECT_EQ(terrain->GetGridColour(2), SColor(255, 70, 80, 90));
  EXPECT_EQ(terrain->GetGridColour(3), SColor(255, 40, 50, 60));
}

TEST_F(TerrainSelectionTest, InTerrainModeTheSelectedTerrainTakesTheBrushAndHidesItsSelection) {
  CLevelObject* object = CreateWithParts(m_ground);
  CTerrain* terrain = TerrainOf(object);
  ASSERT_NE(terrain, nullptr);
  m_manager.StartEditing();
  SelectOnly({object});
  ASSERT_EQ(m_manager.GetTerrain(), terrain);
  EXPECT_EQ(m_manager.GetBrush()->GetTerrain(), terrain);
  ASSERT_NE(object->GetSelectionNode(), nullptr);
  EXPECT_FALSE(object->GetSelectionNode()->isVisible());
  ASSERT_NE(m_manager.GetBrush()->GetNode(), nullptr);
  EXPECT_EQ(m_manager.GetBrush()->GetNode()->getParent(), terrain->GetSceneNode().get());

  m_manager.StopEditing();
  EXPECT_TRUE(object->GetSelectionNode()->isVisible());
  EXPECT_EQ(m_manager.GetBrush()->GetNode()->getParent(), nullptr);
}

}  // namespace
}  // namespace terrainBrushTest
