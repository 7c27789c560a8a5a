// The editor's own nodes in the running main window over the harbour
// sample: the pulsing yellow outline of a selected object, a capsule, a sky
// around the level, and a box built with the geometry builder's tools by
// mouse, with its picked face in the selection colour. Each leaves a
// screenshot.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GeometryBuilder/GeometryBuilderManager.h"
#include "GeometryBuilder/Orvane/GeometryObjectSceneNode.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/SceneNodes/CapsuleSceneNode.h"
#include "Orvane/SceneNodes/CustomSkyBoxSceneNode.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "editorShapes.h"
#include "orvane/scene/CSceneManager.h"
#include "sampleViewFixture.h"

namespace {

using lanthorn::test::Rgb;
using lanthorn::test::sample_view::CanvasPixels;
using orvane::core::vector3df;

class EditorNodesViewGui : public lanthorn::test::sample_view::CSampleViewFixture {
 protected:
  EditorNodesViewGui() {
    EXPECT_TRUE(lanthorn::test::bdae::WriteEditorShapeFiles((mFolder.path() / "editor_data").string()));
  }
  void TearDown() override {
    if (mBuilder) mBuilder->Clear();
    CSampleViewFixture::TearDown();
  }

  size_t Count(const std::function<bool(const Rgb&)>& test) {
    size_t n = 0;
    for (const Rgb& c : CanvasPixels(Perspective())) n += test(c) ? 1 : 0;
    return n;
  }
  Rgb PixelAt(const wxPoint& at) {
    const std::vector<Rgb> pixels = CanvasPixels(Perspective());
    const wxSize size = Perspective()->GetClientSize();
    return pixels.at(static_cast<size_t>(at.y) * static_cast<size_t>(size.x) + static_cast<size_t>(at.x));
  }
  orvane::scene::ISceneNode* SceneRoot() const {
    return CMainOrvaneDevice::GetSingleton()->GetSceneManager()->getRootSceneNode();
  }
  // A left or middle mouse event on the perspective canvas.
  void Press(wxEventType type, const wxPoint& at, bool left, bool middle = false) {
    Mouse(type, at, 0, middle, left);
  }
  // A left drag from one point to another through the middle.
  void LeftDrag(const wxPoint& from, const wxPoint& to) {
    Press(wxEVT_LEFT_DOWN, from, true);
    Draw(1);
    Press(wxEVT_MOTION, wxPoint((from.x + to.x) / 2, (from.y + to.y) / 2), true);
    Press(wxEVT_MOTION, to, true);
    Draw(1);
    Press(wxEVT_LEFT_UP, to, false);
    Draw(2);
  }

  std::unique_ptr<GeometryBuilderManager> mBuilder;
};

bool IsOutlineYellow(const Rgb& c) { return c.r >= 250 && c.g >= 250 && c.b <= 5; }
bool IsUnlitWhite(const Rgb& c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; }
bool IsSelectionOrange(const Rgb& c) { return c.r >= 250 && std::abs(c.g - 160) <= 3 && c.b <= 5; }

TEST_F(EditorNodesViewGui, ASelectedObjectShowsItsYellowOutline) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  Draw(3);
  // The sample's own textures hold a few texels of the outline's yellow.
  const size_t unselected = Count(IsOutlineYellow);
  ASSERT_LT(unselected, 20u) << "the outline's yellow before anything is selected";
  CLevelObject* selected = nullptr;
  for (CLevelObject* child : mWorld.mLevel.GetRoot()->GetChildren())
    if (child->GetSceneNode() != nullptr && child->GetSelectionNode() != nullptr) {
      selected = child;
      break;
    }
  ASSERT_NE(selected, nullptr) << "an object of the sample with a scene node";
  // Selected from code rather than by a click: no input asks the view to
  // draw again, so the test asks at every frame, as a pointer moving over
  // the view does (the outline takes its box in the frame step after the
  // draw that follows the selection).
  CSelectionManager::GetSingleton()->Select(selected);
  ASSERT_TRUE(selected->GetSelectionNode()->isVisible());
  const bool shown = DrawUntil([&] {
    Perspective()->RequestDraw();
    return Count(IsOutlineYellow) >= unselected + 20;
  });
  SaveScreenshot(mWindow, "selectionOutline.png");
  EXPECT_TRUE(shown) << Count(IsOutlineYellow) << " yellow pixels";
  // The brackets sit on the object's world box: its corner shows yellow near it.
  EXPECT_FALSE(selected->GetSelectionNode()->getBoundingBox().isEmpty());

  CSelectionManager::GetSingleton()->ClearSelection();
  EXPECT_TRUE(DrawUntil([&] {
    Perspective()->RequestDraw();
    return Count(IsOutlineYellow) == unselected;
  })) << "deselected, the outline goes";
}

TEST_F(EditorNodesViewGui, ACapsuleAndASkyShowAroundTheSample) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  Draw(3);
  const vector3df centre(0.0f, 0.0f, 600.0f);
  const wxPoint capsuleAt = ScreenOf(centre);
  const wxSize size = Perspective()->GetClientSize();
  ASSERT_TRUE(capsuleAt.x > 0 && capsuleAt.x < size.x && capsuleAt.y > 0 && capsuleAt.y < size.y);
  const Rgb before = PixelAt(capsuleAt);

  CCapsuleSceneNodePtr capsule(new CCapsuleSceneNode(-1));
  SceneRoot()->addChild(capsule.get());
  capsule->Init();
  ASSERT_NE(capsule->GetCylinder(), nullptr) << "the generated shapes load from editor_data";
  capsule->setPosition(centre);
  capsule->SetRadius(150.0f);
  capsule->SetHeight(300.0f);
  // Made outside a level object, as the sky below: nothing tells the view
  // that it changed, so the test asks for a draw at every frame. One request
  // is not enough: a draw that comes before the frame step that places the
  // capsule shows it nowhere, and the view then counts itself up to date.
  const bool capsuleShown = DrawUntil([&] {
    Perspective()->RequestDraw();
    const Rgb now = PixelAt(capsuleAt);
    return now.r != before.r || now.g != before.g || now.b != before.b;
  });
  SaveScreenshot(mWindow, "capsule.png");
  EXPECT_TRUE(capsuleShown) << "the capsule's translucent blue tints what lies behind it";
  capsule->remove();
  Perspective()->RequestDraw();
  Draw(2);

  // The sky: the unit sphere scaled to half the camera's far distance, drawn
  // around the camera behind everything else. Mirrored on X, its faces turn
  // inward as a sky file's do, so that the camera inside sees them.
  // Between the grid's lines the background shows; the quay lies over it.
  const std::vector<Rgb> unskied = CanvasPixels(Perspective());
  const wxPoint quayAt = ScreenOf(vector3df(0.0f, 0.0f, 100.0f));
  const Rgb stone = PixelAt(quayAt);
  // The background is the editor's background colour, left where neither
  // the level nor the grid draws; the level's objects (the cinematic's ship
  // far behind the quay among them) cover the rest.
  ASSERT_NE(CEditorProperties::GetSingleton(), nullptr);
  const wxColour clear = CEditorProperties::GetSingleton()->GetEditorBGColor();
  const Rgb background{clear.Red(), clear.Green(), clear.Blue()};
  const size_t backgroundPixels = static_cast<size_t>(std::count(unskied.begin(), unskied.end(), background));
  ASSERT_GT(static_cast<double>(backgroundPixels), 0.1 * static_cast<double>(CanvasArea()))
      << "the sample leaves a tenth of the view to the background";
  CCustomSkyBoxSceneNodePtr sky(new CCustomSkyBoxSceneNode(lanthorn::test::bdae::kSphereFileName, 7));
  ASSERT_TRUE(sky->GetSkyScene());
  const float radius = Camera()->getFarValue() * 0.5f;
  ASSERT_GT(radius, Camera()->getNearValue() * 2.0f);
  sky->GetSkyScene()->setScale(vector3df(-radius, radius, radius));
  sky->GetSkyScene()->refreshAbsoluteTransformation(true, true);
  SceneRoot()->addChild(sky.get());
  // A sky made outside a level object: the view is told to draw again.
  Perspective()->RequestDraw();
  // The share of the background that the sky changed.
  const auto changed = [&] {
    const std::vector<Rgb> now = CanvasPixels(Perspective());
    size_t n = 0;
    for (size_t i = 0; i < now.size() && i < unskied.size(); ++i)
      n += unskied[i] == background && !(now[i] == background) ? 1 : 0;
    return static_cast<double>(n) / static_cast<double>(backgroundPixels);
  };
  const bool skyShown = DrawUntil([&] { return changed() > 0.99; });
  SaveScreenshot(mWindow, "skyAroundTheSample.png");
  EXPECT_TRUE(skyShown) << "the sky covers the background: " << changed() * 100.0 << "% of it changed, "
                        << backgroundPixels * 100.0 / static_cast<double>(CanvasArea()) << "% of the view";
  const Rgb quay = PixelAt(quayAt);
  EXPECT_TRUE(quay.r == stone.r && quay.g == stone.g && quay.b == stone.b) << "the sky never hides the level";
  sky->remove();
}

TEST_F(EditorNodesViewGui, TheGeometryToolsBuildABoxWithASelectedFace) {
  if (!platform::dialogs::HasDisplay()) GTEST_SKIP() << "no display";
  ASSERT_TRUE(StartWindows()) << "a display, but the windows could not be started";
  mBuilder = std::make_unique<GeometryBuilderManager>();
  OpenTheSample();
  ASSERT_FALSE(HasFatalFailure());
  Draw(3);
  const wxSize size = Perspective()->GetClientSize();
  mWorld.mSettings.SetEditMode(2);

  // Rectangle: a middle drag reaches no camera.
  mWorld.mSettings.SetGeometryMode(GeometryBuilderManager::TOOL_RECTANGLE);
  const vector3df eye = Camera()->getPosition();
  Press(wxEVT_MIDDLE_DOWN, wxPoint(size.x / 2, size.y / 2), false, true);
  Press(wxEVT_MOTION, wxPoint(size.x / 2 + 60, size.y / 2), false, true);
  Draw(2);
  Press(wxEVT_MIDDLE_UP, wxPoint(size.x / 2 + 60, size.y / 2), false);
  Draw(1);
  EXPECT_EQ(Camera()->getPosition(), eye) << "the camera gets no mouse events under the Rectangle tool";

  const size_t whiteBefore = Count(IsUnlitWhite);
  const wxPoint a(size.x * 3 / 4, size.y * 3 / 4), b(size.x * 9 / 10, size.y * 9 / 10);
  LeftDrag(a, b);
  ASSERT_EQ(mBuilder->GetObjects().size(), 1u);
  GeometryObject* object = mBuilder->GetCurrentObject();
  ASSERT_NE(object, nullptr);
  EXPECT_FALSE(object->IsCreating());

  // Extrude: pressed on the quad and dragged up, the box grows.
  mWorld.mSettings.SetGeometryMode(GeometryBuilderManager::TOOL_EXTRUDE);
  const wxPoint middle((a.x + b.x) / 2, (a.y + b.y) / 2);
  LeftDrag(middle, wxPoint(middle.x, middle.y - 120));
  ASSERT_EQ(object->GetFaces().size(), 6u);
  EXPECT_GT(object->GetCurrentFace()->vertices[0]->Z, 1.0f) << "the top rose with the mouse";

  // Cursor: a click on the box picks its nearest face, shown in the
  // selection colour.
  mWorld.mSettings.SetGeometryMode(GeometryBuilderManager::TOOL_CURSOR);
  Press(wxEVT_LEFT_DOWN, wxPoint(middle.x, middle.y - 40), true);
  Press(wxEVT_LEFT_UP, wxPoint(middle.x, middle.y - 40), false);
  ASSERT_EQ(mBuilder->GetCurrentObject(), object);
  EXPECT_TRUE(object->IsSelected());
  const bool picked = DrawUntil([&] { return Count(IsSelectionOrange) >= 20; });
  SaveScreenshot(mWindow, "geometryBoxWithSelectedFace.png");
  EXPECT_TRUE(picked) << Count(IsSelectionOrange) << " selection-coloured pixels";
  // The faces are unlit white over the editor's white texture, the picked
  // one over its selection texture.
  const auto textureOf = [](const orvane::video::CMaterialPtr& material) {
    orvane::video::ITexturePtr texture;
    if (material) material->getParameter(material->getParameterID("DiffuseMap"), 0, texture);
    return texture ? texture->getName() : std::string();
  };
  CGeometryObjectSceneNode* node = object->GetNode();
  ASSERT_NE(node, nullptr);
  EXPECT_NE(textureOf(node->getMaterial(0)).find("editor_white.bmp"), std::string::npos);
  EXPECT_NE(textureOf(node->getMaterial(1)).find("editor_gm_selection.bmp"), std::string::npos);
  EXPECT_GE(Count(IsUnlitWhite), whiteBefore + 20) << "the box's other faces show white";

  // Under the Cursor tool the camera takes the mouse: a middle drag pans.
  Press(wxEVT_MIDDLE_DOWN, wxPoint(size.x / 2, size.y / 2), false, true);
  Draw(1);
  Press(wxEVT_MOTION, wxPoint(size.x / 2 + 60, size.y / 2), false, true);
  EXPECT_TRUE(DrawUntil([&] { return Camera()->getPosition() != eye; })) << "the camera pans under Cursor";
  Press(wxEVT_MIDDLE_UP, wxPoint(size.x / 2 + 60, size.y / 2), false);
  mWorld.mSettings.SetEditMode(1);
}

}  // namespace
