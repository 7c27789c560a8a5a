// The canvas orientation tripod on the recording driver: its colours at rest
// and under the mouse, what can be hovered, the grab and the right press,
// and what a missing model costs.
#include <gtest/gtest.h>

#include "LevelWindow/Controls/ControlCanvas.h"
#include "LevelWindow/Controls/ControlTranslation.h"
#include "gizmoFixture.h"

namespace {

using orvane::core::position2di;
using orvane::core::vector3df;
using orvane::core::vector4df;

// Place fixes the view for a case; a test then sends mouse events through OnMouse or calls Draw,
// and reads back what the driver recorded. Model files must be written before a gizmo is
// constructed, because its constructor already loads them.
class ControlCanvasTest : public lanthorn::test::CGizmoFixture {
 protected:
  // The tripod at the origin seen from the eye; the hover scale there.
  float Place(CControlCanvas& tripod, const vector3df& eye) {
    // The tripod refuses a new position while it is grabbed, so Place has to come before any
    // grabbing press.
    LookNarrow(eye, vector3df(0, 0, 0));
    tripod.SetPosition(vector3df(0, 0, 0));
    // The tripod stands at the origin, so the eye's length is its distance from it. For the eye
    // (40, -60, 400) that is about 406.4, giving a scale of about 0.813; points multiplied by it
    // stay on the same part at any distance.
    return eye.getLength() * 0.002f;
  }
  // The colours of the three arrow lines and of the meshes, in draw order.
  std::vector<vector4df> LineColours() const {
    std::vector<vector4df> out;
    for (const auto& line : Lines()) out.push_back(line.colour);
    return out;
  }
  std::vector<vector4df> MeshColours() const {
    std::vector<vector4df> out;
    for (const auto& mesh : Meshes()) out.push_back(mesh.colour);
    return out;
  }
};

// Needs no camera: the ends and scales checked here are those of a Draw without Place.
TEST_F(ControlCanvasTest, DrawsRedGreenBlueArrowsAndABlueBoxOverTheScene) {
  WriteModels();
  CControlCanvas tripod;
  tripod.SetPosition(vector3df(10, 20, 30));
  // Switched on beforehand so that two things can be told apart: the draws are recorded with the
  // depth test off, and Draw puts the earlier state back.
  mGizmoDriver->setDepthTestEnable(true);
  tripod.Draw();

  const auto lines = Lines();
  ASSERT_EQ(lines.size(), 3u);
  // Line ends are in the tripod's own space; its position arrives only through the world matrix.
  // The cones carry the sum in their matrix instead, so the X cone stands at (100, 20, 30).
  const vector3df ends[3] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}};
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(lines[axis].from, vector3df(0, 0, 0));
    EXPECT_EQ(lines[axis].to, ends[axis]);
    EXPECT_EQ(lines[axis].world.getTranslation(), vector3df(10, 20, 30));
    EXPECT_EQ(lines[axis].vertexColour, orvane::video::SColor(255, 255, 255, 255));
    EXPECT_FALSE(lines[axis].depthTest);
  }
  EXPECT_EQ(LineColours(), (std::vector<vector4df>{kRed, kGreen, kBlue}));
  // Three cones at the arrow ends, then the box.
  const auto meshes = Meshes();
  // Must be an ASSERT, since index 3, the box, is read below.
  ASSERT_EQ(meshes.size(), 4u);
  EXPECT_EQ(MeshColours(), (std::vector<vector4df>{kRed, kGreen, kBlue, kBlue}));
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_TRUE(meshes[axis].world.getTranslation().equals(vector3df(10, 20, 30) + ends[axis]));
    EXPECT_NEAR(meshes[axis].world.getScale().X, 3.0f, 1e-5f);
    EXPECT_FALSE(meshes[axis].depthTest);
  }
  EXPECT_NEAR(meshes[3].world.getScale().X, 0.45f, 1e-5f);
  EXPECT_TRUE(mGizmoDriver->getDepthTestEnable());
}

// Each eye looks mostly along the normal of the square under test, so that square is seen nearly
// face on. The arrow outside the square keeps its own colour: XY leaves Z blue.
TEST_F(ControlCanvasTest, HoveringASquareTurnsItsTwoArrowsAndTheBoxYellow) {
  WriteModels();
  const struct {
    const char* square;
    vector3df eye;
    vector3df a, b;
    CControlCanvas::EPart part;
    std::vector<vector4df> lines;
  } cases[] = {
      {"XY", {40, -60, 400}, {1, 0, 0}, {0, 1, 0}, CControlCanvas::kSquareXY, {kYellow, kYellow, kBlue}},
      {"YZ", {400, -60, 40}, {0, 1, 0}, {0, 0, 1}, CControlCanvas::kSquareYZ, {kRed, kYellow, kYellow}},
      {"ZX", {60, -400, 40}, {0, 0, 1}, {1, 0, 0}, CControlCanvas::kSquareZX, {kYellow, kGreen, kYellow}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.square);
    CControlCanvas tripod;
    const float scale = Place(tripod, c.eye);
    // Three scale units along both axes is a point inside the square. For XY at a scale of 0.813
    // it is about (2.44, 2.44, 0).
    const vector3df centre = (c.a + c.b) * (3.0f * scale);
    EXPECT_TRUE(tripod.OnMouse(Move(Pixel(centre)), c.eye));
    EXPECT_TRUE(tripod.IsPartHovered(c.part));
    mGizmoDriver->Draws.clear();
    tripod.Draw();
    EXPECT_EQ(LineColours(), c.lines);
    // The box is drawn after the cones, so it is the last mesh.
    EXPECT_EQ(MeshColours().back(), kYellow);
  }
}

// Distances along an arrow decide the result: 15 units falls on the bare line and misses, 35 units
// falls on the cone and hits. At this eye these are about 12.2 and 28.5 world units.
TEST_F(ControlCanvasTest, OnlyConeTipsAndSquaresReactToTheMouse) {
  WriteModels();
  const vector3df eye(40, -60, 400);
  const struct {
    const char* where;
    vector3df along;  // in units of the hover scale
    int hovered;      // a part, or -1
  } cases[] = {
      {"bare X line", {15, 0, 0}, -1},
      {"bare Y line", {0, 15, 0}, -1},
      {"X cone", {35, 0, 0}, CControlCanvas::kAxisX},
      {"Y cone", {0, 35, 0}, CControlCanvas::kAxisY},
      {"beside the tripod", {60, 60, 0}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // A new tripod for each case, so no hover is carried over from the one before.
    CControlCanvas tripod;
    const float scale = Place(tripod, eye);
    tripod.OnMouse(Move(Pixel(c.along * scale)), eye);
    EXPECT_EQ(tripod.IsHovered(), c.hovered >= 0);
    if (c.hovered >= 0) {
      EXPECT_TRUE(tripod.IsPartHovered(static_cast<CControlCanvas::EPart>(c.hovered)));
    }
  }
}

TEST_F(ControlCanvasTest, ARightPressAnywhereReturnsToSelectionMode) {
  WriteModels();
  CControlCanvas tripod;
  Place(tripod, vector3df(40, -60, 400));
  // Both insert flags, another tool and another cursor are set first, so the press has something
  // to undo in each of them.
  mSettings.SetInsertObjectTemplate(true);
  mSettings.SetInsertObjectClone(true);
  mMain.ToggleTool(6060, true);
  mWindow->SetCanvasCursor(COrvaneCanvas::kCursorBullseye);

  // Button 1 is the right one. The point (5, 5) is away from the tripod, which shows that no hover
  // is needed, and the press still returns true.
  EXPECT_TRUE(tripod.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 1, position2di(5, 5)), vector3df(40, -60, 400)));
  EXPECT_TRUE(mMain.IsToolToggled(CMainWindowServices::kSelectToolId));
  EXPECT_FALSE(mMain.IsToolToggled(6060));
  EXPECT_FALSE(mSettings.IsInsertObjectTemplate());
  EXPECT_FALSE(mSettings.IsInsertObjectClone());
  EXPECT_EQ(mWindow->GetCanvas()->GetCanvasCursor(), COrvaneCanvas::kCursorArrow);
  EXPECT_FALSE(tripod.IsGrabbed());
}

TEST_F(ControlCanvasTest, ALeftPressGrabsOnlyAHoveredPartAndTheReleaseCommits) {
  WriteModels();
  const vector3df eye(40, -60, 400);
  CControlCanvas tripod;
  const float scale = Place(tripod, eye);
  CLevelObject* box = AddBox(vector3df(0, 0, 0));
  // The release reports the selected object, so something has to be selected for the commit to be
  // seen.
  mSelection.Select(box);
  CRecordingInspector inspector;

  // Nothing under the mouse: no grab, and the release touches nothing.
  tripod.OnMouse(Move(position2di(5, 5)), eye);
  EXPECT_TRUE(tripod.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), eye));
  EXPECT_TRUE(tripod.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, 0), eye));
  EXPECT_TRUE(inspector.changes.empty());

  tripod.OnMouse(Move(Pixel(vector3df(3, 3, 0) * scale)), eye);
  // OnMouse returns false for the press that grabs and for the release that ends the grab; with
  // nothing grabbed, the same events return true.
  EXPECT_FALSE(tripod.OnMouse(Mouse(tbx::IET_MOUSE_BTN_DOWN, 0), eye));
  EXPECT_TRUE(tripod.IsGrabbed());
  // Grabbed: the tripod stays put and keeps its hover.
  tripod.SetPosition(vector3df(100, 0, 0));
  // Reset would otherwise be free to drop the hover, which the drag still depends on.
  tripod.Reset();
  EXPECT_EQ(tripod.GetPosition(), vector3df(0, 0, 0));
  EXPECT_TRUE(tripod.IsPartHovered(CControlCanvas::kSquareXY));

  EXPECT_FALSE(tripod.OnMouse(Mouse(tbx::IET_MOUSE_BTN_UP, 0), eye));
  EXPECT_FALSE(tripod.IsGrabbed());
  // One change is reported even though the mouse never moved between press and release.
  ASSERT_EQ(inspector.changes.size(), 1u);
  EXPECT_EQ(inspector.changes[0].object, box);
  EXPECT_TRUE(tripod.OnMouse(Move(position2di(5, 5)), eye));
}

TEST_F(ControlCanvasTest, WithoutTheGreenConeTheErrorIsLoggedAndYIsABareLine) {
  // The argument names the model to leave out.
  WriteModels("ConeGreen.bdae");
  const vector3df eye(40, -60, 400);
  CControlCanvas tripod;
  EXPECT_TRUE(Logged("Loading: Can not load file \"ConeGreen.bdae\" file"));
  const float scale = Place(tripod, eye);

  tripod.Draw();
  EXPECT_EQ(LineColours(), (std::vector<vector4df>{kRed, kGreen, kBlue}));
  // The remaining meshes close up: red cone, blue cone, then the box.
  EXPECT_EQ(MeshColours(), (std::vector<vector4df>{kRed, kBlue, kBlue}));
  // The same 35 units that hit the Y cone when its model is present.
  tripod.OnMouse(Move(Pixel(vector3df(0, 35, 0) * scale)), eye);
  EXPECT_FALSE(tripod.IsHovered());
}

TEST_F(ControlCanvasTest, AModelWithoutAMeshIsLogged) {
  WriteModels();
  // A document whose scene holds one node without geometry.
  lanthorn::test::bdae::DocumentWriter doc;
  const lanthorn::test::bdae::Place scenes =
      doc.library(lanthorn::test::bdae::format::kRootVisualScenes, 1, lanthorn::test::bdae::format::kVisualSceneSize);
  const lanthorn::test::bdae::Place node = doc.visualScene(scenes, "scene", 1);
  lanthorn::test::bdae::VisualSceneName(doc, scenes, "Empty");
  doc.node(node, "Empty", "Empty");
  lanthorn::test::bdae::SceneInstances(doc, {"#scene"});
  // Replaces the good box written by WriteModels, so it must come after that call and before the
  // tripod is constructed.
  ASSERT_TRUE(lanthorn::test::bdae::WriteFile("CollisionBox.bdae", lanthorn::test::bdae::Archive(doc.finish())));

  CControlCanvas tripod;
  EXPECT_TRUE(Logged("Loading: \"CollisionBox.bdae\"has not mesh"));
  tripod.Draw();
  EXPECT_EQ(MeshColours(), (std::vector<vector4df>{kRed, kGreen, kBlue}));
}

TEST_F(ControlCanvasTest, WithoutTheBlueConeBothGizmosHaveNoTipLength) {
  // Both gizmos take their tip length from this one cone, so its absence affects all three axes.
  WriteModels("ConeBleu.bdae");
  const vector3df eye(40, -60, 400);
  CControlCanvas tripod;
  CControlTranslation arrows;
  EXPECT_EQ(tripod.GetConeHeight(), 0.0f);
  EXPECT_EQ(arrows.GetConeLength(), 0.0f);
  const float scale = Place(tripod, eye);
  // The red cone is loaded, yet the X tip cannot be hovered while the tip length is zero.
  tripod.OnMouse(Move(Pixel(vector3df(35, 0, 0) * scale)), eye);
  EXPECT_FALSE(tripod.IsHovered());
}

// Checks the generated test models themselves, which the other tests rely on.
TEST_F(ControlCanvasTest, TheGeneratedModelsPointAlongTheirAxes) {
  WriteModels();
  const char* files[3] = {"ConeRed.bdae", "ConeGreen.bdae", "ConeBleu.bdae"};
  for (int axis = 0; axis < 3; ++axis) {
    SGizmoModel model;
    LoadGizmoModel(files[axis], model);
    ASSERT_TRUE(model.mesh) << files[axis];
    const orvane::core::aabbox3df& box = model.mesh->getBoundingBox();
    // The base lies at the model's origin, so moving a cone to an arrow's end makes it continue
    // from there.
    EXPECT_NEAR(box.MinCorner[axis], 0.0f, 1e-4f);
    EXPECT_NEAR(box.MaxCorner[axis], lanthorn::test::bdae::kGizmoConeLength, 1e-4f);
  }
  SGizmoModel box;
  LoadGizmoModel("CollisionBox.bdae", box);
  ASSERT_TRUE(box.mesh);
  EXPECT_NEAR(GetGizmoMeshHeight(box.mesh.get()), 2 * lanthorn::test::bdae::kGizmoBoxHalfEdge, 1e-4f);
}

}  // namespace
