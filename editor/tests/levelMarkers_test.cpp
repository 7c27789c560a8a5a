// Object collection, the marker overlay, the statistics text and the
// display switches of the level view.
#include <gtest/gtest.h>

#include "MainWindow/MeshInfoWindow.h"
#include "levelViewFixture.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "typedSceneNode.h"

using orvane::core::position2di;
using orvane::core::rect;
using orvane::core::vector3df;
using orvane::scene::MakeNodeType;
using orvane::video::SColor;

namespace lanthorn::test {
namespace {

const SColor kGreen(255, 0, 255, 0);
const SColor kYellow(255, 255, 255, 0);
const SColor kBlack(255, 0, 0, 0);

// The camera looks along +Y from y = -100: the origin is at (400, 300).
class LevelMarkers : public CLevelViewFixture {
 protected:
  LevelMarkers() { Look(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f)); }

  // Each call starts from a cleared pick state, so its result is that of one pass. The default -1
  // takes objects of several templates; a template's id narrows the pass to that template.
  std::vector<int> CollectByScreen(int templateId = -1) {
    mLevel.ClearPickState();
    mLevel.CollectPickableObjects(mRoot, true, templateId);
    return mLevel.GetCollectedObjectIds();
  }
};

// The unfiltered pass skips squad but still goes down to its child, so member is found; convoy is
// a group too, let in by ALLOW_CANVAS_SELECT. Filtering by 71 turns this round: squad is taken,
// while member and convoy drop out with the template ids 73 and 72.
TEST_F(LevelMarkers, AGroupIsTakenOnlyWithCanvasSelectOrItsTemplateFilter) {
  CGameObjectTemplate* group = AddTemplate("Squad", "ALLOW_CHILDREN", 0);
  group->SetId(71);
  CGameObjectTemplate* selectable = AddTemplate("Convoy", "ALLOW_CHILDREN, ALLOW_CANVAS_SELECT", 0);
  selectable->SetId(72);
  BoxTemplate()->SetId(73);
  CLevelObject* squad = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, group);
  CLevelObject* member = AddBox(vector3df(10.0f, 0.0f, 0.0f), 10.0f, squad);
  CLevelObject* convoy = AddBox(vector3df(-10.0f, 0.0f, 0.0f), 10.0f, nullptr, selectable);

  EXPECT_EQ(CollectByScreen(), Ids({member, convoy}));
  EXPECT_EQ(CollectByScreen(group->GetId()), Ids({squad}));
  ASSERT_EQ(mLevel.GetCollectedScreenPoints().size(), 1u);
  EXPECT_EQ(mLevel.GetCollectedScreenPoints()[0], std::make_pair(400, 300));
}

// Each extra object has one reason of its own to be left out, so a lost check shows up as one more
// id. sky shares its template with shown; the type of its scene node is what sets it apart.
TEST_F(LevelMarkers, SkyFrozenHiddenAndBehindTheCameraAreNeverCollected) {
  CLevelObject* shown = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  AddBox(vector3df(0.0f, -200.0f, 0.0f));  // behind the camera
  AddBox(vector3df(5.0f, 0.0f, 0.0f))->SetFrozen(true);
  AddBox(vector3df(-5.0f, 0.0f, 0.0f))->SetVisible(false, true);
  CLevelObject* sky = mLevel.CreateObject(mRoot, BoxTemplate());
  sky->SetSceneNode(new CTypedSceneNode(MakeNodeType('s', 'k', 'y', '_')));
  EXPECT_EQ(CollectByScreen(), Ids({shown}));
  mLevel.ClearPickState();
  mLevel.CollectPickableObjects(mRoot, false, -1);
  EXPECT_EQ(mLevel.GetCollectedObjectIds(), Ids({shown}));
}

// The box is 0.1 in front of the camera plane and 1.0e7 to the side, a ratio of 1.0e8 before the
// scaling to pixels. Converting a float outside the range of int is undefined in C++, so the limit
// has to be applied before the conversion.
TEST_F(LevelMarkers, ScreenPointsFarOffTheScreenAreClamped) {
  // Just in front of the camera plane and far aside: the projection runs
  // past the range of an int.
  CLevelObject* aside = AddBox(vector3df(1.0e7f, -99.9f, 0.0f));
  EXPECT_EQ(CollectByScreen(), Ids({aside}));
  EXPECT_EQ(mLevel.GetCollectedScreenPoints()[0].first, 1000000);
}

// barrel is 10 further along the view axis than the other box, so both project to (400, 300),
// right under the cursor. It is the id 81 in the settings that leaves barrel as the one candidate.
TEST_F(LevelMarkers, TheMarkersFollowTheSettingsTemplateFilter) {
  CGameObjectTemplate* other = AddPlacedTemplate("Barrel", "");
  other->SetId(81);
  BoxTemplate()->SetId(82);
  AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* barrel = AddBox(vector3df(0.0f, 10.0f, 0.0f), 10.0f, nullptr, other);
  mSettings.SetPickedTemplate(81);
  mLevel.DrawObjectMarkers(false, 0, 0, 400, 300);
  EXPECT_EQ(mLevel.GetCollectedObjectIds(), Ids({barrel}));
  EXPECT_EQ(mLevel.GetPickCandidates(), Ids({barrel}));
}

// The band starts at (50, 40) with the cursor up and left of it at (10, 20). The outline begins at
// (10, 20) and each line starts where the one before ended. Lines are compared by index, so their
// order and direction count.
TEST_F(LevelMarkers, TheBandIsDrawnAsFourGreenEdgesBetweenItsCorners) {
  mLevel.DrawObjectMarkers(true, 50, 40, 10, 20);
  const std::pair<position2di, position2di> edges[] = {{{10, 20}, {50, 20}},
                                                       {{50, 20}, {50, 40}},
                                                       {{50, 40}, {10, 40}},
                                                       {{10, 40}, {10, 20}}};
  ASSERT_EQ(mDraw->Lines.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mDraw->Lines[i].from, edges[i].first) << i;
    EXPECT_EQ(mDraw->Lines[i].to, edges[i].second) << i;
    EXPECT_EQ(mDraw->Lines[i].color, kGreen) << i;
  }
  EXPECT_TRUE(mDraw->Rectangles.empty());
  EXPECT_EQ(mDraw->Passes, 1);
  EXPECT_EQ(mDraw->ClosedPasses, 1);
}

// A marker reaches 4 pixels from its projected point: (400, 300) gives (396, 296) to (404, 304).
// Both distances must be at most 4 for a hit, so the cursor at (404, 295) misses because of y
// alone.
TEST_F(LevelMarkers, AMarkerFourPixelsFromTheCursorIsHitFiveIsNot) {
  CLevelObject* object = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  const struct {
    int dx, dy;
    SColor color;
    bool hit;
  } cases[] = {{4, 4, kYellow, true}, {-4, -4, kYellow, true}, {5, 5, kGreen, false}, {4, -5, kGreen, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    // The recorder keeps the rectangles of earlier calls, so they are cleared to get one per case.
    // The pick candidates are not: the case (5, 5) follows a hit and expects none, so
    // DrawObjectMarkers has to renew the list itself.
    mDraw->Rectangles.clear();
    mLevel.DrawObjectMarkers(false, 0, 0, 400 + c.dx, 300 + c.dy);
    ASSERT_EQ(mDraw->Rectangles.size(), 1u);
    EXPECT_EQ(mDraw->Rectangles[0].area, rect<orvane::s32>(396, 296, 404, 304));
    EXPECT_EQ(mDraw->Rectangles[0].color, c.color);
    EXPECT_EQ(mLevel.GetPickCandidates(), c.hit ? Ids({object}) : std::vector<int>());
  }
}

// The cursor is far away at (100, 100), so the yellow comes from the selection and not from a hit.
TEST_F(LevelMarkers, ASelectedLeafGetsAYellowSquareFramedInBlack) {
  CLevelObject* object = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  mSelection.Select(object);
  mLevel.DrawObjectMarkers(false, 0, 0, 100, 100);
  ASSERT_EQ(mDraw->Rectangles.size(), 2u);
  EXPECT_EQ(mDraw->Rectangles[1].area, rect<orvane::s32>(396, 296, 404, 304));
  EXPECT_EQ(mDraw->Rectangles[1].color, kYellow);
  const std::pair<position2di, position2di> frame[] = {{{396, 296}, {404, 296}},
                                                       {{403, 296}, {403, 303}},
                                                       {{396, 303}, {403, 303}},
                                                       {{396, 296}, {396, 303}}};
  // The frame is the last four of the eight lines. The lower right corner (404, 304) is one past
  // the last filled pixel, so the right and bottom edges run at 404 - 1 = 403 and 304 - 1 = 303.
  ASSERT_EQ(mDraw->Lines.size(), 8u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mDraw->Lines[4 + i].from, frame[i].first) << i;
    EXPECT_EQ(mDraw->Lines[4 + i].to, frame[i].second) << i;
    EXPECT_EQ(mDraw->Lines[4 + i].color, kBlack) << i;
  }
}

TEST_F(LevelMarkers, LabelsStandBesideTheBandBlackThenGreenOnePixelUpLeft) {
  CRecordingFont font;
  m_device.SetGUIEnvironment(font.Environment());
  CLevelObject* a = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* b = AddBox(vector3df(0.0f, 10.0f, 0.0f));
  const int wa = 6 * static_cast<int>(a->GetName().length());
  const int wb = 6 * static_cast<int>(b->GetName().length());
  struct Case {
    const char* what;
    bool band;
    int startX, startY, cursorX, cursorY;
    // Upper-left corners of the two black labels.
    position2di first, second;
  };
  // Both objects project to (400, 300), near the first cursor and inside both bands, so each case
  // gives two labels. On the right a label starts 13 pixels from the cursor, 402 + 13 = 415, and
  // the first stands on the cursor's height, 301 - 10 = 291. On the left it ends 13 pixels before
  // the cursor, so its start depends on its own width.
  const Case cases[] = {
      // No band: right of the cursor, running up.
      {"cursor", false, 0, 0, 402, 301, {415, 291}, {415, 281}},
      // Cursor right of and below the band start: right, running up.
      {"right-down", true, 390, 290, 420, 320, {433, 310}, {433, 300}},
      // Cursor left of and above the band start: left, running down.
      {"left-up", true, 420, 320, 390, 290, {390 - 13 - wa, 290}, {390 - 13 - wb, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    font.Draws.clear();
    mLevel.DrawObjectMarkers(c.band, c.startX, c.startY, c.cursorX, c.cursorY);
    ASSERT_EQ(font.Draws.size(), 4u);
    EXPECT_EQ(font.Draws[0].text, a->GetName().ToStdWstring());
    EXPECT_EQ(font.Draws[0].area, rect<orvane::s32>(c.first, c.first + position2di(wa, 10)));
    EXPECT_EQ(font.Draws[0].color, kBlack);
    // The green copy has the size of the black one and is drawn after it, one pixel up and left,
    // so the black shows as a shadow.
    EXPECT_EQ(font.Draws[1].area, rect<orvane::s32>(c.first - position2di(1, 1), c.first + position2di(wa - 1, 9)));
    EXPECT_EQ(font.Draws[1].color, kGreen);
    EXPECT_EQ(font.Draws[2].text, b->GetName().ToStdWstring());
    EXPECT_EQ(font.Draws[2].area.UpperLeftCorner, c.second);
  }
}

// ---- Statistics ----

class LevelStatistics : public LevelMarkers {
 protected:
  // A mesh node of the name with buffers of these vertex counts and
  // position strides.
  static orvane::scene::ISceneNode* AddMeshNode(orvane::scene::ISceneNode* parent, const char* name,
                                                std::initializer_list<std::pair<unsigned, unsigned>> buffers) {
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh());
    for (const auto& [count, stride] : buffers) {
      orvane::video::CVertexStreamsPtr streams = orvane::video::CVertexStreams::createFromMask(1);
      streams->setVertexCount(count);
      streams->getStream(0).Stride = static_cast<orvane::u16>(stride);
      mesh->addMeshBuffer(new orvane::scene::CMeshBuffer(streams, orvane::video::CPrimitiveStream()));
    }
    auto* node = new orvane::scene::CMeshSceneNode(mesh, parent, -1, MakeNodeType('d', 'a', 'e', 'm'));
    node->setName(name);
    return node;
  }

  CMeshInfoText mWindowText;
};

TEST_F(LevelStatistics, OneObjectWithTwoMeshNodesListsTheirBuffers) {
  CLevelObject* object = mLevel.CreateObject(mRoot, BoxTemplate());
  auto* model = new CTypedSceneNode(MakeNodeType('d', 'a', 'e', 'r'));
  AddMeshNode(model, "body", {{24, 12}, {3, 16}});
  AddMeshNode(model, "wheel", {{8, 12}});
  object->SetSceneNode(model);
  mSelection.Select(object);
  mLevel.UpdateObjectStatistics(&mWindowText);
  const wxString line = "-------------------------------------------------\n";
  // The two 'daem' nodes are counted, not the 'daer' node that holds them, and buffer numbers
  // start at 0 again for each node.
  EXPECT_EQ(mWindowText.GetText(), "Statistics for object : " + object->GetObjectName() + "\n" + line +
                                       "2 mesh child nodes\n" + line +
                                       "-Child: body\n"
                                       "--Buffer: 0 : Vertex count: 24 | Stride: 12\n"
                                       "--Buffer: 1 : Vertex count: 3 | Stride: 16\n"
                                       "-Child: wheel\n"
                                       "--Buffer: 0 : Vertex count: 8 | Stride: 12\n");
}

TEST_F(LevelStatistics, TheFixedTextsFollowTheSelection) {
  CLevelObject* nodeless = mLevel.CreateObject(mRoot, BoxTemplate());
  CLevelObject* meshless = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* empty = mLevel.CreateObject(mRoot, BoxTemplate());
  // A mesh node without a mesh lists no buffers.
  auto* bare = new orvane::scene::CMeshSceneNode(nullptr, nullptr, -1, MakeNodeType('d', 'a', 'e', 'm'));
  bare->setName("bare");
  empty->SetSceneNode(bare);
  // The size of the selection decides before its content: nodeless and meshless together give the
  // text for several objects, though each has a text of its own when selected alone.
  const struct {
    std::vector<CLevelObject*> selection;
    wxString text;
  } cases[] = {
      {{}, "No level objects are selected !"},
      {{nodeless}, "Object has no scene node !"},
      {{meshless}, "Object has no mesh nodes !"},
      {{nodeless, meshless}, "More than one level objects are selected !"},
  };
  for (const auto& c : cases) {
    mSelection.ClearSelection();
    for (CLevelObject* object : c.selection) mSelection.Select(object);
    mLevel.UpdateObjectStatistics(&mWindowText);
    EXPECT_EQ(mWindowText.GetText(), c.text);
  }
  mSelection.ClearSelection();
  mSelection.Select(empty);
  mLevel.UpdateObjectStatistics(&mWindowText);
  EXPECT_TRUE(mWindowText.GetText().EndsWith("-Child: bare\n")) << mWindowText.GetText();
}

// The state is -1 until the first call, which differs from the state for an empty selection; that
// is why the first call writes. Overwriting the text with "kept" makes a later write visible.
TEST_F(LevelStatistics, TheTextIsWrittenOnlyWhenTheStateChanges) {
  CLevelObject* object = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(mLevel.GetStatisticsState(), -1);
  // The first frame writes even with nothing selected.
  mLevel.UpdateObjectStatistics(&mWindowText);
  EXPECT_EQ(mWindowText.GetText(), "No level objects are selected !");
  mWindowText.SetText("kept");
  mLevel.UpdateObjectStatistics(&mWindowText);
  EXPECT_EQ(mWindowText.GetText(), "kept");

  // Object, nothing, the same object again: its text comes back.
  mSelection.Select(object);
  mLevel.UpdateObjectStatistics(&mWindowText);
  mWindowText.SetText("kept");
  mLevel.UpdateObjectStatistics(&mWindowText);
  EXPECT_EQ(mWindowText.GetText(), "kept");
  mSelection.ClearSelection();
  mLevel.UpdateObjectStatistics(&mWindowText);
  mSelection.Select(object);
  mLevel.UpdateObjectStatistics(&mWindowText);
  EXPECT_EQ(mWindowText.GetText(), "Object has no mesh nodes !");
}

TEST_F(LevelStatistics, ADestroyedObjectIsForgottenSoANewOneIsShown) {
  CLevelObject* first = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  mSelection.Select(first);
  mLevel.UpdateObjectStatistics(&mWindowText);
  // Deleting must reset the state. If second got the address of first, a state that still held it
  // would look unchanged and the old text about mesh nodes would stay. The object must leave the
  // selection as well, or selecting second would give the text for several objects.
  mLevel.DeleteObject(first);
  EXPECT_EQ(mLevel.GetStatisticsState(), -1);
  // The pool may hand the same address out again.
  CLevelObject* second = mLevel.CreateObject(mRoot, BoxTemplate());
  mSelection.Select(second);
  mLevel.UpdateObjectStatistics(&mWindowText);
  EXPECT_EQ(mWindowText.GetText(), "Object has no scene node !");
}

// ---- Display switches ----

TEST_F(LevelMarkers, GeometrySwitchesLeaveCollisionNodesAlone) {
  orvane::scene::ISceneNode* scene = m_scene->getRootSceneNode();
  auto* model = new CTypedSceneNode(MakeNodeType('d', 'a', 'e', 'r'), scene);
  auto* body = new CTypedSceneNode(MakeNodeType('d', 'a', 'e', 'n'), model);
  body->setName("body");
  auto* collide = new CTypedSceneNode(MakeNodeType('d', 'a', 'e', 'n'), body);
  collide->setName("collide_hull");
  collide->setVisible(false);
  auto* mesh = new CTypedSceneNode(MakeNodeType('d', 'a', 'e', 'n'), body);
  mesh->setName("mesh");
  auto* upper = new CTypedSceneNode(MakeNodeType('d', 'a', 'e', 'n'), model);
  upper->setName("Collide_a");

  // body stays visible although it is a geometry node, because hiding it would also hide the
  // collision node below it; the switch lands on its leaf mesh. Collide_a is spared too, so the
  // case of the prefix does not matter.
  CLevelManager::SetGeometryNodeVisible(model, false);
  EXPECT_TRUE(model->isVisible());
  EXPECT_TRUE(body->isVisible());
  EXPECT_FALSE(mesh->isVisible());
  EXPECT_FALSE(collide->isVisible());
  EXPECT_TRUE(upper->isVisible());
  // collide was hidden before the first call, which could not show whether the switch had touched
  // it. Made visible, it would now reveal a change.
  collide->setVisible(true);
  CLevelManager::SetGeometryNodeVisible(body, false);
  EXPECT_TRUE(collide->isVisible());
}

TEST_F(LevelMarkers, AHiddenSubtreeKeepsItsGeometryVisibility) {
  CLevelObject* shown = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* hidden = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* below = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, hidden);
  hidden->SetVisible(false, true);
  // The scene node is made visible behind the object's back, so that a walk entering the hidden
  // object would be seen to turn it off. below shows that the walk does not go on to the children
  // either.
  hidden->GetSceneNode()->setVisible(true);
  mLevel.ShowGeometryNodes(mRoot, false);
  EXPECT_FALSE(shown->GetSceneNode()->isVisible());
  EXPECT_TRUE(hidden->GetSceneNode()->isVisible());
  EXPECT_TRUE(below->GetSceneNode()->isVisible());
}

TEST_F(LevelMarkers, NavMeshNodesFollowTheSwitchAndTheirObject) {
  CGameObjectTemplate* navMesh = AddTemplate("Walkable", "NAV_MESH", 0);
  CLevelObject* shown = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, navMesh);
  CLevelObject* hidden = AddBox(vector3df(0.0f, 0.0f, 0.0f), 10.0f, nullptr, navMesh);
  CLevelObject* plain = AddBox(vector3df(0.0f, 0.0f, 0.0f));
  hidden->SetVisible(false, true);
  // Switching on must not reveal an object that is hidden itself. Switching off leaves plain
  // alone, whose template has no NAV_MESH flag.
  mLevel.ShowNavMeshNodes(mRoot, true);
  EXPECT_TRUE(shown->GetSceneNode()->isVisible());
  EXPECT_FALSE(hidden->GetSceneNode()->isVisible());
  mLevel.ShowNavMeshNodes(mRoot, false);
  EXPECT_FALSE(shown->GetSceneNode()->isVisible());
  EXPECT_TRUE(plain->GetSceneNode()->isVisible());
}

TEST_F(LevelMarkers, DisplayTypesReadTheirSettingsText) {
  const struct {
    int kind;
    const char* text;
    int type;
  } cases[] = {{0, "Wireframe", 1}, {1, "Overlay", 2},   {2, "Normal", 0},
               {0, "wireframe", 0}, {3, "Wireframe", 0}, {1, "Bright", 0}};
  for (const auto& c : cases) {
    // The three settings get the same text, so a case depends on kind and text alone. Matching
    // respects case ("wireframe" gives 0), and an unknown text or the kind 3 falls back to 0.
    mSettings.SetGeometryDisplayType(c.text);
    mSettings.SetCollisionDisplayType(c.text);
    mSettings.SetNavmeshDisplayType(c.text);
    EXPECT_EQ(CLevelManager::GetDisplayType(c.kind), c.type) << c.kind << " " << c.text;
  }
}

TEST_F(LevelMarkers, TheCanvasFlagsAnswerAndWithoutACanvasEverythingShows) {
  mWindow->GetCanvas()->SetShowCollision(false);
  mWindow->GetCanvas()->SetShowOccluder(true);
  EXPECT_FALSE(CLevelManager::IsCollisionShown());
  EXPECT_TRUE(CLevelManager::IsOccluderShown());
  CLevelWindow* active = CLevelWindow::GetActive();
  ASSERT_EQ(active, mWindow);
  {
    // A second window made while one is active does not take over.
    CTestLevelWindow second;
    EXPECT_EQ(CLevelWindow::GetActive(), mWindow);
    // The answer turns from false to true while the first window's flag is unchanged, so the flags
    // are read from whichever window is active. When second is destroyed, no window is active: the
    // first does not take its place, and its false no longer counts.
    second->Activate();
    EXPECT_TRUE(CLevelManager::IsCollisionShown());
  }
  EXPECT_EQ(CLevelWindow::GetActive(), nullptr);
  EXPECT_TRUE(CLevelManager::IsCollisionShown());
  EXPECT_TRUE(CLevelManager::IsOccluderShown());
}

}  // namespace
}  // namespace lanthorn::test
