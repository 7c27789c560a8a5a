// The curve editor canvas's gestures as a user makes them: adding keys on
// the curves, clicks and rubber bands, Ctrl selection, key and handle drags
// with and without grid snapping, leaving the canvas mid-drag, deleting with
// the keyboard, and the notifications each gesture sends to the windows
// above the canvas, in order.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curveEditorRecorder.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace curve_editor_interaction_test {

using Strings = std::vector<std::string>;

class CurveInteractionGui : public lanthorn::test::CurveEditorRecorderGui {};

// A flat track at value 0 and a rising one crossing 0 at time 0.5: both pass
// the point (0.5, 0). The add tolerance is 25 / 411 * 5 = 0.304 in value,
// 2.43 pixels of 0.125.
TEST_F(CurveInteractionGui, AddKeyPressAddsToEveryTrackWithinTheToleranceAtThePointer) {
  struct Case {
    const char* name;
    int pixelsAbove;
    bool adds;
  };
  const Case cases[] = {{"on both curves", 0, true}, {"two pixels off", 2, true}, {"three pixels off", 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mCanvas->ClearCurves();
    mTracks.clear();
    CurveTrack* a = Track({{0.0f, 0.0f}, {1.0f, 0.0f}});
    CurveTrack* b = Track({{0.0f, -1.0f}, {1.0f, 1.0f}});
    ClickTool(ID_CURVE_ADD_KEY);
    ASSERT_EQ(mCanvas->m_mode, EDIT_ADD_KEY);
    Heard();
    const int x = X(0.5f), y = Y(0.0f) - c.pixelsAbove;
    Press(x, y);
    if (!c.adds) {
      EXPECT_EQ(Heard(), Strings{});
      EXPECT_EQ(a->m_keys.size(), 2u);
      EXPECT_EQ(b->m_keys.size(), 2u);
      Release(x, y);
      EXPECT_EQ(Heard(), (Strings{"EndAddKey A", "EndAddKey B"}));
      EXPECT_EQ(mCanvas->m_mode, EDIT_ADD_KEY);
      if (ToolsFound()) {
        EXPECT_TRUE(mPane->GetToolsPanel()->GetToolState(ID_CURVE_ADD_KEY));
      }
      continue;
    }
    EXPECT_EQ(Heard(), (Strings{"ModifBegin A", "BeginAddKey A", "BeginAddKey B", "ModifEnd A"}));
    ASSERT_EQ(a->m_keys.size(), 3u);
    ASSERT_EQ(b->m_keys.size(), 3u);
    // At the pointer, not on the curve.
    for (CurveTrack* track : {a, b}) {
      EXPECT_EQ(track->m_keys[1]->m_time, mCanvas->PixelXToTime(x));
      EXPECT_EQ(track->m_keys[1]->m_value, mCanvas->PixelYToValue(y));
    }
    EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{a->m_keys[1]});
    EXPECT_TRUE(b->m_selection.empty());
    EXPECT_EQ(mCanvas->m_mode, EDIT_ADD_KEY);
    Release(x, y);
    EXPECT_EQ(Heard(), (Strings{"EndAddKey A", "EndAddKey B"}));
    EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
    EXPECT_TRUE(a->m_selection.empty());
    if (ToolsFound()) {
      EXPECT_FALSE(mPane->GetToolsPanel()->GetToolState(ID_CURVE_ADD_KEY));
      EXPECT_TRUE(mPane->GetToolsPanel()->GetToolState(ID_CURVE_MOVE));
    }
  }
}

TEST_F(CurveInteractionGui, TheKeyJustAddedFollowsThePointerUntilTheRelease) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {1.0f, 0.0f}});
  ClickTool(ID_CURVE_ADD_KEY);
  Press(X(0.5f), Y(0.0f));
  ASSERT_EQ(a->m_keys.size(), 3u);
  Drag(X(0.6f), Y(5.0f));
  EXPECT_FLOAT_EQ(a->m_keys[1]->m_time, 0.6f);
  EXPECT_FLOAT_EQ(a->m_keys[1]->m_value, 5.0f);
}

// The key (0.5, 10) lies at pixel (325, 120). A press five pixels left of it
// misses (the hit box is open), so it starts a rubber band.
TEST_F(CurveInteractionGui, AReleaseWithinOnePixelSelectsWithTheHitBoxTwoPixelsWithTheExactBand) {
  struct Case {
    const char* name;
    int releaseDx;
    bool selected;
  };
  const Case cases[] = {{"still", 0, false}, {"one pixel", 1, true}, {"two pixels", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mCanvas->ClearCurves();
    mTracks.clear();
    CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
    ASSERT_EQ(X(0.5f), 325);
    ASSERT_EQ(Y(10.0f), 120);
    Press(320, 120);
    EXPECT_TRUE(mCanvas->m_dragging);
    EXPECT_TRUE(a->m_selection.empty());
    if (c.releaseDx) Drag(320 + c.releaseDx, 120);
    Release(320 + c.releaseDx, 120);
    // Still: the box (315 .. 325) leaves the key on its open edge.
    EXPECT_EQ(a->m_keys[1]->m_selected != KEY_SEL_NONE, c.selected);
    EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
    EXPECT_FALSE(mCanvas->m_dragging);
  }
}

TEST_F(CurveInteractionGui, ARubberBandSelectsTheKeysInsideIt) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
  CurveTrack* b = Track({{0.0f, 20.0f}, {0.5f, 12.0f}, {1.0f, 20.0f}});
  Press(X(0.4f), Y(14.0f));
  Drag(X(0.6f), Y(8.0f));
  EXPECT_EQ(mCanvas->m_mouseX, X(0.6f));
  Release(X(0.6f), Y(8.0f));
  EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{a->m_keys[1]});
  EXPECT_EQ(b->m_selection, std::vector<CurveKey*>{b->m_keys[1]});
  EXPECT_EQ(Heard(), Strings{});
}

TEST_F(CurveInteractionGui, CtrlKeepsAddingToTheSelectionUntilAKeyIsPressed) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}, {1.5f, -10.0f}, {2.0f, 0.0f}});
  // Ctrl-click beside the key at 0.5: added; the mode stays.
  Press(X(0.5f) - 5, Y(10.0f), kCtrl);
  EXPECT_EQ(mCanvas->m_mode, EDIT_ADD_SELECT);
  Release(X(0.5f) - 4, Y(10.0f));
  EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{a->m_keys[1]});
  EXPECT_EQ(mCanvas->m_mode, EDIT_ADD_SELECT);
  // Without Ctrl on empty space: nothing cleared, no band drawn, the mode stays.
  Press(X(1.5f) - 5, Y(-10.0f));
  EXPECT_EQ(mCanvas->m_mode, EDIT_ADD_SELECT);
  EXPECT_EQ(a->m_selection.size(), 1u);
  Release(X(1.5f) - 4, Y(-10.0f));
  EXPECT_EQ(a->m_selection, (std::vector<CurveKey*>{a->m_keys[1], a->m_keys[3]}));
  // A press on an unselected key keeps the others and starts a drag of it.
  Heard();
  Press(X(1.0f), Y(0.0f));
  EXPECT_EQ(mCanvas->m_mode, EDIT_MOVE_KEYS);
  EXPECT_EQ(a->m_selection.size(), 3u);
  EXPECT_EQ(Heard(), (Strings{"ModifBegin A", "KeyMoveBegin A:1"}));
}

TEST_F(CurveInteractionGui, PressingKeysSendsTheMoveBeginsAndTheReleaseMirrorsThem) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
  CurveTrack* b = Track({{0.0f, -20.0f}, {0.5f, -10.0f}, {1.0f, -20.0f}, {1.5f, -5.0f}});
  // An unselected key: only it moves.
  Select(b, {1});
  Press(X(0.5f), Y(10.0f));
  EXPECT_EQ(Heard(), (Strings{"ModifBegin A", "KeyMoveBegin A:1"}));
  EXPECT_TRUE(b->m_selection.empty());
  EXPECT_EQ(mCanvas->m_mode, EDIT_MOVE_KEYS);
  Release(X(0.5f), Y(10.0f));
  EXPECT_EQ(Heard(), (Strings{"ModifEnd A", "KeyMoveEnd A:1"}));
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
  EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{a->m_keys[1]});

  // A selected key: every selected key, tracks in list order, keys in selection order.
  a->ClearSelection();
  Select(b, {3, 1});
  Select(a, {1});
  Press(X(1.5f), Y(-5.0f));
  EXPECT_EQ(Heard(), (Strings{"ModifBegin A", "KeyMoveBegin A:1", "KeyMoveBegin B:3", "KeyMoveBegin B:1"}));
  Drag(X(1.5f) + 30, Y(-5.0f) - 8);
  // One step of 30 pixels (0.15) and 8 pixels (1.0) for all three.
  EXPECT_NEAR(a->m_keys[1]->m_time, 0.65f, 1e-5f);
  EXPECT_NEAR(a->m_keys[1]->m_value, 11.0f, 1e-4f);
  EXPECT_NEAR(b->m_keys[1]->m_time, 0.65f, 1e-5f);
  EXPECT_NEAR(b->m_keys[3]->m_value, -4.0f, 1e-4f);
  EXPECT_EQ(Heard(true), (Strings{"KeyMove A:1", "KeyMove B:3", "KeyMove B:1"}));
  Release(X(1.5f) + 30, Y(-5.0f) - 8);
  EXPECT_EQ(Heard(), (Strings{"ModifEnd A", "KeyMoveEnd A:1", "KeyMoveEnd B:3", "KeyMoveEnd B:1"}));
}

TEST_F(CurveInteractionGui, AltSnapsTheOneSelectedKeyToTheGridButTwoSuchTracksMoveFreely) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
  // 0.5 + 3 pixels of time (0.015) and 2 pixels of value (0.25): close to
  // the grid lines through 0.5 and 10, within the 10-pixel snapping distance.
  const int x = X(0.5f) + 3, y = Y(10.0f) - 2;
  auto onLine = [](const std::vector<GridLine>& lines, float at, bool vertical) {
    for (const GridLine& line : lines)
      if ((vertical ? line.x0 : line.y0) == at) return true;
    return false;
  };
  Press(X(0.5f), Y(10.0f));
  Drag(x, y, kAlt);
  CurveKey* key = a->m_keys[1];
  EXPECT_TRUE(onLine(mCanvas->m_verticalLines, key->m_time, true)) << key->m_time;
  EXPECT_TRUE(onLine(mCanvas->m_horizontalLines, key->m_value, false)) << key->m_value;
  EXPECT_NE(key->m_time, mCanvas->PixelXToTime(x));
  Release(x, y);

  // Two tracks with one selected key each: both move by the unsnapped step.
  CurveTrack* b = Track({{0.0f, -20.0f}, {0.5f, -10.0f}, {1.0f, -20.0f}});
  a->ClearSelection();
  Select(a, {1});
  Select(b, {1});
  const float ta = a->m_keys[1]->m_time, tb = b->m_keys[1]->m_time, vb = b->m_keys[1]->m_value;
  const int px = X(ta), py = Y(a->m_keys[1]->m_value);
  Press(px, py);
  Drag(px + 3, py - 2, kAlt);
  const float dt = mCanvas->PixelXToTime(px + 3) - mCanvas->PixelXToTime(px);
  const float dv = mCanvas->PixelYToValue(py - 2) - mCanvas->PixelYToValue(py);
  EXPECT_NEAR(a->m_keys[1]->m_time, ta + dt, 1e-6f);
  EXPECT_NEAR(b->m_keys[1]->m_time, tb + dt, 1e-6f);
  EXPECT_NEAR(b->m_keys[1]->m_value, vb + dv, 1e-5f);
}

TEST_F(CurveInteractionGui, LeavingTheCanvasEndsAKeyDragButARubberBandWaitsForARelease) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
  Press(X(0.5f), Y(10.0f));
  Drag(X(0.6f), Y(10.0f));
  Heard();
  Mouse(wxEVT_LEAVE_WINDOW, 700, Y(10.0f), kLeft);
  EXPECT_EQ(Heard(), (Strings{"ModifEnd A", "KeyMoveEnd A:1"}));
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
  // A later motion moves nothing.
  const float time = a->m_keys[1]->m_time;
  Drag(X(0.8f), Y(10.0f));
  EXPECT_EQ(a->m_keys[1]->m_time, time);

  // A band dragged out and released outside stays, with its corner where the pointer left.
  Press(X(1.2f), Y(20.0f));
  Drag(640, Y(15.0f));
  Mouse(wxEVT_LEAVE_WINDOW, 640, Y(15.0f));
  EXPECT_TRUE(mCanvas->m_dragging);
  EXPECT_EQ(mCanvas->m_mouseX, 640);
  Release(X(1.3f), Y(19.0f));
  EXPECT_FALSE(mCanvas->m_dragging);
}

// Keys added in time order keep their own handles, half a time unit either
// side at the key's value: the right handle of (0.5, 10) lies at (1, 10).
TEST_F(CurveInteractionGui, HandleDragsSendTheirOwnEventsAndCtrlStillClearsTheOtherSelections) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}}, TANGENT_BEZIER);
  CurveTrack* b = Track({{0.0f, -20.0f}, {0.5f, -10.0f}, {1.0f, -20.0f}});
  Select(b, {1});
  CurveKey* key = a->m_keys[1];
  ASSERT_FLOAT_EQ(key->m_right.m_dx, 0.5f);
  ASSERT_FLOAT_EQ(key->m_right.m_dy, 0.0f);
  const int hx = X(1.0f), hy = Y(10.0f);
  Press(hx, hy, kCtrl);
  EXPECT_EQ(mCanvas->m_mode, EDIT_MOVE_RIGHT_TANGENT);
  EXPECT_TRUE(b->m_selection.empty());
  EXPECT_EQ(a->m_selection, std::vector<CurveKey*>{key});
  EXPECT_EQ(Heard(), Strings{"RightTangentMoveBegin A:1"});
  Drag(hx + 6, hy - 8, kCtrl);
  EXPECT_NEAR(key->m_right.m_dx, 0.5f + 0.03f, 1e-5f);
  EXPECT_NEAR(key->m_right.m_dy, 1.0f, 1e-4f);
  EXPECT_EQ(Heard(true), Strings{"RightTangentMove A:1"});
  Release(hx + 6, hy - 8);
  EXPECT_EQ(Heard(true), Strings{"RightTangentMoveEnd A:1"});
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
}

TEST_F(CurveInteractionGui, ATangentReleaseWithNoSelectionLeftSendsNothing) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}}, TANGENT_BEZIER);
  Press(X(1.0f), Y(10.0f));
  ASSERT_EQ(mCanvas->m_mode, EDIT_MOVE_RIGHT_TANGENT);
  a->ClearSelection();
  Heard();
  Release(X(1.0f), Y(10.0f));
  EXPECT_EQ(Heard(true), Strings{});
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
}

TEST_F(CurveInteractionGui, DeleteKeysDeleteTheSelectedKeysWithPairedEventsPerTrack) {
  struct Case {
    const char* name;
    int code;
    bool onFrame;
  };
  const Case cases[] = {{"Delete", 127, false},
                        {"keypad Delete", 385, false},
                        {"the toolkit's keypad Delete", WXK_NUMPAD_DELETE, false},
                        {"Delete released on the frame", 127, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mCanvas->ClearCurves();
    mTracks.clear();
    CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}, {1.5f, 0.0f}});
    CurveTrack* b = Track({{0.0f, -20.0f}, {1.0f, -20.0f}});
    Select(a, {0, 2});
    Heard();
    EXPECT_TRUE(KeyUp(c.code, c.onFrame ? static_cast<wxWindow*>(mPane) : nullptr)) << "skipped";
    EXPECT_EQ(Heard(), (Strings{"BeginDelKey A", "EndDelKey A", "BeginDelKey B", "EndDelKey B"}));
    // The first key is kept.
    ASSERT_EQ(a->m_keys.size(), 3u);
    EXPECT_EQ(a->m_keys[1]->m_time, 0.5f);
    EXPECT_EQ(b->m_keys.size(), 2u);
    // Nothing selected: the events all the same.
    EXPECT_TRUE(KeyUp(c.code, c.onFrame ? static_cast<wxWindow*>(mPane) : nullptr));
    EXPECT_EQ(Heard(), (Strings{"BeginDelKey A", "EndDelKey A", "BeginDelKey B", "EndDelKey B"}));
  }
  // Another key deletes nothing and is skipped too.
  Select(mTracks[0].get(), {1});
  EXPECT_TRUE(KeyUp('D'));
  EXPECT_EQ(Heard(), Strings{});
  EXPECT_EQ(mTracks[0]->m_keys.size(), 3u);
}

// Every key selected and Delete pressed: the inner keys go,
// the two ends stay and are no longer drawn selected, so nothing on the
// canvas claims a selection that the next Delete or drag would act on.
TEST_F(CurveInteractionGui, DeletingEveryKeyLeavesTheEndsShownUnselected) {
  mTop->Show();
  ASSERT_TRUE(lanthorn::test::PumpUntil([this] { return mCanvas->IsShownOnScreen(); }));
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.25f, 10.0f}, {0.5f, 5.0f}, {1.0f, 0.0f}});
  Select(a, {0, 1, 2, 3});
  Heard();
  EXPECT_TRUE(KeyUp(WXK_DELETE));
  EXPECT_EQ(Heard(), (Strings{"BeginDelKey A", "EndDelKey A"}));
  ASSERT_EQ(a->m_keys.size(), 2u);
  EXPECT_EQ(a->m_keys[0]->m_time, 0.0f);
  EXPECT_EQ(a->m_keys[1]->m_time, 1.0f);
  for (const CurveKey* key : a->m_keys) EXPECT_EQ(key->m_selected, 0) << key->m_time;
  EXPECT_TRUE(a->m_selection.empty());
  mCanvas->Refresh();
  mCanvas->Update();
  SaveScreenshot(mTop, "CurveInteractionGui_EndsKeptUnselected.png");
}

TEST_F(CurveInteractionGui, HugeJumpsAndClearedTracksMidDragStoreNoNonFiniteKey) {
  CurveTrack* a = Track({{0.0f, 0.0f}, {0.5f, 10.0f}, {1.0f, 0.0f}});
  Press(X(1.0f), Y(0.0f));
  for (const wxPoint& to : {wxPoint(2000000000, -2000000000), wxPoint(-2000000000, 2000000000), wxPoint(0, 0)})
    Drag(to.x, to.y);
  for (const CurveKey* key : a->m_keys) {
    EXPECT_TRUE(std::isfinite(key->m_time));
    EXPECT_TRUE(std::isfinite(key->m_value));
  }
  // The tracks go while the drag runs: the drag ends without them.
  mCanvas->ClearCurves();
  Drag(10, 10);
  Heard();
  Release(10, 10);
  EXPECT_EQ(Heard(), Strings{"ModifEnd -"});
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
  // Presses, right presses and deletes with no tracks.
  Press(50, 50);
  Release(50, 50);
  Mouse(wxEVT_RIGHT_DOWN, 50, 50);
  EXPECT_TRUE(KeyUp(WXK_DELETE));
  EXPECT_EQ(Heard(), Strings{});
  EXPECT_FALSE(mPopup->IsShown());
}

}  // namespace curve_editor_interaction_test
