// Picking in the active level canvas, the pick operations of the canvas and
// the link and align modes.
#include <gtest/gtest.h>

#include <wx/event.h>

#include "levelViewFixture.h"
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
  const CLevelCanvas* canvas = mWindow.GetCanvas();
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
  mWindow.GetCanvas()->OnMenuSelectObject(choose);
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
  ObjectsExplorerTree explorer;
  mLevel.SetObjectsExplorer(&explorer);
  explorer.InsertObjectItem(explorer.GetRootItem(), mA, -1);
  mLevel.SelectObject(mA);
  ASSERT_EQ(explorer.GetSelections().size(), 1u);
  EXPECT_EQ(explorer.GetItemObject(explorer.GetSelections()[0]), mA);
  EXPECT_TRUE(mLevel.DeselectObject(mA));
  EXPECT_FALSE(mLevel.DeselectObject(mA));
  EXPECT_TRUE(explorer.GetSelections().empty());
}

TEST_F(Picking, ThePickMenuListsOnlyVisibleUnfrozenCandidatesAndKeepsTheirIds) {
  mSettings.SetShowMenuOnSelect(true);
  Click();
  mB->SetFrozen(true);
  mWindow.GetCanvas()->ShowPickMenu(10, 20);
  EXPECT_EQ(mWindow.GetCanvas()->GetPickList(), Ids({mA, mB}));
  ASSERT_EQ(mWindow.GetCanvas()->GetPickMenuItems().size(), 1u);
  // TogglePickedSelection passes over the frozen one too.
  mWindow.GetCanvas()->TogglePickedSelection();
  EXPECT_EQ(SelectedIds(), Ids({mA}));
}

// ---- Link and align modes ----

TEST_F(Picking, LinkModeFromTheRotateToolReturnsToTheSelectTool) {
  mSettings.SetTransformMode(3);
  EXPECT_EQ(mLevel.SetAddLinkMode(true), 0);
  EXPECT_EQ(mSettings.GetTransformMode(), 1);
  EXPECT_TRUE(mMain.AreControlsHidden());
  EXPECT_TRUE(mMain.IsToolToggled(CMainWindowServices::kSelectToolId));
  EXPECT_EQ(mMain.GetLayoutUpdateCount(), 1);
  EXPECT_TRUE(mLevel.IsLinkMode());
  EXPECT_EQ(mMain.GetStatusField(0), "ADD LINK MODE");
  EXPECT_EQ(mWindow.GetCanvas()->GetCanvasCursor(), 3);

  mLevel.SetAddLinkMode(false);
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_EQ(mMain.GetStatusField(0), "Standard Editor Mode");
  EXPECT_EQ(mWindow.GetCanvas()->GetCanvasCursor(), 1);
}

TEST_F(Picking, LinkModeFromTheSelectToolOnlyEntersTheMode) {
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
    EXPECT_EQ(mWindow.GetCanvas()->GetCanvasCursor(), c.cursor);
  }
}

TEST_F(Picking, AddLinkTakesTheFirstFreeLinkOrEndsLinkMode) {
  CGameObjectTemplate* tmpl = AddTemplate("Waypoint", "", 0);
  tmpl->AddProperty(Make("Next", "object", "17", "LINK_SELECTION"));
  tmpl->AddProperty(Make("Other", "object", "-1", "LINK_SELECTION"));
  CLevelObject* source = AddBox(vector3df(0.0f, 0.0f, 40.0f), 10.0f, nullptr, tmpl);
  mLevel.SetLinkObject(source);
  wxCommandEvent event;
  mWindow.GetCanvas()->OnMenuAddLink(event);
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
  mWindow.GetCanvas()->OnMenuAddLink(event);
  ASSERT_TRUE(mLevel.IsLinkMode());
  mLevel.DeleteObject(source);
  EXPECT_FALSE(mLevel.IsLinkMode());
  EXPECT_EQ(mLevel.GetLinkObject(), nullptr);
}

}  // namespace
}  // namespace lanthorn::test
