// The main window's "Curve Editor" pane: its canvas counts whole time units.
#include <gtest/gtest.h>

#include "CurveEditor/CurveEditorFrame.h"
#include "MainWindow/MainWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace curve_editor_pane_gui_test {

class CurveEditorPaneGui : public lanthorn::test::MainWindowFixture {};

TEST_F(CurveEditorPaneGui, CanvasStartsAtOneFrameASecondWithItsGridBuilt) {
  if (!MakeWindow()) return;
  CurveEditorFrame* pane = mWindow->GetCurveEditor();
  ASSERT_NE(pane, nullptr);
  CurveEditorCanvas* canvas = pane->GetCanvas();
  EXPECT_EQ(canvas->m_fps, 1.0f);
  ASSERT_FALSE(canvas->m_verticalLines.empty());
  int labelled = 0;
  for (const GridLine& line : canvas->m_verticalLines) {
    EXPECT_EQ(line.x0, static_cast<float>(static_cast<int>(line.x0))) << "lines stand at whole units";
    if (!line.label.empty()) ++labelled;
  }
  EXPECT_GE(labelled, 1);
  EXPECT_TRUE(pane->GetCurves().empty());
}

}  // namespace curve_editor_pane_gui_test
