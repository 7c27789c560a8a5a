// Picking in the active level canvas, the pick operations of the canvas and
// the link and align modes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include <wx/event.h>

#include "levelViewFixture.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "typedSceneNode.h"

using orvane::core::line3df;
using orvane::core::vector3df;

namespace lanthorn::test {
namespace {

// The canvas centre looks along +Y from y = -100: A (near) at the origin,
// B (far) 50 further, both on the ray.
class Picking : public CLevelViewFixture {
 protected:
  Picking() {
    Look(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f));
    mA = AddBox(vector3df(0.0f, 0.0f, 0.0f));
    mB = AddBox(vector3df(0.0f, 50.0f, 0.0f));
  }
  void Click(bool add = false) { mLevel.SelectObjectAt(400, 300, add); }

  CLevelObject* mA = nullptr;
  CLevelObject* mB = nullptr;
};

TEST_F(Picking, RepeatedClicksWalkFromFrontToBackAndStartAgain) {
  const std::vector<int> expected[] = {Ids({mA}), Ids({mB}), Ids({mA})};
  for (const std::vector<int>& selected : expected) {
    Click();
    EXPECT_EQ(SelectedIds(), selected);
  }
  EXPECT_GT(mLevel.GetLastPickDistance(), 0.0f);
}

TEST_F(Picking, WithTheMenuSettingBothHitsStayNearestFirstAndThePickMenuOpens) {
  mSettings.SetShowMenuOnSelect(true);
  Click();
  EXPECT_EQ(mLevel.GetPickCandidates(), Ids({mA, mB}));
  const CLevelCanvas* canvas = mWindow->GetCanvas();
  EXPECT_EQ(canvas->GetPickMenuX(), 400);
  EXPECT_EQ(canvas->GetPickMenuY(), 300);
  ASSERT_EQ(canvas->GetPickMenuItems().size(), 2u);
  EXPECT_EQ(canvas->GetPickMenuItems()[0].commandId, CLevelCanvas::kPickMenuFirstId);
  EXPECT_EQ(canvas->GetPickMenuItems()[0].label, mA->GetName());
  EXPECT_EQ(canvas->GetPickMenuItems()[1].label, mB->GetName());
  EXPECT_TRUE(canvas->GetPickMenuItems()[0].checkItem);
  EXPECT_TRUE(SelectedIds().empty());

  // Choosing the second entry selects B.
  wxCommandEvent choose(wxEVT_MENU, CLevelCanvas::kPickMenuFirstId + 1);
  mWindow->GetCanvas()->OnMenuSelectObject(choose);
  EXPECT_EQ(SelectedIds(), Ids({mB}));
}

TEST_F(Picking, AClickOnNothingClearsTheSelectionAndTheLastDistance) {
  Click();
  ASSERT_GT(mLevel.GetLastPickDistance(), 0.0f);
  mLevel.SelectObjectAt(5, 5, false);
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_EQ(mLevel.GetLastPickDistance(), 0.0f);
  EXPECT_TRUE(mLevel.GetPickHits().empty());
}

TEST_F(Picking, HiddenFrozenAndSkyObjectsAreNeverHit) {
  // A sky node answers a point box on the ray: only its type keeps it out.
  CLevelObject* sky = mLevel.CreateObject(mRoot, BoxTemplate());
  sky->SetSceneNode(new CTypedSceneNode(orvane::scene::MakeNodeType('s', 'k', 'y', '_')));
  CLevelObject* far = AddBox(vector3df(0.0f, 100.0f, 0.0f));
  mA->SetVisible(false, true);
  mB->SetFrozen(true);
  Click();
  EXPECT_EQ(SelectedIds(), Ids({far}));
}

TEST_F(Picking, AnObjectOutsideTheCandidatesLowersTheDistanceButAddsNoHit) {
  mLevel.ClearPickState();
  float nearest = CLevelManager::kNoHitDistance;
  CLevelObject* nearestObject = nullptr;
  line3df ray(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 1000.0f, 0.0f));
  mLevel.CollectHits(mRoot, ray, &nearest, &nearestObject, 0.0f);
  EXPECT_TRUE(mLevel.GetPickHits().empty());
  EXPECT_EQ(nearestObject, mA);
  // The near face of A is 95 from the ray's start.
  EXPECT_FLOAT_EQ(nearest, 95.0f * 95.0f);
}

TEST_F(Picking, AnObjectHitManyTimesIsListedOnceWithItsFirstDistance) {
  mLevel.CollectPickableObjects(mRoot, false, -1);
  float nearest = CLevelManager::kNoHitDistance;
  CLevelObject* nearestObject = nullptr;
  for (float d : {30.0f, 10.0f, 20.0f}) mLevel.AddHit(mB, &nearestObject, &nearest, d, 0.0f);
  mLevel.AddHit(mA, &nearestObject, &nearest, 15.0f, 0.0f);
  EXPECT_EQ(mLevel.GetPickCandidates(), Ids({mB, mA}));
  EXPECT_EQ(mLevel.GetPickDistances(), (std::vector<float>{30.0f, 15.0f}));
  EXPECT_EQ(nearest, 10.0f);
  mLevel.SortHits();
  EXPECT_EQ(mLevel.GetPickCandidates(), Ids({mA, mB}));
}

TEST_F(Picking, ARayStartingInsideABoxSkipsItButNotAPlane) {
  // The ray starts at A's centre: A is skipped, B behind it is hit.
  mLevel.CollectPickableObjects(mRoot, false, -1);
  float nearest = CLevelManager::kNoHitDistance;
  CLevelObject* nearestObject = nullptr;
  mLevel.CollectHits(mRoot, line3df(vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 1000.0f, 0.0f)), &nearest,
                     &nearestObject, 0.0f);
  EXPECT_EQ(mLevel.GetPickCandidates(), Ids({mB}));
}

TEST_F(Picking, TheTerrainIsPassedOverForTheHitAfterIt) {
  CGameObjectTemplate* terrain = AddTemplate("Ground", "TERRAIN", 0);
  CLevelObject* ground = AddBox(vector3df(0.0f, -50.0f, 0.0f), 10.0f, nullptr, terrain);
  mSelection.Select(mA);
  // Hits in order: ground, A, B; after A comes B, after B the ground, which
  // is passed over for the one after it.
  Click();
  EXPECT_EQ(SelectedIds(), Ids({mB}));
  Click();
  EXPECT_EQ(SelectedIds(), Ids({mA})) << ground->GetId();
}

TEST_F(Picking, WithoutCameraCanvasOrExplorerAClickDoesNothingHarmful) {
  m_scene->setActiveCamera(nullptr);
  mSelection.Select(mA);
  Click();
  EXPECT_TRUE(SelectedIds().empty());
  EXPECT_TRUE(mLevel.GetPickHits().empty());
}

TEST_F(Picking, TheExplorerFollowsSelectAndDeselect) {
  ObjectsExplorerTree explorer(mWindow->GetParent(), wxID_ANY);
  mLevel.SetObjectsExplorer(&explorer);
  explorer.InsertObjectItem(explorer.GetRootItem(), mA, -1);
  mLevel.SelectObject(mA);
  wxArrayTreeItemIds selected;
  ASSERT_EQ(explorer.GetSelections(selected), 1u);
  EXPECT_EQ(explorer.GetItemObject(selected[0]), mA);
  EXPECT_TRUE(mLevel.DeselectObject(mA));
  EXPECT_FALSE(mLevel.DeselectObject(mA));
  EXPECT_EQ(explorer.GetSelections(selected), 0u);
}

TEST_F(Picking, ThePickMenuListsOnlyVisibleUnfrozenCandidatesAndKeepsTheirIds) {
  mSettings.SetShowMenuOnSelect(true);
  Click();
  mB->SetFrozen(true);
  mWindow->GetCanvas()->ShowPickMenu(10, 20);
  EXPECT_EQ(mWindow->GetCanvas()->GetPickList(), Ids({mA, mB}));
  ASSERT_EQ(mWindow->GetCanvas()->GetPickMenuItems().size(), 1u);
  // TogglePickedSelection passes over the frozen one too.
  mWindow->GetCanvas()->TogglePickedSelection();
  EXPECT_EQ(SelectedIds(), Ids({mA}));
}

TEST_F(Picking, AHundredThousandDeepTreeIsWalkedWithoutRecursion) {
  // Linked from the bottom up, so that each link sees a parentless parent.
  const int depth = 100000;
  std::vector<CLevelObject*> chain;
  chain.reserve(depth);
  for (int i = 0; i < depth; ++i) chain.push_back(new CLevelObject());
  for (int i = depth - 1; i > 0; --i) chain[i - 1]->AddChild(chain[i]);
  mRoot->AddChild(chain[0]);

  mLevel.ClearPickState();
  mLevel.CollectPickableObjects(mRoot, true, -1);
  mLevel.CollectPickableObjects(mRoot, false, -1);
  EXPECT_EQ(mLevel.GetCollectedObjectIds(), Ids({mA, mB, mA, mB}));
  Click();
  EXPECT_EQ(SelectedIds(), Ids({mA}));
  mLevel.ShowGeometryNodes(mRoot, false);
  mLevel.ShowNavMeshNodes(mRoot, true);
  EXPECT_FALSE(mA->GetSceneNode()->isVisible());
  mLevel.DrawObjectMarkers(true, 0, 0, 800, 600);
  EXPECT_EQ(mLevel.GetPickCandidates(), Ids({mA, mB}));
}

TEST_F(Picking, InDuplicateModeASelectionBecomesThePreview) {
  mSettings.SetInsertObjectClone(true);
  Click();
  ASSERT_NE(mLevel.GetInsertPreview(), nullptr);
  EXPECT_EQ(mLevel.GetInsertPreview()->GetTemplateName(), mA->GetTemplateName());
  EXPECT_EQ(mLevel.GetInsertPreview()->GetId(), CLevelManager::kPreviewId);
}

// ---- Link and align modes ----

TEST_F(Picking, LinkModeFromTheRotateToolReturnsToTheSelectTool) {
  ShowTranslationGizmo(mA);
  ASSERT_FALSE(mMain.AreControlsHidden());
  mSettings.SetTransformMode(3);
  EXPECT_EQ(mLevel.SetAddLinkMode(true), 0);
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
  EXPECT_TRUE(mMain.AreControlsHidden());
  EXPECT_TRUE(mMain.IsToolToggled(CMainWindowServices::kSelectToolId));
  EXPECT_EQ(mMain.GetLayoutUpdateCount(), 1);
  EXPECT_TRUE(mLevel.IsLinkMode());
  EXPECT_EQ(mMain.GetStatusField(0), "ADD LINK MODE");
  EXPECT_EQ(mWindow->GetCanvas()->GetCanvasCursor(), 3);

  mLevel.SetAddLinkMode(false);
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_EQ(mMain.GetStatusField(0), "Standard Editor Mode");
  EXPECT_EQ(mWindow->GetCanvas()->GetCanvasCursor(), 1);
}

TEST_F(Picking, LinkModeFromTheSelectToolOnlyEntersTheMode) {
  ShowTranslationGizmo(mA);
  mSettings.SetTransformMode(1);
  mLevel.SetAddLinkMode(true);
  EXPECT_FALSE(mMain.AreControlsHidden());
  EXPECT_EQ(mMain.GetLayoutUpdateCount(), 0);
  EXPECT_TRUE(mLevel.IsLinkMode());
}

TEST_F(Picking, AlignModeShowsItsStatusAndCursor) {
  const struct {
    bool on;
    const char* status;
    int cursor;
  } cases[] = {{true, "Align Mode", 3}, {false, "Standard Editor Mode", 1}};
  for (const auto& c : cases) {
    mLevel.SetAlignMode(c.on);
    EXPECT_EQ(mLevel.IsAlignMode(), c.on);
    EXPECT_EQ(mMain.GetStatusField(0), c.status);
    EXPECT_EQ(mWindow->GetCanvas()->GetCanvasCursor(), c.cursor);
  }
}

TEST_F(Picking, AddLinkTakesTheFirstFreeLinkOrEndsLinkMode) {
  CGameObjectTemplate* tmpl = AddTemplate("Waypoint", "", 0);
  tmpl->AddProperty(Make("Next", "object", "17", "LINK_SELECTION"));
  tmpl->AddProperty(Make("Other", "object", "-1", "LINK_SELECTION"));
  CLevelObject* source = AddBox(vector3df(0.0f, 0.0f, 40.0f), 10.0f, nullptr, tmpl);
  mLevel.SetLinkObject(source);
  wxCommandEvent event;
  mWindow->GetCanvas()->OnMenuAddLink(event);
  ASSERT_TRUE(mLevel.IsLinkMode());
  EXPECT_EQ(mLevel.GetLinkProperty()->GetName(), "Other");

  // A click on A fills it; no free link is left, so link mode ends.
  Click();
  wxString value;
  source->GetTemplate()->FindProperty("Other", "")->GetValueString(value);
  EXPECT_EQ(value, wxString::Format("%d", mA->GetId()));
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_TRUE(SelectedIds().empty());
}

TEST_F(Picking, LinkModeEndsWhenItsSourceIsDestroyed) {
  CGameObjectTemplate* tmpl = AddTemplate("Waypoint", "", 0);
  tmpl->AddProperty(Make("Next", "object", "-1", "LINK_SELECTION"));
  CLevelObject* source = AddBox(vector3df(0.0f, 0.0f, 40.0f), 10.0f, nullptr, tmpl);
  mLevel.SetLinkObject(source);
  wxCommandEvent event;
  mWindow->GetCanvas()->OnMenuAddLink(event);
  ASSERT_TRUE(mLevel.IsLinkMode());
  mLevel.DeleteObject(source);
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_EQ(mLevel.GetLinkObject(), nullptr);
}

}  // namespace
}  // namespace lanthorn::test

namespace lanthorn::test {
namespace {

using orvane::core::triangle3df;

// Collada meshes under a scene root: buffers of triangles in the plane
// y = depth facing the camera, some of them malformed.
class MeshPicking : public Picking {
 protected:
  orvane::video::IBufferPtr MakeBuffer(orvane::u16 kind, const void* bytes, orvane::u32 size) {
    orvane::video::SBufferDescription description;
    description.Kind = kind;
    description.Size = size;
    auto* data = new orvane::u8[size ? size : 1]();
    std::memcpy(data, bytes, size);
    description.ClientData = data;
    description.TakeOwnership = 1;
    orvane::video::IBufferPtr buffer;
    m_driver->createBuffer(buffer, description);
    return buffer;
  }
  // A triangle facing -Y at the depth; indexOffset pushes its indices past
  // the vertices.
  orvane::scene::CMeshBufferPtr Facing(float depth, orvane::video::E_INDEX_TYPE indexType = orvane::video::EIT_16BIT,
                                       uint32_t indexOffset = 0) {
    const float positions[] = {-1.0f, depth, -1.0f, 1.0f, depth, -1.0f, 0.0f, depth, 1.0f};
    const uint32_t wide[] = {indexOffset, indexOffset + 1, indexOffset + 2};
    const uint16_t narrow[] = {static_cast<uint16_t>(indexOffset), static_cast<uint16_t>(indexOffset + 1),
                               static_cast<uint16_t>(indexOffset + 2)};
    const bool isWide = indexType == orvane::video::EIT_32BIT;
    const orvane::video::IBufferPtr vertices = MakeBuffer(orvane::video::EBK_VERTEX_DATA, positions, sizeof positions);
    const orvane::video::IBufferPtr indices = isWide
                                                  ? MakeBuffer(orvane::video::EBK_INDEX_DATA, wide, sizeof wide)
                                                  : MakeBuffer(orvane::video::EBK_INDEX_DATA, narrow, sizeof narrow);
    orvane::video::CVertexStreamsPtr streams =
        orvane::video::CVertexStreams::createFromMask(1u << orvane::video::EVA_POSITION);
    streams->setStream(0, orvane::video::SVertexStream{vertices, 0, orvane::video::EVAVT_FLOAT, 3, 0, 12});
    streams->setVertexCount(3);
    return new orvane::scene::CMeshBuffer(
        streams, orvane::video::CPrimitiveStream(indices, 0, 3, 0, 3, indexType, orvane::video::EPT_TRIANGLES));
  }
  // A mesh node over the buffers (kind 0 unless given) under a new scene
  // root node.
  orvane::scene::ISceneNode* Model(std::initializer_list<orvane::scene::CMeshBufferPtr> buffers, unsigned kind = 0) {
    auto* root = new CTypedSceneNode(orvane::scene::MakeNodeType('d', 'a', 'e', 'r'), m_scene->getRootSceneNode());
    boost::intrusive_ptr<orvane::scene::CSimpleMesh> mesh(new orvane::scene::CSimpleMesh(kind));
    for (const auto& buffer : buffers) mesh->addMeshBuffer(buffer);
    mesh->setBoundingBox(orvane::core::aabbox3df(-1.0f, 0.0f, -1.0f, 1.0f, 10.0f, 1.0f));
    new orvane::scene::CMeshSceneNode(mesh, root, -1, orvane::scene::MakeNodeType('d', 'a', 'e', 'm'));
    root->refreshAbsoluteTransformation(true);
    return root;
  }
  float Hit(orvane::scene::ISceneNode* node) {
    float distance = CLevelManager::kNoHitDistance;
    mLevel.HitTestMeshNode(node, line3df(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 1000.0f, 0.0f)), &distance,
                           true);
    return distance;
  }
};

TEST_F(MeshPicking, MalformedBuffersAndBackFacesAreLeftOut) {
  using orvane::video::EIT_32BIT;
  const float d5 = 105.0f * 105.0f;
  const struct {
    const char* what;
    orvane::scene::ISceneNode* model;
    float distance;
  } cases[] = {
      {"one facing triangle", Model({Facing(5.0f)}), d5},
      {"nearer indices past the vertices", Model({Facing(2.0f, orvane::video::EIT_16BIT, 1), Facing(5.0f)}), d5},
      {"nearer 32-bit indices", Model({Facing(2.0f, EIT_32BIT), Facing(5.0f)}), d5},
      {"only malformed", Model({Facing(2.0f, orvane::video::EIT_16BIT, 60000)}), CLevelManager::kNoHitDistance},
      // Kinds 1 to 3: the box corner nearest the ray's start.
      {"box of a kind-1 mesh", Model({Facing(5.0f)}, 1), 100.0f * 100.0f + 2.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Hit(c.model), c.distance) << c.what;

  // Seen from behind, the triangle faces away.
  float distance = CLevelManager::kNoHitDistance;
  EXPECT_FALSE(mLevel.HitTestMeshNode(Model({Facing(5.0f)}),
                                      line3df(vector3df(0.0f, 100.0f, 0.0f), vector3df(0.0f, -1000.0f, 0.0f)),
                                      &distance, true));
  // A mesh node without a mesh has nothing to hit.
  auto* bare = new CTypedSceneNode(orvane::scene::MakeNodeType('d', 'a', 'e', 'r'), m_scene->getRootSceneNode());
  new orvane::scene::CMeshSceneNode(nullptr, bare, -1, orvane::scene::MakeNodeType('d', 'a', 'e', 'm'));
  EXPECT_EQ(Hit(bare), CLevelManager::kNoHitDistance);
}

TEST_F(MeshPicking, AClickSelectsTheNearestModelAlongTheRay) {
  CLevelObject* model = mLevel.CreateObject(mRoot, BoxTemplate());
  model->SetSceneNode(Model({Facing(-20.0f)}));
  Click();
  EXPECT_EQ(SelectedIds(), Ids({model}));
  Click();
  EXPECT_EQ(SelectedIds(), Ids({mA}));
}

}  // namespace
}  // namespace lanthorn::test

namespace lanthorn::test {
namespace {

// Some 200 boxes in child order: a run wholly in view, a run wholly behind
// the camera, a run spread across the side, near and far planes, and a last
// run holding a box at a position that is not a number among boxes behind
// the camera. The camera at
// y = -100 looks along +Y and sees to y = 300.
class GroupedFrustum : public CLevelViewFixture {
 protected:
  static constexpr int kRun = 64;
  GroupedFrustum() {
    Look(vector3df(0.0f, -100.0f, 0.0f), vector3df(0.0f, 0.0f, 0.0f), 400.0f);
    for (int i = 0; i < kRun; ++i)
      mInView.push_back(AddBox(vector3df(float(i % 8) * 4.0f - 16.0f, float(i / 8) * 10.0f, -5.0f), 2.0f));
    for (int i = 0; i < kRun; ++i)
      mBehind.push_back(AddBox(vector3df(float(i % 8) * 4.0f - 16.0f, -300.0f + float(i / 8) * 10.0f, -5.0f), 2.0f));
    // Across the planes: x and z from far outside to far inside, y from
    // behind the near plane to beyond the far one.
    for (int i = 0; i < kRun; ++i)
      AddBox(vector3df(float(i % 4) * 150.0f - 300.0f, float(i / 4) * 27.0f - 110.0f, float(i % 5) * 80.0f - 200.0f),
             12.0f);
    // Boxes behind the camera around it: a box taken over them alone would
    // lie wholly outside.
    for (int i = 0; i < 8; ++i)
      mBehind.push_back(AddBox(vector3df(float(i) * 5.0f - 20.0f, -250.0f, -5.0f), 2.0f));
    mNotANumber = AddBox(vector3df(0.0f, -250.0f, 0.0f), 2.0f);
    mNotANumber->SetPosition(vector3df(std::nanf(""), -250.0f, 0.0f), true, true);
  }
  // What the object-by-object collection takes under the current view.
  std::vector<int> PerObjectCollection() {
    mLevel.ClearPickState();
    mLevel.CollectPickableObjects(mRoot, false, -1);
    return mLevel.GetCollectedObjectIds();
  }
  static bool HoldsAll(const std::vector<int>& ids, const std::vector<CLevelObject*>& objects) {
    for (const CLevelObject* object : objects)
      if (std::find(ids.begin(), ids.end(), object->GetId()) == ids.end()) return false;
    return true;
  }
  static bool HoldsNone(const std::vector<int>& ids, const std::vector<CLevelObject*>& objects) {
    for (const CLevelObject* object : objects)
      if (std::find(ids.begin(), ids.end(), object->GetId()) != ids.end()) return false;
    return true;
  }

  std::vector<CLevelObject*> mInView;
  std::vector<CLevelObject*> mBehind;
  CLevelObject* mNotANumber = nullptr;
};

TEST_F(GroupedFrustum, AClickCollectsWhatTheObjectByObjectTestCollects) {
  ASSERT_FALSE(std::isfinite(mNotANumber->GetSceneNode()->getTransformedBoundingBox().MinCorner.X));
  mLevel.SelectObjectAt(400, 300, false);
  const std::vector<int> collected = mLevel.GetCollectedObjectIds();
  EXPECT_TRUE(HoldsAll(collected, mInView));
  EXPECT_TRUE(HoldsNone(collected, mBehind));
  EXPECT_EQ(collected, PerObjectCollection());
}

TEST_F(GroupedFrustum, AClickAfterTheCameraTurnsSeesTheNewView) {
  mLevel.SelectObjectAt(400, 300, false);
  const std::vector<int> first = mLevel.GetCollectedObjectIds();
  // Nothing in the level changes; the camera now looks back along -Y from
  // y = 100 to y = -900, so the boxes behind come into view.
  Look(vector3df(0.0f, 100.0f, 0.0f), vector3df(0.0f, -300.0f, 0.0f), 1000.0f);
  mLevel.SelectObjectAt(400, 300, false);
  const std::vector<int> second = mLevel.GetCollectedObjectIds();
  EXPECT_TRUE(HoldsAll(second, mBehind));
  EXPECT_NE(second, first);
  EXPECT_EQ(second, PerObjectCollection());
}

// A change made to the level between two clicks on the same spot; the
// second click sees the level as it is after the change.
enum class EChange { Moved, MovedAway, Rotated, Scaled, Hidden, HiddenThenShown, Frozen, FrozenThenThawed,
                     Detached, Reparented, Resized, NodeReplaced, Deleted, DeletedThenAdded, IdChanged,
                     ClearedThenAdded };

struct SChangeCase {
  const char* name;
  EChange change;
  vector3df cStart;  // where the third box C starts
  const char* hits;  // the hits after the change, nearest first, by letter
};

// A (y 0) and B (y 50) lie on the ray, C starts off it.
class PickingAfterAChange : public Picking, public ::testing::WithParamInterface<SChangeCase> {
 protected:
  PickingAfterAChange() {
    mSettings.SetShowMenuOnSelect(true);
    mC = AddBox(GetParam().cStart);
  }
  ~PickingAfterAChange() override {
    // An object left out of the tree goes back, so that the level frees it.
    if (mB != nullptr && mB->GetParent() == nullptr) mRoot->AddChild(mB);
  }
  void Apply(EChange change) {
    switch (change) {
      case EChange::Moved:
        mC->SetPosition(vector3df(0.0f, 25.0f, 0.0f), true, true);
        break;
      case EChange::MovedAway:
        mA->SetPosition(vector3df(-30.0f, 0.0f, 0.0f), true, true);
        break;
      case EChange::Rotated:
        // Half a turn about X takes the box from above its pivot to below.
        mC->SetRotation(orvane::core::quaternion().fromAngleAxis(orvane::core::PI, vector3df(1.0f, 0.0f, 0.0f)),
                        true, true);
        break;
      case EChange::Scaled:
        mC->SetScale(vector3df(1.0f, 1.0f, 2.0f), true, true);
        break;
      case EChange::Hidden:
        mA->SetVisible(false, true);
        break;
      case EChange::HiddenThenShown:
        // C's move, made while A is hidden, forces the table to be made again,
        // so the click in between sees the level without A.
        mA->SetVisible(false, true);
        mC->SetPosition(vector3df(40.0f, 25.0f, 0.0f), true, true);
        Click();
        mA->SetVisible(true, true);
        break;
      case EChange::Frozen:
        mB->SetFrozen(true);
        break;
      case EChange::FrozenThenThawed:
        mB->SetFrozen(true);
        mC->SetPosition(vector3df(40.0f, 25.0f, 0.0f), true, true);
        Click();
        mB->SetFrozen(false);
        break;
      case EChange::Detached:
        mB->SetParent(nullptr);
        break;
      case EChange::Reparented:
        mB->SetParent(nullptr);
        Click();
        mB->SetParent(mC);
        break;
      case EChange::Resized:
        static_cast<CBoxSceneNode*>(mC->GetSceneNode())->SetSize(vector3df(10.0f, 10.0f, 30.0f));
        break;
      case EChange::NodeReplaced: {
        boost::intrusive_ptr<CBoxSceneNode> node(new CBoxSceneNode(-1));
        m_scene->getRootSceneNode()->addChild(node.get());
        node->Init();
        node->SetSize(vector3df(10.0f, 10.0f, 30.0f));
        mC->SetSceneNode(node.get());
        break;
      }
      case EChange::Deleted:
        mLevel.DeleteObject(mA);
        mA = nullptr;
        break;
      case EChange::DeletedThenAdded:
        // The new object may take the deleted one's place in memory.
        mLevel.DeleteObject(mA);
        mA = nullptr;
        mD = AddBox(vector3df(0.0f, -20.0f, 0.0f));
        break;
      case EChange::IdChanged:
        mA->SetId(1500);
        break;
      case EChange::ClearedThenAdded:
        // The new object takes the first id again, and may take a deleted
        // object's place in memory.
        mLevel.ClearLevel();
        mA = mB = mC = nullptr;
        mD = AddBox(vector3df(0.0f, -20.0f, 0.0f));
        break;
    }
  }
  std::vector<int> Expected(const char* letters) const {
    std::vector<int> ids;
    for (const char* letter = letters; *letter != '\0'; ++letter)
      ids.push_back((*letter == 'A' ? mA : *letter == 'B' ? mB : *letter == 'C' ? mC : mD)->GetId());
    return ids;
  }

  CLevelObject* mC = nullptr;
  CLevelObject* mD = nullptr;
};

TEST_P(PickingAfterAChange, TheNextClickHitsTheObjectsWhereTheyAreNow) {
  Click();
  ASSERT_EQ(mLevel.GetPickCandidates(), Expected("AB"));
  Apply(GetParam().change);
  Click();
  EXPECT_EQ(mLevel.GetPickCandidates(), Expected(GetParam().hits));
}

// C's box reaches from its pivot 10 up (z); the ray runs along y at z = 0.
INSTANTIATE_TEST_SUITE_P(
    Changes, PickingAfterAChange,
    ::testing::Values(SChangeCase{"Moved", EChange::Moved, vector3df(30.0f, 25.0f, 0.0f), "ACB"},
                      SChangeCase{"MovedAway", EChange::MovedAway, vector3df(30.0f, 25.0f, 0.0f), "B"},
                      SChangeCase{"Rotated", EChange::Rotated, vector3df(0.0f, 25.0f, 8.0f), "ACB"},
                      SChangeCase{"Scaled", EChange::Scaled, vector3df(0.0f, 25.0f, -12.0f), "ACB"},
                      SChangeCase{"Hidden", EChange::Hidden, vector3df(30.0f, 25.0f, 0.0f), "B"},
                      SChangeCase{"HiddenThenShown", EChange::HiddenThenShown, vector3df(30.0f, 25.0f, 0.0f), "AB"},
                      SChangeCase{"Frozen", EChange::Frozen, vector3df(30.0f, 25.0f, 0.0f), "A"},
                      SChangeCase{"FrozenThenThawed", EChange::FrozenThenThawed, vector3df(30.0f, 25.0f, 0.0f), "AB"},
                      SChangeCase{"Detached", EChange::Detached, vector3df(30.0f, 25.0f, 0.0f), "A"},
                      SChangeCase{"Reparented", EChange::Reparented, vector3df(30.0f, 25.0f, 0.0f), "AB"},
                      SChangeCase{"Resized", EChange::Resized, vector3df(0.0f, 25.0f, -12.0f), "ACB"},
                      SChangeCase{"NodeReplaced", EChange::NodeReplaced, vector3df(0.0f, 25.0f, -12.0f), "ACB"},
                      SChangeCase{"Deleted", EChange::Deleted, vector3df(30.0f, 25.0f, 0.0f), "B"},
                      SChangeCase{"DeletedThenAdded", EChange::DeletedThenAdded, vector3df(30.0f, 25.0f, 0.0f), "DB"},
                      SChangeCase{"IdChanged", EChange::IdChanged, vector3df(30.0f, 25.0f, 0.0f), "AB"},
                      SChangeCase{"ClearedThenAdded", EChange::ClearedThenAdded, vector3df(30.0f, 25.0f, 0.0f), "D"}),
    [](const ::testing::TestParamInfo<SChangeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lanthorn::test
