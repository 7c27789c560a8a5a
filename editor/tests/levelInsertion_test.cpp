// Inserting and duplicating objects at a canvas point, the insert preview,
// random rotation and scale, waypoint auto-links and snapping.
#include <cmath>

#include <gtest/gtest.h>

#include "levelViewFixture.h"
#include "messageBoxes.h"

using orvane::core::line3df;
using orvane::core::quaternion;
using orvane::core::vector3df;

namespace lanthorn::test {
namespace {

constexpr float kPi = 3.14159265358979f;

// Collision geometry that is the horizontal plane z = height.
class CFlatCollider : public ICollisionObject {
 public:
  // The query captures the height by value, so it stays valid after the constructor's argument is
  // gone. It reads nothing from the collider itself.
  explicit CFlatCollider(float height) {
    SetTreeQuery([height](const vector3df& start, const vector3df& end, vector3df& hit,
                          orvane::core::triangle3df&) {
      // A level segment would divide by zero below. It counts as a miss even when it lies in the
      // plane.
      if (start.Z == end.Z) return false;
      // The fraction of the way from start to end at which the plane is met. From Z 2 to Z -2 with
      // height 1, t is (2 - 1) / 4 = 0.25 and the hit has Z 2 - 4 * 0.25 = 1. It is not limited to
      // 0..1, so a plane beyond either end is answered too.
      const float t = (start.Z - height) / (start.Z - end.Z);
      hit = start + (end - start) * t;
      return true;
    });
    GetCollisionManager()->RegisterObject(this);
  }
};

// A query that always answers the same point.
class CPointCollider : public ICollisionObject {
 public:
  explicit CPointCollider(const vector3df& point) {
    SetTreeQuery([point](const vector3df&, const vector3df&, vector3df& hit, orvane::core::triangle3df&) {
      // The segment is ignored and the triangle is left as the caller passed it; only the point is
      // filled in.
      hit = point;
      return true;
    });
    GetCollisionManager()->RegisterObject(this);
  }
};

// The tolerance applies to each axis on its own, not to the distance. The checks do not stop the
// test, so one call can report all three axes.
void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// A turn of the degrees about Z, as the quaternion's components.
void ExpectTurn(const quaternion& actual, float degrees) {
  // The constructor takes radians about X, Y and Z. The components hold the half angle, so 180
  // degrees gives W near 0 and Z near 1 in size.
  const quaternion expected(0.0f, 0.0f, degrees * kPi / 180.0f);
  // A quaternion and its negative describe the same turn: -86 and 274 degrees have half angles of
  // -43 and 137, whose cosines differ only in sign. The sign of the dot product brings both to the
  // same side before comparing. X and Y can be left out of it because they are 0 in the expected
  // turn.
  const float sign = actual.W * expected.W + actual.Z * expected.Z < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(actual.X, 0.0f, 1e-5f);
  EXPECT_NEAR(actual.Y, 0.0f, 1e-5f);
  EXPECT_NEAR(sign * actual.Z, expected.Z, 1e-5f) << degrees;
  EXPECT_NEAR(sign * actual.W, expected.W, 1e-5f) << degrees;
}

class LevelInsertion : public CLevelViewFixture {
 protected:
  LevelInsertion() {
    mWaypoint = AddTemplate("Waypoint", "", 0);
    // Both links start at -1, which stands for no target, and carry the same label, so a test can
    // tell whether one or both were filled.
    mWaypoint->AddProperty(Make("Next", "object", "-1", "LINK_SELECTION, LABELS(Waypoint)"));
    mWaypoint->AddProperty(Make("Alt", "object", "-1", "LINK_SELECTION, LABELS(Waypoint)"));
  }
  // The ray goes through the same pixel that the tests hand to the level, so expected points can
  // be worked out from it.
  line3df CentreRay() const {
    return m_scene->getSceneCollisionManager()->getRayFromScreen(orvane::core::position2di(400, 300));
  }
  // Reads the link as text, so an unset one compares as "-1". The object needs a template that has
  // the named property, since neither pointer is checked.
  static wxString Value(CLevelObject* object, const char* name) {
    wxString text;
    object->GetTemplate()->FindProperty(name, "")->GetValueString(text);
    return text;
  }

  CGameObjectTemplate* mWaypoint = nullptr;
};

TEST_F(LevelInsertion, ThePointIsTheCollisionHitElseTheGroundElseTheMiddle) {
  // Down onto the ground from behind and above: the centre ray meets z = 0
  // at the origin, also when it stops short of the ground.
  Look(vector3df(0.0f, -100.0f, 50.0f), vector3df(0.0f, 0.0f, 0.0f));
  ExpectNear(mLevel.GetPointUnderMouse(400, 300), vector3df(0.0f, 0.0f, 0.0f));
  Look(vector3df(0.0f, -100.0f, 50.0f), vector3df(0.0f, 0.0f, 0.0f), 20.0f);
  // The eye is about 112 units from the origin, so this view's ray has to end early. The assert
  // makes sure it does; otherwise the next line would only repeat the first case.
  ASSERT_GT(CentreRay().end.Z, 0.0f);
  ExpectNear(mLevel.GetPointUnderMouse(400, 300), vector3df(0.0f, 0.0f, 0.0f));
  {
    // The point lies off the ground, so only the collider can have supplied it. The braces end the
    // collider's life before the level view below.
    CPointCollider hit(vector3df(1.0f, 2.0f, 3.0f));
    ExpectNear(mLevel.GetPointUnderMouse(400, 300), vector3df(1.0f, 2.0f, 3.0f));
  }
  // Level with the ground: the middle of the picking segment.
  Look(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f));
  // This ray runs along z = 0 and has no single crossing with the ground, which leaves the
  // midpoint as the answer.
  const line3df ray = CentreRay();
  ExpectNear(mLevel.GetPointUnderMouse(400, 300), (ray.start + ray.end) * 0.5f);
}

TEST_F(LevelInsertion, RandomValuesFollowTheRuntimeGeneratorFromSeedOne) {
  // With an offset R the angle is (360 - R + r mod 2R) mod 360. For R = 180 the draws 41, 18467
  // and 6334 give 180 + 41 = 221, 180 + 107 = 287 and 180 + 214 = 394, which wraps to 34. Nothing
  // is seeded here, so the generator must be in its seed 1 state when the test begins.
  mSettings.SetRandomRotateOffset(180);
  for (float degrees : {221.0f, 287.0f, 34.0f}) ExpectTurn(CLevelManager::MakeRandomRotation(), degrees);
  // Back to the same three draws. With an offset of 10 the percentage is 90 + r mod 20: 41 gives
  // 91, 18467 gives 97 and 6334 gives 104.
  tbx::MsSrand(1);
  mSettings.SetRandomScaleOffset(10);
  for (float scale : {0.91f, 0.97f, 1.04f}) {
    const vector3df value = CLevelManager::MakeRandomScale();
    EXPECT_FLOAT_EQ(value.X, scale);
    // One draw serves all three axes. A draw for each axis would make the first vector 0.91, 0.97,
    // 1.04.
    EXPECT_EQ(value.X, value.Y);
    EXPECT_EQ(value.X, value.Z);
  }
}

TEST_F(LevelInsertion, OffsetsBelowOneCountAsOneAndLargeOnesDoNotOverflow) {
  // Seed 1 gives 41 first: with an offset of 1, (359 + 41 mod 2) mod 360 is
  // 0 degrees and 99 + 41 mod 2 is 100 percent; with 2147483647,
  // (360 - R + 41 mod 2R) mod 360 is -86.
  const struct {
    int offset;
    // For the largest offset 2R is 4294967294, more than a 32-bit int holds. The sum is
    // -2147483246, and its remainder by 360 keeps the minus sign in C++, hence -86 and not 274.
    float degrees;
  } rotations[] = {{0, 0.0f}, {-5, 0.0f}, {2147483647, -86.0f}};
  for (const auto& c : rotations) {
    // Each case must see 41 as its first draw, whatever the case before it consumed.
    tbx::MsSrand(1);
    mSettings.SetRandomRotateOffset(c.offset);
    ExpectTurn(CLevelManager::MakeRandomRotation(), c.degrees);
  }
  for (int offset : {0, -5}) {
    tbx::MsSrand(1);
    mSettings.SetRandomScaleOffset(offset);
    EXPECT_FLOAT_EQ(CLevelManager::MakeRandomScale().X, 1.0f) << offset;
  }
}

TEST_F(LevelInsertion, InsertsTakeThePreviewsRandomValuesInTurn) {
  Look(vector3df(0.0f, -100.0f, 50.0f), vector3df(0.0f, 0.0f, 0.0f));
  mSettings.SetRandomRotateOffset(180);
  mSettings.SetRandomScaleOffset(10);
  CGameObjectTemplate* crate = BoxTemplate();
  // The order of draws matters here: the preview takes its rotation first and its scale second.
  mLevel.UpdateInsertPreview(400, 300, crate, true, true);
  CLevelObject* preview = mLevel.GetInsertPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetId(), CLevelManager::kPreviewId);
  ExpectNear(preview->GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
  // The preview drew 41 (221 degrees) and 18467 (scale 0.97).
  CLevelObject* first = mLevel.InsertObjectAt(400, 300, crate, true, true);
  ASSERT_NE(first, nullptr);
  ExpectTurn(first->GetRotation(), 221.0f);
  EXPECT_FLOAT_EQ(first->GetScale().X, 0.97f);
  // Then 6334 (34 degrees) and 26500 (0.90) went to the preview.
  CLevelObject* second = mLevel.InsertObjectAt(400, 300, crate, true, true);
  ExpectTurn(second->GetRotation(), 34.0f);
  // 26500 is a multiple of 20, so nothing is added to the 90 percent.
  EXPECT_FLOAT_EQ(second->GetScale().X, 0.90f);
  EXPECT_EQ(mLevel.GetObjectById(second->GetId()), second);
  EXPECT_EQ(second->GetParent(), mRoot);
  // The insertion replaces the selection, so the first crate is no longer in it.
  EXPECT_EQ(SelectedIds(), Ids({second}));
}

TEST_F(LevelInsertion, WithoutACameraTheObjectGoesToTheOrigin) {
  CLevelObject* made = mLevel.InsertObjectAt(400, 300, BoxTemplate(), false, false);
  ASSERT_NE(made, nullptr);
  ExpectNear(made->GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
}

TEST_F(LevelInsertion, ATerrainGetsNoPreviewYetIsInserted) {
  Look(vector3df(0.0f, -100.0f, 50.0f), vector3df(0.0f, 0.0f, 0.0f));
  CGameObjectTemplate* ground = AddTemplate("Ground", "TERRAIN", 0);
  mLevel.UpdateInsertPreview(400, 300, ground, false, false);
  EXPECT_EQ(mLevel.GetInsertPreview(), nullptr);
  // Insertion normally takes over the preview's values, so it must also manage when there is no
  // preview to take them from.
  EXPECT_NE(mLevel.InsertObjectAt(400, 300, ground, false, false), nullptr);
}

TEST_F(LevelInsertion, ThePreviewNeverCatchesTheRayAndHoldsNoParent) {
  Look(vector3df(0.0f, -100.0f, 50.0f), vector3df(0.0f, 0.0f, 0.0f));
  CLevelObject* group = mLevel.CreateObject(mRoot);
  CLevelObject* source = AddBox(vector3df(3.0f, 4.0f, 5.0f), 10.0f, group);
  mLevel.SetPreviewFromObject(source);
  CLevelObject* preview = mLevel.GetInsertPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetId(), CLevelManager::kPreviewId);
  EXPECT_EQ(preview->GetParent(), nullptr);
  EXPECT_TRUE(preview->GetChildren().empty());
  // A preview that could be hit would lie in the way of the ray that places it.
  EXPECT_FALSE(preview->IsCollisionEnabled());
  ExpectNear(preview->GetPosition(), vector3df(3.0f, 4.0f, 5.0f));
  // The level goes; the preview stays and still moves.
  mLevel.ClearLevel();
  // A null template keeps the present preview and only moves it. Its source was destroyed with the
  // level, so nothing may be read from there.
  mLevel.UpdateInsertPreview(400, 300, nullptr, false, false);
  ExpectNear(mLevel.GetInsertPreview()->GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_FALSE(mLevel.GetInsertPreview()->IsCollisionEnabled());
}

TEST_F(LevelInsertion, ADuplicateIdIsWarnedAboutAndTheNewObjectTakesIt) {
  // A range that starts at the root's id.
  mSettings.GetConfiguredIdMin() = 0;
  // Clearing restarts the ids at the new minimum, so the next object gets 0, which the root
  // already has.
  mLevel.ClearLevel();
  CLevelObject* made = mLevel.CreateObjectAt(BoxTemplate(), vector3df(), quaternion(), vector3df(1.0f, 1.0f, 1.0f));
  ASSERT_EQ(made->GetId(), 0);
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, "!!! DUPLICATE OBJECT ID 0 !!!"));
  // The lookup now answers the newcomer, so the root can no longer be found by this id.
  EXPECT_EQ(mLevel.GetObjectById(0), made);
}

TEST_F(LevelInsertion, CreatingByAnUnknownNameGivesNothingAndSaysSo) {
  EXPECT_EQ(mLevel.CreateObjectAt("Nowhere", vector3df(), quaternion(), vector3df(1.0f, 1.0f, 1.0f)), nullptr);
  EXPECT_TRUE(Logged(SLogEntry::KIND_ERROR, "Create object: there is no template \"Nowhere\""));
  // The same arguments work with a known name, so the null above comes from the name alone.
  EXPECT_NE(mLevel.CreateObjectAt("Waypoint", vector3df(), quaternion(), vector3df(1.0f, 1.0f, 1.0f)), nullptr);
}

TEST_F(LevelInsertion, TheExplorerPlacesANewObjectByItsSelection) {
  ObjectsExplorerTree explorer(mWindow->GetParent(), wxID_ANY);
  mLevel.SetObjectsExplorer(&explorer);
  CGameObjectTemplate* folder = AddTemplate("Folder", "ALLOW_CHILDREN", 0);
  CLevelObject* group = mLevel.CreateObject(mRoot, folder);
  CLevelObject* leaf = mLevel.CreateObject(group, BoxTemplate());
  const wxTreeItemId groupItem = explorer.InsertObjectItem(explorer.GetRootItem(), group, -1);
  explorer.InsertObjectItem(groupItem, leaf, -1);
  const vector3df one(1.0f, 1.0f, 1.0f);
  // With nothing selected the root is the parent, a selected folder takes the object itself, and a
  // selected leaf passes it on to its own parent.
  const struct {
    CLevelObject* selected;
    CLevelObject* parent;
  } cases[] = {{nullptr, mRoot}, {group, group}, {leaf, group}};
  for (const auto& c : cases) {
    // The pass before left its new object selected. Level, selection and tree are all reset, or
    // that object would decide the next parent.
    mLevel.SelectObject(nullptr);
    mSelection.ClearSelection();
    explorer.UnselectAll();
    if (c.selected) mLevel.SelectObject(c.selected);
    CLevelObject* made = mLevel.CreateObjectAt(BoxTemplate(), vector3df(), quaternion(), one);
    EXPECT_EQ(made->GetParent(), c.parent);
    EXPECT_TRUE(explorer.FindItemByObject(explorer.GetRootItem(), made).IsOk());
    EXPECT_EQ(explorer.GetItemText(explorer.FindItemByObject(explorer.GetRootItem(), made)), made->GetName());
    EXPECT_EQ(SelectedIds(), Ids({made}));
    // The tree lays out its new selection once the event loop runs.
    wxTheApp->ProcessPendingEvents();
    EXPECT_FALSE(explorer.IsFrozen());
  }
}

TEST_F(LevelInsertion, WaypointLinksFillByTheirLabelsAndTheAutolinkSetting) {
  CGameObjectTemplate* patrol = AddTemplate("PatrolWaypoint", "", 0);
  patrol->AddProperty(Make("Route", "object", "-1", "LINK_SELECTION, LABELS(Waypoint)"));
  patrol->AddProperty(Make("Any", "object", "-1", "LINK_SELECTION, LABELS(*)"));
  patrol->AddProperty(Make("Guard", "object", "-1", "LINK_SELECTION, LABELS(Patrol)"));
  patrol->AddProperty(Make("Route2", "object", "-1", "LINK_SELECTION, LABELS(Waypoint)"));
  // The setting governs only the links labelled Waypoint, and of those only the first is filled:
  // Alt and Route2 stay at -1. Any and Guard are filled with the setting on or off.
  const struct {
    bool autolink;
    CGameObjectTemplate* source;
    std::vector<const char*> names;
    std::vector<bool> linked;
  } cases[] = {
      {true, mWaypoint, {"Next", "Alt"}, {true, false}},
      {false, mWaypoint, {"Next", "Alt"}, {false, false}},
      {true, patrol, {"Route", "Any", "Guard", "Route2"}, {true, true, true, false}},
      {false, patrol, {"Route", "Any", "Guard", "Route2"}, {false, true, true, false}},
  };
  const vector3df one(1.0f, 1.0f, 1.0f);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source->GetName() << " " << c.autolink);
    mSettings.SetAutolinkWaypoints(c.autolink);
    // Filled links stay in their object, so each case needs a new source whose links are all still
    // -1.
    CLevelObject* source = mLevel.CreateObject(mRoot, c.source);
    mSelection.ClearSelection();
    mSelection.Select(source);
    CLevelObject* made = mLevel.CreateObjectAt(mWaypoint, vector3df(), quaternion(), one);
    const wxString id = wxString::Format("%d", made->GetId());
    // The names and the linked flags run in parallel and must have the same length.
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(Value(source, c.names[i]), c.linked[i] ? id : wxString("-1")) << c.names[i];
  }
}

TEST_F(LevelInsertion, AWaypointWithNothingToLinkFromSaysSo) {
  CLevelObject* made = mLevel.CreateObjectAt(mWaypoint, vector3df(), quaternion(), vector3df(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(Logged(SLogEntry::KIND_WARNING, wxString::Format(" Object: %d cannot be auto linked", made->GetId())));
  // A plain object is no waypoint: nothing is said.
  CLevelObject* crate = mLevel.CreateObjectAt(BoxTemplate(), vector3df(), quaternion(), vector3df(1.0f, 1.0f, 1.0f));
  // The id is part of the text, so the waypoint's warning above cannot match here.
  EXPECT_FALSE(Logged(SLogEntry::KIND_WARNING, wxString::Format(" Object: %d cannot be auto linked", crate->GetId())));
}

TEST_F(LevelInsertion, ADuplicateIsAChildlessCopyBesideItsSourceWithAFreshId) {
  Look(vector3df(0.0f, -100.0f, 50.0f), vector3df(0.0f, 0.0f, 0.0f));
  CGameObjectTemplate* folder = AddPlacedTemplate("Folder", "ALLOW_CHILDREN");
  CLevelObject* group = mLevel.CreateObject(mRoot, folder);
  CLevelObject* source = mLevel.CreateObject(group, folder);
  // The source stands away from the origin, so a copy at the origin shows that the position comes
  // from the canvas point. The copy is beside its source in the tree, not in space.
  source->SetPosition(vector3df(30.0f, 40.0f, 50.0f), true, true);
  // Gives the source a child, without which the check for a childless copy would prove nothing.
  mLevel.CreateObject(source, BoxTemplate());
  for (bool withExplorer : {false, true}) {
    SCOPED_TRACE(withExplorer);
    ObjectsExplorerTree explorer(mWindow->GetParent(), wxID_ANY);
    if (withExplorer) {
      mLevel.SetObjectsExplorer(&explorer);
      explorer.InsertObjectItem(explorer.InsertObjectItem(explorer.GetRootItem(), group, -1), source, -1);
    }
    mSelection.ClearSelection();
    mSelection.Select(source);
    // Read before duplicating, as the copy uses this id up.
    const int next = mLevel.GetNextObjectId();
    CLevelObject* copy = mLevel.DuplicateSelectionAt(400, 300, false, false);
    // The explorer is destroyed at the end of this pass, so the level has to let go of it first.
    // This comes before the assert, which leaves the test at once when it fails.
    mLevel.SetObjectsExplorer(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), next);
    EXPECT_EQ(mLevel.GetObjectById(next), copy);
    EXPECT_TRUE(copy->GetChildren().empty());
    EXPECT_EQ(copy->GetParent(), group);
    EXPECT_EQ(group->GetChildren().back(), copy);
    EXPECT_EQ(source->GetChildren().size(), 1u);
    ExpectNear(copy->GetPosition(), vector3df(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(SelectedIds(), Ids({copy}));
  }
  mSelection.ClearSelection();
  EXPECT_EQ(mLevel.DuplicateSelectionAt(400, 300, false, false), nullptr);
}

TEST_F(LevelInsertion, SnappingKeepsToSurfacesWithinTheOffset) {
  const struct {
    const char* what;
    int offset;
    float start;
    std::vector<float> surfaces;
    bool snapped;
    // A snapped object stops 0.01 short of the surface, on its own side: above a floor at -1 it
    // ends at -0.99, below a surface at 1 at 0.99. With surfaces both ways the nearer one wins.
    // The value is not used when nothing is snapped.
    float end;
  } cases[] = {
      {"just above a floor", 2, 0.0005f, {0.0f}, true, 0.01f},
      {"floor 2 below, surface 1 above", 2, 0.0f, {-2.0f, 1.0f}, true, 0.99f},
      {"floor 1 below, surface 2 above", 2, 0.0f, {2.0f, -1.0f}, true, -0.99f},
      {"only a surface above", 5, 0.0f, {3.0f}, true, 2.99f},
      {"floor out of reach", 2, 0.0f, {-5.0f}, false, 0.0f},
      {"offset 0 reaches 1", 0, 0.0f, {-0.5f}, true, -0.49f},
      {"offset -5 reaches 1", -5, 0.0f, {-3.0f}, false, 0.0f},
      {"nothing at all", 2147483647, 0.0f, {}, false, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each collider registers its own address, so it is kept on the heap, where it does not move
    // when the vector grows.
    std::vector<std::unique_ptr<CFlatCollider>> surfaces;
    for (float height : c.surfaces) surfaces.push_back(std::make_unique<CFlatCollider>(height));
    mSettings.SetSnapCollisionOffset(c.offset);
    CLevelObject* object = mLevel.CreateObject(mRoot, BoxTemplate());
    object->SetPosition(vector3df(7.0f, 8.0f, c.start), true, false);
    mSelection.ClearSelection();
    mSelection.Select(object);
    // Has to exist before the snap, so that a message asked for during the call is recorded.
    ScopedMessageBoxes boxes;
    mLevel.SnapSelectionToCollision();
    EXPECT_NEAR(object->GetPosition().Z, c.snapped ? c.end : c.start, 1e-5f);
    EXPECT_EQ(object->GetPosition().X, 7.0f);
    // Holds for both outcomes: a failed snap must also leave the object able to be hit.
    EXPECT_TRUE(object->IsCollisionEnabled());
    if (c.snapped) {
      EXPECT_TRUE(boxes.Requests().empty());
    } else {
      // Stops the test before the first request is read from an empty list.
      ASSERT_EQ(boxes.Requests().size(), 1u);
      EXPECT_EQ(boxes.Requests()[0].caption, "Snap To Collision");
      EXPECT_EQ(boxes.Requests()[0].text, ("Can't find collision to snap object " + object->GetName()).utf8_string());
    }
  }
}

}  // namespace
}  // namespace lanthorn::test
