// The mesh information window on a display: made hidden by the main window,
// its text measured once per change, the scroll indicator where the window's
// measures put it, drag scrolling clamped at both ends, and its keys.
#include <string>

#include <gtest/gtest.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include "MainWindow/MainWindow.h"
#include "MainWindow/MeshInfoWindow.h"
#include "mainWindowFixture.h"
#include "wxGuiTest.h"

namespace {

class MeshInfoWindowGui : public lanthorn::test::MainWindowFixture {
 protected:
  CMeshInfoWindow* Build() {
    if (!MakeWindow()) return nullptr;
    return mWindow->GetMeshInfoFrame();
  }
  // Lines enough to be taller than the window.
  static wxString LongText(int lines) {
    wxString text;
    for (int i = 0; i < lines; ++i)
      text += wxString::Format("--Buffer: %d : Vertex count: 24 | Stride: 12\n", i);
    return text;
  }
  // Paints the window as its paint handler does, into a bitmap, and reads
  // the picture back.
  static wxImage Paint(CMeshInfoWindow* window) {
    const wxSize size = window->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC dc(bitmap);
      window->PaintInto(dc, wxRect(size));
    }
    return bitmap.ConvertToImage();
  }
  static bool IsBackground(const wxImage& image, int x, int y) {
    return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 230;
  }
  static void Mouse(CMeshInfoWindow* window, wxEventType type, int y, bool leftHeld) {
    wxMouseEvent event(type);
    event.m_x = 100;
    event.m_y = y;
    event.m_leftDown = leftHeld;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
  }
  static void Drag(CMeshInfoWindow* window, int fromY, int toY) {
    Mouse(window, wxEVT_LEFT_DOWN, fromY, true);
    Mouse(window, wxEVT_MOTION, toY, true);
    Mouse(window, wxEVT_LEFT_UP, toY, false);
  }
};

TEST_F(MeshInfoWindowGui, MadeHiddenWithItsTitleSizeAndText) {
  CMeshInfoWindow* window = Build();
  if (window == nullptr) return;
  EXPECT_FALSE(window->IsShown());
  EXPECT_EQ(window->GetTitle(), "MeshInfo");
  EXPECT_EQ(window->GetSize(), wxSize(500, 600));
  EXPECT_EQ(window->GetText(), "No meshnode selected");
  EXPECT_EQ(window->GetBackgroundStyle(), wxBG_STYLE_PAINT);
  // The level model writes into this window now.
  EXPECT_EQ(mWindow->GetMeshInfoWindow(), static_cast<CMeshInfoText*>(window));
  SaveScreenshot(window, "MeshInfoWindowGui_Empty.png");
}

TEST_F(MeshInfoWindowGui, ShortTextDrawsNoIndicatorAndDoesNotScroll) {
  CMeshInfoWindow* window = Build();
  if (window == nullptr) return;
  window->SetText("one line");
  Paint(window);
  EXPECT_EQ(window->GetMaxScrollOffset(), 0);
  EXPECT_TRUE(window->GetIndicator().IsEmpty());
  Drag(window, 300, 100);
  EXPECT_EQ(window->GetScrollOffset(), 0);
}

TEST_F(MeshInfoWindowGui, IndicatorAndDragFollowTheMeasures) {
  CMeshInfoWindow* window = Build();
  if (window == nullptr) return;
  window->SetText(LongText(200));
  window->Show();
  SaveScreenshot(window, "MeshInfoWindowGui_LongText.png");
  const wxImage picture = Paint(window);
  const wxSize visible = window->GetVisibleSize();
  const wxSize text = window->GetTextExtent();
  ASSERT_GT(text.y, visible.y);
  EXPECT_EQ(window->GetMaxScrollOffset(), text.y - visible.y);
  const float ratio = static_cast<float>(static_cast<double>(visible.y) / text.y);
  const int thumbHeight = static_cast<int>(static_cast<float>(visible.y) * ratio);
  EXPECT_EQ(window->GetIndicator(), wxRect(visible.x - 4, 0, 3, thumbHeight));
  // The thumb is drawn at the right edge; below it the background shows.
  EXPECT_FALSE(IsBackground(picture, visible.x - 3, thumbHeight / 2));
  EXPECT_TRUE(IsBackground(picture, visible.x - 3, thumbHeight + 5));

  // Dragging up moves the text up with the pointer.
  Drag(window, 400, 300);
  EXPECT_EQ(window->GetScrollOffset(), 100);
  Paint(window);
  EXPECT_EQ(window->GetIndicator().y, static_cast<int>(100.0f * ratio));
  // Far past either end the text stops.
  Drag(window, 500, -100000);
  EXPECT_EQ(window->GetScrollOffset(), window->GetMaxScrollOffset());
  Drag(window, 0, 100000);
  EXPECT_EQ(window->GetScrollOffset(), 0);
  // Motion without the button does nothing.
  Mouse(window, wxEVT_LEFT_DOWN, 400, true);
  Mouse(window, wxEVT_MOTION, 100, false);
  EXPECT_EQ(window->GetScrollOffset(), 0);

  // New text starts at its first line.
  Drag(window, 400, 200);
  ASSERT_GT(window->GetScrollOffset(), 0);
  window->SetText(LongText(150));
  EXPECT_EQ(window->GetScrollOffset(), 0);
}

TEST_F(MeshInfoWindowGui, ATallerWindowThanTheTextShowsItFromTheTop) {
  CMeshInfoWindow* window = Build();
  if (window == nullptr) return;
  window->SetText(LongText(60));
  Paint(window);
  Drag(window, 400, 300);
  ASSERT_GT(window->GetScrollOffset(), 0);
  wxSizeEvent resized(wxSize(500, 4000));
  resized.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(resized);
  wxBitmap bitmap(500, 4000, 24);
  wxMemoryDC dc(bitmap);
  window->PaintInto(dc, wxRect(0, 0, 500, 4000));
  EXPECT_EQ(window->GetMaxScrollOffset(), 0);
  EXPECT_EQ(window->GetScrollOffset(), 0);
}

TEST_F(MeshInfoWindowGui, TheFrameStepWritesTheSelectionsStatistics) {
  CMeshInfoWindow* window = Build();
  if (window == nullptr) return;
  CLevelObject* first = mLevel.CreateObject(mLevel.GetRoot());
  CLevelObject* second = mLevel.CreateObject(mLevel.GetRoot());
  mSelection.Select(first);
  mSelection.Select(second);
  mWindow->UpdateFrame();
  EXPECT_EQ(window->GetText(), "More than one level objects are selected !");
}

TEST_F(MeshInfoWindowGui, RepaintsWithoutChangesMeasureNothing) {
  CMeshInfoWindow* window = Build();
  if (window == nullptr) return;
  window->SetText(LongText(50));
  Paint(window);
  const int measured = window->GetMeasureCount();
  for (int i = 0; i < 5; ++i) Paint(window);
  EXPECT_EQ(window->GetMeasureCount(), measured);
  window->SetText(LongText(60));
  Paint(window);
  EXPECT_EQ(window->GetMeasureCount(), measured + 1);
}

TEST_F(MeshInfoWindowGui, MeshInfoKeyHidesTheWindowAndOtherKeysAreSwallowed) {
  CMeshInfoWindow* window = Build();
  if (window == nullptr) return;
  // Command 63 from the main window shows it.
  wxKeyEvent toggle(wxEVT_KEY_DOWN);
  toggle.m_keyCode = 'M';
  toggle.SetEventObject(mWindow);
  mWindow->OnKeyDown(toggle);
  EXPECT_TRUE(window->IsShown());
  for (int key : {static_cast<int>('A'), static_cast<int>('S'), static_cast<int>(WXK_F4)}) {
    wxKeyEvent other(wxEVT_KEY_DOWN);
    other.m_keyCode = key;
    other.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(other);
    EXPECT_FALSE(other.GetSkipped()) << key;
    EXPECT_TRUE(window->IsShown()) << key;
  }
  wxKeyEvent hide(wxEVT_KEY_DOWN);
  hide.m_keyCode = 'M';
  hide.SetEventObject(window);
  window->GetEventHandler()->ProcessEvent(hide);
  EXPECT_FALSE(window->IsShown());
}

}  // namespace
