// The four-way splitter on a display, with the native renderer's sash pinned
// to 7 pixels and no border: pane layout, sash drags with their limits and
// notifications, vetoes, expansion, sizes while minimised; screenshots of the
// four panes and of a drag with its tracker lines.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/renderer.h>

#include "WxEx/wxFourWaySplitter.h"
#include "wxGuiTest.h"

namespace {

// GTK reports a sash of 5 pixels; the layout's examples use 7.
class CPinnedSashRenderer : public wxDelegateRendererNative {
 public:
  // Everything apart from the splitter's measures is passed on to the platform's default renderer.
  CPinnedSashRenderer() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}
  // The arguments are the sash width, the border width and whether the sash is highlighted under
  // the mouse. The coordinates in these tests are worked out from the 7 and the 0.
  wxSplitterRenderParams GetSplitterParams(const wxWindow*) override {
    return wxSplitterRenderParams(7, 0, false);
  }
};

// A main window that can claim to be minimised: without a window manager
// the display never minimises one.
class CTestFrame : public wxFrame {
 public:
  using wxFrame::wxFrame;
  // The splitter is told about a minimised window only through this answer, so setting m_iconized
  // is enough to play both states without a real change of the frame.
  bool IsIconized() const override { return m_iconized; }
  bool m_iconized = false;
};

// Runs a real splitter but feeds it made-up size and mouse events, handled at once and in the
// order the test sends them. Each notification is stored in m_heard, so a test can compare both
// the panes and the messages after a gesture.
class FourWaySplitterGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // The first Get settles the renderer the application's traits give; a
    // renderer set before it would be replaced there.
    (void)wxRendererNative::Get();
    // Set hands back the renderer it replaces and leaves its ownership to the caller. It is kept
    // here to be put back in TearDown.
    m_previousRenderer = wxRendererNative::Set(new CPinnedSashRenderer);
    // A flag of its own, because TearDown also runs after a skip. There the null in
    // m_previousRenderer would not tell whether a renderer had been pinned at all.
    m_rendererPinned = true;
    m_frame = new CTestFrame(nullptr, wxID_ANY, "FourWaySplitterGui", wxPoint(0, 0), wxSize(480, 380));
    // The splitter gets its size from the test, not from a frame layout.
    auto* holder = new wxPanel(m_frame);
    // 407 x 307 is chosen so that halves come out whole: 200 + 7 + 200 across and 150 + 7 + 150
    // down.
    m_splitter =
        new wxFourWaySplitter(holder, wxID_ANY, wxPoint(0, 0), wxSize(407, 307), wxSP_3D, "splitter");
    const wxColour colours[4] = {wxColour(200, 60, 60), wxColour(60, 160, 60), wxColour(60, 90, 200),
                                 wxColour(220, 200, 60)};
    for (int i = 0; i < 4; ++i) {
      m_panes[i] = new wxPanel(m_splitter, wxID_ANY);
      m_panes[i]->SetBackgroundColour(colours[i]);
      // The index fixes the corner: 0 is top left, 1 top right, 2 bottom left and 3 bottom right.
      m_splitter->SetWindow(i, m_panes[i]);
    }
    m_splitter->Bind(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING, &FourWaySplitterGui::Heard, this);
    m_splitter->Bind(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED, &FourWaySplitterGui::Heard, this);
    m_frame->Show();
    // Lets the events caused by showing the frame run now, so that none of them arrives in the
    // middle of a test and changes the layout there.
    for (int i = 0; i < 10; ++i) wxTheApp->Yield(true);
    Resized();
  }
  void TearDown() override {
    if (m_frame) {
      // A failed expectation can leave a test in mid-drag. The capture is given back first, since
      // wxWidgets objects to a window that is destroyed while it holds the mouse.
      if (m_splitter->HasCapture()) m_splitter->ReleaseMouse();
      delete m_frame;
    }
    // Comes after the frame is gone, so no window is left that could ask the pinned renderer. Set
    // returns that renderer, and delete frees it.
    if (m_rendererPinned) delete wxRendererNative::Set(m_previousRenderer);
    StopWindows();
  }

  // The size event a real resize would bring.
  void Resized() {
    // Carries the current size, so the splitter isn't resized; it is only made to lay out its
    // panes again before the next check.
    wxSizeEvent event(m_splitter->GetSize(), m_splitter->GetId());
    event.SetEventObject(m_splitter);
    m_splitter->GetEventHandler()->ProcessEvent(event);
  }

  // Positions are in the splitter's own coordinates and may lie outside it, as they do for a
  // window that has captured the mouse.
  void Mouse(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    // The button counts as held for the press and each motion, and as up only for the release. A
    // motion without the button would not look like a drag.
    event.SetLeftDown(type != wxEVT_LEFT_UP);
    event.SetEventObject(m_splitter);
    m_splitter->GetEventHandler()->ProcessEvent(event);
  }
  void Press(int x, int y) { Mouse(wxEVT_LEFT_DOWN, x, y); }
  void Move(int x, int y) { Mouse(wxEVT_MOTION, x, y); }
  void Release(int x, int y) { Mouse(wxEVT_LEFT_UP, x, y); }

  // Copies the values out, because the event is gone once the handler returns. Only CHANGING is
  // vetoed, as it asks before the sash moves, while CHANGED reports a move already made.
  void Heard(wxFourWaySplitterEvent& event) {
    m_heard.push_back({event.GetEventType(), event.GetSashPosition(), event.GetSashIdx(), event.GetId()});
    if (m_veto && event.GetEventType() == EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING) event.Veto();
  }
  int CountHeard(wxEventType type) const {
    int count = 0;
    for (const SHeard& heard : m_heard) count += heard.type == type ? 1 : 0;
    return count;
  }

  struct SHeard {
    wxEventType type;
    wxPoint position;
    int idx;
    int id;
  };

  wxRendererNative* m_previousRenderer = nullptr;
  bool m_rendererPinned = false;
  CTestFrame* m_frame = nullptr;
  wxFourWaySplitter* m_splitter = nullptr;
  wxPanel* m_panes[4] = {};
  std::vector<SHeard> m_heard;
  bool m_veto = false;
};

// The expected layout with both sashes in the middle. Across, (407 - 7) / 2 = 200, so the right
// panes start at 207; down, (307 - 7) / 2 = 150, so the lower panes start at 157.
const wxRect kFourPanes[4] = {wxRect(0, 0, 200, 150), wxRect(207, 0, 200, 150), wxRect(0, 157, 200, 150),
                              wxRect(207, 157, 200, 150)};

TEST_F(FourWaySplitterGui, FourPanesShareTheClientAreaAroundTheSashes) {
  ASSERT_EQ(m_splitter->GetClientSize(), wxSize(407, 307));
  EXPECT_EQ(m_splitter->GetSashSize(), 7);
  EXPECT_EQ(m_splitter->GetBorderSize(), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_panes[i]->GetRect(), kFourPanes[i]) << "pane " << i;
    EXPECT_TRUE(m_panes[i]->IsShown());
    int width = -1, height = -1;
    m_splitter->GetPaneSize(i, width, height);
    EXPECT_EQ(wxSize(width, height), kFourPanes[i].GetSize()) << "pane " << i;
  }
  // The -1 values serve as marks: for an index outside 0 to 3 GetPaneSize leaves its outputs
  // alone, so a caller has to set them beforehand.
  int width = -1, height = -1;
  m_splitter->GetPaneSize(4, width, height);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(m_splitter->GetWindow(4), nullptr);
  EXPECT_EQ(m_splitter->GetWindow(-1), nullptr);
  EXPECT_EQ(m_splitter->GetWindow(3), m_panes[3]);
  SaveScreenshot(m_frame, "FourWaySplitterGui.png");
}

TEST_F(FourWaySplitterGui, PaneLeftNullIsSkipped) {
  m_splitter->SetWindow(2, nullptr);
  // An odd rectangle used as a mark. A layout that still knew this pane would overwrite it. The
  // pane itself survives SetWindow(2, nullptr) and stays a child of the splitter.
  m_panes[2]->SetSize(1, 2, 3, 4);
  Resized();
  EXPECT_EQ(m_panes[2]->GetRect(), wxRect(1, 2, 3, 4));
  for (const int i : {0, 1, 3}) EXPECT_EQ(m_panes[i]->GetRect(), kFourPanes[i]) << "pane " << i;
}

TEST_F(FourWaySplitterGui, VerticalSashStopsAtTheEdges) {
  // A press 3 pixels into the vertical sash, far from the horizontal one.
  Press(203, 40);
  // The sash keeps its distance of 3 from the mouse, so this asks for 997 and is held at 407 - 7 =
  // 400. The right pane is then left with a width of 0.
  Move(1000, 40);
  EXPECT_EQ(m_heard.back().position, wxPoint(400, 150));  // w - s
  EXPECT_EQ(m_heard.back().idx, wxFourWaySplitter::SASH_VERTICAL);
  Release(1000, 40);
  EXPECT_EQ(m_panes[0]->GetRect(), wxRect(0, 0, 400, 150));
  EXPECT_EQ(m_panes[1]->GetRect(), wxRect(407, 0, 0, 150));

  // The sash now covers 400 to 406, so the next press has to look for it there, again 3 pixels in.
  Press(403, 40);
  // Asks for -50 - 3 = -53 and is held at 0. The left pane shrinks to nothing and the right one
  // gets the whole 400 pixels.
  Move(-50, 40);
  EXPECT_EQ(m_heard.back().position, wxPoint(0, 150));
  Release(-50, 40);
  EXPECT_EQ(m_panes[0]->GetRect(), wxRect(0, 0, 0, 150));
  EXPECT_EQ(m_panes[1]->GetRect(), wxRect(7, 0, 400, 150));
}

TEST_F(FourWaySplitterGui, PressNearTheCrossingDragsBoth) {
  // The press lies outside both sashes but within the reach in which they can be grabbed. The
  // distances of 5 and 4 are kept: 215 + 5 = 220 and 156 + 4 = 160, so the last pane starts at
  // (227, 167) and measures 180 x 140.
  Press(195, 146);  // 5 pixels left of the vertical sash, 4 above the horizontal one
  Move(215, 156);
  Release(215, 156);
  EXPECT_EQ(m_panes[0]->GetRect(), wxRect(0, 0, 220, 160));
  EXPECT_EQ(m_panes[3]->GetRect(), wxRect(227, 167, 180, 140));
  ASSERT_EQ(CountHeard(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED), 1);
  EXPECT_EQ(m_heard.back().idx, wxFourWaySplitter::SASH_BOTH);
}

TEST_F(FourWaySplitterGui, PressElsewhereCapturesButStartsNothing) {
  Press(50, 50);
  // The capture is taken on any press here, even in the middle of a pane, so the release has to
  // give it back although no drag took place.
  EXPECT_TRUE(m_splitter->HasCapture());
  Move(120, 80);
  Release(120, 80);
  EXPECT_FALSE(m_splitter->HasCapture());
  EXPECT_TRUE(m_heard.empty());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m_panes[i]->GetRect(), kFourPanes[i]);
}

TEST_F(FourWaySplitterGui, PressAndReleaseWithoutMotionSendNothing) {
  // The press does hit the sash, but without a motion there is no new position, and so not even a
  // CHANGED event follows.
  Press(203, 40);
  Release(203, 40);
  EXPECT_TRUE(m_heard.empty());
  EXPECT_FALSE(m_splitter->HasCapture());
}

TEST_F(FourWaySplitterGui, DragSendsOneChangingPerMotionAndOneChanged) {
  // 3 pixels into the sash at 150, so the positions heard are the mouse less 3: 180 gives 177,
  // 2000 is held at 307 - 7 = 300, and 100 gives 97. The x stays at 200, since only this sash is
  // dragged.
  Press(40, 153);  // on the horizontal sash
  Move(40, 180);
  Move(40, 2000);
  Move(40, 2100);  // clamped to the same place: still heard
  Move(40, 100);
  ASSERT_EQ(CountHeard(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING), 4);
  EXPECT_EQ(m_heard[0].position, wxPoint(200, 177));
  EXPECT_EQ(m_heard[1].position, wxPoint(200, 300));
  EXPECT_EQ(m_heard[2].position, wxPoint(200, 300));
  EXPECT_EQ(m_heard[3].position, wxPoint(200, 97));
  // Nothing is final before the button goes up; the one CHANGED event comes with the release and
  // repeats the last position.
  EXPECT_EQ(CountHeard(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED), 0);
  Release(40, 100);
  ASSERT_EQ(m_heard.size(), 5u);
  EXPECT_EQ(m_heard[4].type, EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED);
  EXPECT_EQ(m_heard[4].position, wxPoint(200, 97));
  EXPECT_EQ(m_heard[4].idx, wxFourWaySplitter::SASH_HORIZONTAL);
  EXPECT_EQ(m_heard[4].id, m_splitter->GetId());
  // The lower panes begin behind the sash, at 97 + 7 = 104, and take the rest, 307 - 104 = 203.
  EXPECT_EQ(m_panes[2]->GetRect(), wxRect(0, 104, 200, 203));
}

TEST_F(FourWaySplitterGui, SashClampedAtAnEdgeFollowsTheMouseBack) {
  Press(203, 40);
  Move(1000, 40);
  // The position is worked out from the mouse itself: 103 - 3 = 100. Adding the mouse's steps to
  // the held position would give 400 - 897, and the sash would stick at the left edge.
  Move(103, 40);
  Release(103, 40);
  EXPECT_EQ(m_panes[0]->GetRect(), wxRect(0, 0, 100, 150));
}

TEST_F(FourWaySplitterGui, VetoKeepsTheSash) {
  m_veto = true;
  Press(203, 40);
  Move(260, 40);
  Move(300, 40);
  Release(300, 40);
  // A veto refuses one step and doesn't end the drag, so the second motion asks again. As no step
  // was accepted, the release has nothing to report.
  EXPECT_EQ(CountHeard(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING), 2);
  EXPECT_EQ(CountHeard(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m_panes[i]->GetRect(), kFourPanes[i]);
}

// With border 0 and less than 10,000 pixels to share, the fraction rounded
// up brings the truncating layout back to the very pixel.
TEST_F(FourWaySplitterGui, DroppedSashLandsOnItsPixel) {
  // Follows the sash, because each round must press where the round before dropped it. For the
  // target 57 the mouse goes to 60, and the sash is expected at 57 with the right pane at 64.
  int x = 200;
  for (const int target : {1, 57, 133, 256, 333, 399}) {
    Press(x + 3, 40);
    Move(target + 3, 40);
    Release(target + 3, 40);
    EXPECT_EQ(m_panes[0]->GetSize().x, target);
    EXPECT_EQ(m_panes[1]->GetPosition().x, target + 7);
    x = target;
  }
}

TEST_F(FourWaySplitterGui, ExpandedPaneFillsTheWindowAndReturnsToTheSashes) {
  // Move the sashes first, so that the return shows they were kept.
  Press(203, 153);
  Move(103, 53);
  Release(103, 53);
  const wxRect moved = m_panes[0]->GetRect();
  ASSERT_EQ(moved, wxRect(0, 0, 100, 50));

  m_splitter->SetExpanded(2);
  EXPECT_EQ(m_splitter->GetExpanded(), 2);
  EXPECT_EQ(m_panes[2]->GetRect(), wxRect(0, 0, 407, 307));
  EXPECT_TRUE(m_panes[2]->IsShown());
  for (const int i : {0, 1, 3}) EXPECT_FALSE(m_panes[i]->IsShown());
  int width = 0, height = 0;
  // While a pane is expanded, the size reported is that of the whole client area, even when the
  // index names one of the hidden panes.
  m_splitter->GetPaneSize(0, width, height);
  EXPECT_EQ(wxSize(width, height), wxSize(407, 307));

  // Motion over an expanded splitter neither drags nor changes anything.
  Press(5, 5);
  Move(50, 50);
  Release(50, 50);
  // The one CHANGING event is that of the first drag, before the expansion.
  EXPECT_EQ(CountHeard(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING), 1);

  // Out of range or unchanged: nothing, not even a layout.
  m_panes[2]->SetSize(1, 1, 10, 10);
  for (const int index : {-2, 4, 2}) {
    m_splitter->SetExpanded(index);
    EXPECT_EQ(m_splitter->GetExpanded(), 2);
    EXPECT_EQ(m_panes[2]->GetRect(), wxRect(1, 1, 10, 10));
  }
  // The frame is not one of the four panes, so the request is ignored and pane 2 stays expanded.
  m_splitter->SetExpandedWindow(m_frame);
  EXPECT_EQ(m_splitter->GetExpanded(), 2);

  // -1 stands for no expanded pane: all four are shown again, at the sash position from before the
  // expansion. Passing nullptr to SetExpandedWindow, further down, does the same.
  m_splitter->SetExpanded(-1);
  EXPECT_EQ(m_panes[0]->GetRect(), moved);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(m_panes[i]->IsShown());

  m_splitter->SetExpandedWindow(m_panes[3]);
  EXPECT_EQ(m_splitter->GetExpanded(), 3);
  m_splitter->SetExpandedWindow(nullptr);
  EXPECT_EQ(m_splitter->GetExpanded(), -1);
  EXPECT_EQ(m_panes[0]->GetRect(), moved);
}

TEST_F(FourWaySplitterGui, ResizeKeepsProportionsExceptWhileMinimised) {
  m_frame->m_iconized = true;
  // The splitter really gets smaller here, yet the panes must keep their old rectangles as long as
  // the frame says it is minimised.
  m_splitter->SetSize(207, 107);
  Resized();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m_panes[i]->GetRect(), kFourPanes[i]);
  m_frame->m_iconized = false;
  // The same event now counts: (207 - 7) / 2 = 100 and (107 - 7) / 2 = 50, so the sashes are still
  // in the middle, as before the shrinking.
  Resized();
  EXPECT_EQ(m_panes[0]->GetRect(), wxRect(0, 0, 100, 50));
  EXPECT_EQ(m_panes[3]->GetRect(), wxRect(107, 57, 100, 50));

  // Smaller than the gap: panes of size 0, never negative.
  m_splitter->SetSize(5, 3);
  Resized();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_panes[i]->GetSize(), wxSize(0, 0)) << "pane " << i;
    int width = -1, height = -1;
    m_splitter->GetPaneSize(i, width, height);
    EXPECT_GE(width, 0);
    EXPECT_GE(height, 0);
  }
}

TEST_F(FourWaySplitterGui, TrackerLinesFollowADrag) {
  Press(203, 153);
  // Two motions, so that the lines are drawn once and then have to move on from their first place
  // before the picture is taken.
  Move(263, 203);
  Move(283, 223);
  // The panes stay until the release; only the lines move.
  EXPECT_EQ(m_panes[0]->GetRect(), kFourPanes[0]);
  SaveScreenshot(m_frame, "FourWaySplitterDragGui.png", false);
  // The release applies the last position to the panes: 283 - 3 = 280 and 223 - 3 = 220.
  Release(283, 223);
  EXPECT_EQ(m_panes[0]->GetRect(), wxRect(0, 0, 280, 220));
}

TEST_F(FourWaySplitterGui, LiveUpdateMovesThePanesDuringTheDrag) {
  // With wxSP_LIVE_UPDATE each accepted motion lays out the panes at once, so the check comes
  // before the release: 253 - 3 = 250. The release still sends its one CHANGED event.
  m_splitter->SetWindowStyleFlag(wxSP_3D | wxSP_LIVE_UPDATE);
  Press(203, 40);
  Move(253, 40);
  EXPECT_EQ(m_panes[0]->GetRect(), wxRect(0, 0, 250, 150));
  Release(253, 40);
  EXPECT_EQ(CountHeard(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED), 1);
}

}  // namespace

namespace {

// Needs no window and so no fixture: the events are made and read directly.
TEST(FourWaySplitterEvent, SettersOnAnotherTypeReportAndStoreAnyway) {
  // Static because the assert handler is a plain function pointer, so its lambda can't capture a
  // local vector. It is cleared because a repeated run in the same process would find the old
  // entries.
  static std::vector<std::string> reports;
  reports.clear();
  // This handler only takes notes and returns, so the setter goes on after the failed check and
  // still stores its value.
  const wxAssertHandler_t previous = wxSetAssertHandler(
      [](const wxString&, int, const wxString& func, const wxString& cond, const wxString&) {
        reports.push_back(func.utf8_string() + ": " + cond.utf8_string());
      });
  wxFourWaySplitterEvent event;
  EXPECT_EQ(event.GetEventType(), wxEVT_NULL);
  EXPECT_EQ(event.GetEventObject(), nullptr);
  event.SetSashPosition(3, 4);
  event.SetSashIdx(12);
  EXPECT_EQ(event.GetSashPosition(), wxPoint(3, 4));
  EXPECT_EQ(event.GetSashIdx(), 12);
  // Compared with the text of the checked expression, so rewording the assertion in the setters,
  // even just swapping its two halves, makes this test fail.
  const std::string condition =
      "GetEventType() == EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED || "
      "GetEventType() == EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING";
  EXPECT_EQ(reports, (std::vector<std::string>{"wxFourWaySplitterEvent::SetSashPosition: " + condition,
                                               "wxFourWaySplitterEvent::SetSashIdx: " + condition}));
  reports.clear();
  wxFourWaySplitterEvent changing(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING);
  changing.SetSashPosition(1, 2);
  changing.SetSashIdx(8);
  // Clone is what wxWidgets calls to queue an event for later, so the copy must carry the sash
  // position. It is allocated on the heap, and the unique_ptr frees it.
  std::unique_ptr<wxEvent> copy(changing.Clone());
  EXPECT_EQ(static_cast<wxFourWaySplitterEvent*>(copy.get())->GetSashPosition(), wxPoint(1, 2));
  EXPECT_TRUE(reports.empty());
  // Puts the earlier handler back for the tests that follow. The checks before it are EXPECT and
  // not ASSERT, so a failure can't leave the function before this line.
  wxSetAssertHandler(previous);
  // Allocated in this order at start-up.
  EXPECT_LT(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED, EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING);
  // Both lookups go by name through the run-time class table of wxWidgets, so they also show that
  // the two classes are registered there.
  EXPECT_NE(wxClassInfo::FindClass("wxFourWaySplitter"), nullptr);
  EXPECT_STREQ(wxClassInfo::FindClass("wxFourWaySplitterEvent")->GetBaseClassName1(), wxT("wxNotifyEvent"));
}

}  // namespace
