// The curve editor pane as one window: its grey, the canvas made before the
// tool bar and placed below it, the wheel and the Delete key anywhere on the
// pane reaching the canvas, resizing, and a pane without a canvas.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "curveEditorRecorder.h"
#include "formTable.h"

namespace curve_editor_frame_test {

class CurveFrameGui : public lanthorn::test::CurveEditorRecorderGui {};

TEST_F(CurveFrameGui, ThePaneIsGreyWithTheCanvasMadeFirstAndPlacedBelowTheBar) {
  EXPECT_EQ(mPane->GetBackgroundColour(), wxColour(197, 197, 197));
  EXPECT_EQ(mPane->GetId(), 6112);
  EXPECT_EQ(mPane->GetName(), "panel");
  EXPECT_EQ(mPane->m_compact, 1);
  const wxWindowList& children = mPane->GetChildren();
  ASSERT_GE(children.size(), 2u);
  EXPECT_EQ(children.GetFirst()->GetData(), mCanvas);
  EXPECT_EQ(children.GetFirst()->GetNext()->GetData(), mPane->GetToolsPanel());
  EXPECT_EQ(mPane->GetToolsPanel()->m_canvas, mCanvas);
  EXPECT_EQ(mPane->GetToolsPanel()->GetPosition().y, 0);
  EXPECT_LE(mPane->GetToolsPanel()->GetRect().GetBottom(), mCanvas->GetPosition().y - 1);
}

TEST_F(CurveFrameGui, ResizingGivesTheCanvasTheHeightBelowTheBarWithItsTopKept) {
  const int top = mCanvas->GetPosition().y;
  for (const int height : {300, 420, 260}) {
    SCOPED_TRACE(height);
    wxSizeEvent size(wxSize(500, height), mPane->GetId());
    size.SetEventObject(mPane);
    mPane->GetEventHandler()->ProcessEvent(size);
    const int bar = mPane->GetToolsPanel()->GetClientSize().GetHeight();
    EXPECT_EQ(mCanvas->GetSize(), wxSize(500, height - bar));
    EXPECT_EQ(mCanvas->GetPosition().y, top);
    EXPECT_EQ(mPane->m_lastWidth, 500);
    EXPECT_EQ(mPane->m_lastHeight, height);
    // The bar keeps its height along the top and does not reach into the canvas.
    EXPECT_FALSE(mPane->GetToolsPanel()->GetRect().Intersects(mCanvas->GetRect()));
    EXPECT_LE(mPane->GetToolsPanel()->GetRect().GetRight(), 499);
  }
  // A real resize of the shown pane ends the same way.
  mTop->Show();
  mTop->SetClientSize(640, 380);
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mPane->m_lastHeight == mPane->GetSize().y && mPane->GetSize().y > 0; }));
  EXPECT_EQ(mCanvas->GetSize().y, mPane->GetSize().y - mPane->GetToolsPanel()->GetClientSize().GetHeight());
  EXPECT_EQ(mCanvas->GetPosition().y, top);
}

TEST_F(CurveFrameGui, TheWheelAnywhereOnThePaneZoomsTheCanvas) {
  const float half = mCanvas->m_viewHalfTime;
  Wheel(mPane, -120);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, half * 1.2f);
  Wheel(mPane, 120);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, half);
}

// The pane of a window whose canvas could not be made.
class CanvasLessFrame : public CurveEditorFrame {
 public:
  explicit CanvasLessFrame(wxWindow* parent) : CurveEditorFrame(parent, wxID_ANY) {
    delete m_canvas;
    m_canvas = nullptr;
  }
};

TEST_F(CurveFrameGui, WithoutACanvasAddingAndClearingCurvesDoNothing) {
  auto* pane = new CanvasLessFrame(mTop);
  CurveTrack track(0.0f, 0.0f, nullptr);
  pane->AddCurve(&track);
  EXPECT_EQ(track.m_owner, nullptr);
  EXPECT_TRUE(pane->GetCurves().empty());
  pane->ClearCurves();
  Wheel(pane, 120);
  KeyUp(WXK_DELETE, pane);
  wxSizeEvent size(wxSize(300, 200), pane->GetId());
  pane->GetEventHandler()->ProcessEvent(size);
  EXPECT_EQ(pane->m_lastHeight, 200);
}

}  // namespace curve_editor_frame_test
