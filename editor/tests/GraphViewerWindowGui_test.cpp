// The graph viewer: node layout, ports and hit tests, the slider, and the
// viewer in a frame of its own edited with mouse and key events (built as
// toolkit events, and end to end through the display), its callbacks, the
// virtual area, and its drawing read back from a memory bitmap.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "MainWindow/GraphViewerWindow.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace graph_viewer_test {

using Node = CGraphViewerWindow::Node;
using Edge = CGraphViewerWindow::Edge;
using Slider = CGraphViewerWindow::Slider;

std::unique_ptr<Node> MakeNode(const wxString& title, int x, int y, int width, int height,
                               const std::vector<wxString>& inputs, const wxString& output) {
  auto node = std::make_unique<Node>();
  node->title = title;
  node->x = x;
  node->y = y;
  node->width = width;
  node->height = height;
  node->Layout();
  if (!inputs.empty()) node->SetInputs(inputs);
  if (!output.empty()) node->SetOutput(output);
  return node;
}

TEST(GraphViewerNode, LayoutGrowsWithTitleLabelsAndOutput) {
  struct Row {
    const char* title;
    int width, height;
    std::vector<wxString> inputs;
    const char* output;
    int expectedWidth, expectedHeight;
  };
  const std::vector<Row> rows = {
      {"Blend", 0, 0, {}, "", 48, 25},
      // Sizes only grow.
      {"Blend", 100, 60, {}, "", 100, 60},
      // An output without inputs takes a row of its own.
      {"Out", 0, 0, {}, "Result", 8 * 6 + 8, 25 + 14},
      // With inputs the output shares the first row; the width holds the
      // longest input label and the output label side by side.
      {"Blend", 0, 0, {"alpha", "b"}, "out", 8 * (5 + 3) + 8, 25 + 2 * 14},
      // Empty labels are not counted in the height.
      {"Blend", 0, 0, {"a", "", "c"}, "", 48, 25 + 2 * 14},
      {"", 0, 0, {""}, "", 8, 25},
  };
  for (const Row& row : rows) {
    auto node = MakeNode(row.title, 10, 10, row.width, row.height, row.inputs, row.output);
    EXPECT_EQ(node->width, row.expectedWidth) << row.title << " " << row.inputs.size();
    EXPECT_EQ(node->height, row.expectedHeight) << row.title << " " << row.inputs.size();
  }
}

TEST(GraphViewerNode, PortsStayInPlaceAroundEmptyLabels) {
  auto node = MakeNode("Blend", 10, 20, 0, 0, {"a", "", "c"}, "out");
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(node->GetInputPort(slot), wxPoint(6, 20 + 31 + 14 * slot));
  // Height 53: (53 - 14) / 2 = 19.
  EXPECT_EQ(node->height, 53);
  EXPECT_EQ(node->GetOutputPort(), wxPoint(10 + node->width + 4, 20 + 19 + 18));
  const CGraphViewerWindow::HitResult onEmpty = node->HitTest(node->GetInputPort(1));
  EXPECT_TRUE(onEmpty.hit && onEmpty.onInput);
  EXPECT_EQ(onEmpty.slot, 1);
}

TEST(GraphViewerNode, HitTestsInOrder) {
  auto node = MakeNode("Blend", 100, 100, 80, 40, {"a", "b"}, "out");
  auto* slider = new Slider;
  node->SetWidget(slider);
  EXPECT_EQ(slider->GetSize(), wxSize(80, 20));
  EXPECT_EQ(slider->x, 100);
  EXPECT_EQ(slider->y, 100 + node->height + 3);
  const wxPoint in1 = node->GetInputPort(1);
  const wxPoint out = node->GetOutputPort();
  struct Row {
    wxPoint point;
    bool hit, onBody, onInput;
    int slot;
    bool onOutput, onWidget;
  };
  const std::vector<Row> rows = {
      {{101, 101}, true, true, false, -1, false, false},
      {{179, 139}, true, true, false, -1, false, false},
      // The right and bottom edges are outside the body.
      {{180, 120}, false, false, false, -1, false, false},
      {{150, 100 + node->height}, false, false, false, -1, false, false},
      {in1, true, false, true, 1, false, false},
      {in1 + wxPoint(-4, -4), true, false, true, 1, false, false},
      {in1 + wxPoint(4, 0), true, true, false, -1, false, false},
      {out, true, false, false, -1, true, false},
      {out + wxPoint(3, 3), true, false, false, -1, true, false},
      {out + wxPoint(4, 0), false, false, false, -1, false, false},
      {{120, 100 + node->height + 5}, true, false, false, -1, false, true},
  };
  for (const Row& row : rows) {
    const CGraphViewerWindow::HitResult hit = node->HitTest(row.point);
    EXPECT_EQ(hit.hit, row.hit) << row.point.x << "," << row.point.y;
    EXPECT_EQ(hit.onBody, row.onBody) << row.point.x << "," << row.point.y;
    EXPECT_EQ(hit.onInput, row.onInput) << row.point.x << "," << row.point.y;
    if (row.onInput) {
      EXPECT_EQ(hit.slot, row.slot) << row.point.x << "," << row.point.y;
    }
    EXPECT_EQ(hit.onOutput, row.onOutput) << row.point.x << "," << row.point.y;
    EXPECT_EQ(hit.onWidget, row.onWidget) << row.point.x << "," << row.point.y;
  }
  // Moving the node takes the widget along.
  node->SetPosition(300, 50);
  EXPECT_EQ(slider->x, 300);
  EXPECT_EQ(slider->y, 50 + node->height + 3);
}

TEST(GraphViewerSlider, ReportsChangesAboveOneHundredth) {
  struct Row {
    int width;
    int moveBy;  // pixels right of the press, which grabs the handle at its left edge
    bool reported;
    float value;
  };
  const std::vector<Row> rows = {
      {100, 1, true, 1.0f / 90.0f},
      {100, 45, true, 0.5f},
      {100, 200, true, 1.0f},
      {100, -50, false, 0.0f},
      // 1 pixel of 200 is 0.0053; 2 pixels 0.0105.
      {200, 1, false, 0.0f},
      {200, 2, true, 2.0f / 190.0f},
      // No wider than the handle: no travel, always 0.
      {10, 5, false, 0.0f},
      {6, 5, false, 0.0f},
      {0, 5, false, 0.0f},
  };
  for (const Row& row : rows) {
    Slider slider;
    slider.SetPosition(50, 80);
    slider.SetSize(row.width, 20);
    std::vector<float> reported;
    slider.SetCallback([&](float v) { reported.push_back(v); });
    slider.OnMouse(50, 85, true, false);
    slider.OnMouse(50 + row.moveBy, 85, false, false);
    ASSERT_EQ(reported.size(), row.reported ? 1u : 0u) << row.width << " " << row.moveBy;
    if (row.reported) {
      EXPECT_NEAR(reported[0], row.value, 1e-4) << row.width << " " << row.moveBy;
    }
    EXPECT_NEAR(slider.value, row.value, 1e-4);
    EXPECT_GE(slider.handlePosition, 0.0f);
    // After the release the handle no longer follows.
    slider.OnMouse(50, 85, false, true);
    slider.OnMouse(50 + row.moveBy + 30, 85, false, false);
    EXPECT_EQ(reported.size(), row.reported ? 1u : 0u);
  }
}

TEST(GraphViewerSlider, SizePlacesTheHandleFromTheLastValue) {
  Slider slider;
  slider.SetSize(100, 20);
  slider.OnMouse(1, 5, true, false);
  slider.OnMouse(46, 5, false, false);
  ASSERT_NEAR(slider.value, 0.5f, 1e-4);
  slider.SetSize(200, 20);
  EXPECT_NEAR(slider.handlePosition, 190.0f * 0.5f / 200.0f, 1e-5);
  // Pressing outside the handle grabs nothing.
  bool called = false;
  slider.SetCallback([&](float) { called = true; });
  slider.OnMouse(180, 5, false, true);
  slider.OnMouse(5, 5, true, false);
  slider.OnMouse(150, 5, false, false);
  EXPECT_FALSE(called);
  EXPECT_FALSE(slider.dragging);
}

// ------------------------------------------------------------ the viewer

// Three nodes: a source with an output, a blend with two inputs whose first
// port lies level with the source's output, and a mix with an input, an
// output and a slider.
class GraphViewerGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mFrame = new wxFrame(nullptr, wxID_ANY, "GraphViewerGui", wxDefaultPosition, wxSize(800, 600));
    mViewer = new CGraphViewerWindow(mFrame);
    mFrame->Show();
    mViewer->SetCanvasSize(700, 500);
    mSource = mViewer->AddNode("Source", 20, 40, 120, 0);
    mSource->SetOutput("out");
    mBlend = mViewer->AddNode("Blend", 200, 39, 0, 0);
    mBlend->SetInputs({"a", "b"});
    mBlend->SetOutput("o");
    mMix = mViewer->AddNode("Mix", 350, 40, 100, 0);
    mMix->SetInputs({"x"});
    mMix->SetOutput("y");
    mSlider = new Slider;
    mMix->SetWidget(mSlider);
    mViewer->SetSelectCallback([this](Node* node) { mSelections.push_back(node); });
    mViewer->SetConnectCallback([this](Edge* edge) { mConnected.push_back(edge); });
    mViewer->SetDeleteCallback([this](Node* node) {
      mDeleted.push_back(node);
      mDeletedWasListed = mViewer->GetNodes().end() !=
                          std::find(mViewer->GetNodes().begin(), mViewer->GetNodes().end(), node);
    });
    mViewer->SetMouseCallback([this](wxMouseEvent&) { ++mMouseEvents; });
  }
  void TearDown() override {
    delete mFrame;
    StopWindows();
  }

  void Send(wxEventType type, const wxPoint& at, bool leftDown) {
    wxMouseEvent event(type);
    event.SetPosition(at);
    event.SetLeftDown(leftDown);
    event.SetEventObject(mViewer);
    mViewer->HandleWindowEvent(event);
  }
  void Press(const wxPoint& at) { Send(wxEVT_LEFT_DOWN, at, true); }
  void Move(const wxPoint& at) { Send(wxEVT_MOTION, at, true); }
  void Release(const wxPoint& at) { Send(wxEVT_LEFT_UP, at, false); }
  void Drag(const wxPoint& from, const wxPoint& to) {
    Press(from);
    Move((from + to) / 2);
    Move(to);
    Release(to);
  }
  void Key(wxEventType type, int code) {
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.SetEventObject(mViewer);
    mViewer->HandleWindowEvent(event);
  }

  wxImage Paint(const wxSize& size = wxSize(800, 600)) {
    wxBitmap bitmap(size.x, size.y, 24);
    {
      wxMemoryDC dc(bitmap);
      std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
      mViewer->Render(*gc, wxRect(wxPoint(0, 0), size));
    }
    return bitmap.ConvertToImage();
  }
  static wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }

  static bool Joins(const Edge* edge, const Node* a, int aPort, const Node* b, int bPort) {
    return (edge->first == a && edge->firstPort == aPort && edge->second == b && edge->secondPort == bPort) ||
           (edge->first == b && edge->firstPort == bPort && edge->second == a && edge->secondPort == aPort);
  }

  wxFrame* mFrame = nullptr;
  CGraphViewerWindow* mViewer = nullptr;
  Node* mSource = nullptr;
  Node* mBlend = nullptr;
  Node* mMix = nullptr;
  Slider* mSlider = nullptr;
  std::vector<Node*> mSelections;
  std::vector<Edge*> mConnected;
  std::vector<Node*> mDeleted;
  bool mDeletedWasListed = false;
  int mMouseEvents = 0;
};

TEST_F(GraphViewerGui, LinksAreMadeOncePerPairInEitherDirection) {
  const wxPoint out = mSource->GetOutputPort();
  const wxPoint in0 = mBlend->GetInputPort(0);
  Drag(out, in0);
  ASSERT_EQ(mViewer->GetEdges().size(), 1u);
  EXPECT_TRUE(Joins(mViewer->GetEdges()[0], mSource, -1, mBlend, 0));
  EXPECT_FALSE(mViewer->GetEdges()[0]->highlighted);
  EXPECT_EQ(mConnected, mViewer->GetEdges());
  // The same pair again, from either end: nothing new, nothing reported.
  Drag(out, in0);
  Drag(in0, out);
  EXPECT_EQ(mViewer->GetEdges().size(), 1u);
  EXPECT_EQ(mConnected.size(), 1u);
  // From an input to an output.
  Drag(mBlend->GetInputPort(1), mMix->GetOutputPort());
  ASSERT_EQ(mViewer->GetEdges().size(), 2u);
  EXPECT_TRUE(Joins(mViewer->GetEdges()[1], mMix, -1, mBlend, 1));
  // Output to output, input to input and a release on nothing make nothing.
  Drag(out, mMix->GetOutputPort());
  Drag(in0, mMix->GetInputPort(0));
  Drag(out, wxPoint(600, 400));
  EXPECT_EQ(mViewer->GetEdges().size(), 2u);
  EXPECT_EQ(mConnected.size(), 2u);
  // The pending link was cleared: a release on an input makes nothing.
  Release(mMix->GetInputPort(0));
  EXPECT_EQ(mViewer->GetEdges().size(), 2u);
}

TEST_F(GraphViewerGui, LinkOnAnEmptyLabelledSlot) {
  mBlend->SetInputs({"a", "", "c"});
  Drag(mSource->GetOutputPort(), mBlend->GetInputPort(1));
  ASSERT_EQ(mViewer->GetEdges().size(), 1u);
  EXPECT_TRUE(Joins(mViewer->GetEdges()[0], mSource, -1, mBlend, 1));
}

TEST_F(GraphViewerGui, ValidatorDecidesWhetherALinkReplacesTheOldOne) {
  const wxPoint in0 = mBlend->GetInputPort(0);
  Drag(mSource->GetOutputPort(), in0);
  ASSERT_EQ(mViewer->GetEdges().size(), 1u);
  Drag(mBlend->GetOutputPort(), mMix->GetInputPort(0));
  ASSERT_EQ(mViewer->GetEdges().size(), 2u);
  Edge* old = mViewer->GetEdges()[0];
  Edge* other = mViewer->GetEdges()[1];

  // Refused: the new edge goes, the old one comes back at the end. A
  // refused edge is deleted, so what it joins is looked at in the callback.
  std::vector<std::vector<Edge*>> seen;
  std::vector<bool> lastJoinsMixToBlend;
  bool accept = false;
  mViewer->SetValidateCallback([&](std::vector<Node*> nodes, std::vector<Edge*> edges) {
    EXPECT_EQ(nodes, mViewer->GetNodes());
    seen.push_back(edges);
    lastJoinsMixToBlend.push_back(!edges.empty() && Joins(edges.back(), mMix, -1, mBlend, 0));
    return accept;
  });
  mConnected.clear();
  Drag(mMix->GetOutputPort(), in0);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_EQ(seen[0].size(), 2u);
  EXPECT_EQ(seen[0][0], other);
  EXPECT_TRUE(lastJoinsMixToBlend[0]);
  EXPECT_EQ(mViewer->GetEdges(), (std::vector<Edge*>{other, old}));
  EXPECT_TRUE(mConnected.empty());

  // Accepted: the old edge is replaced.
  accept = true;
  Drag(in0, mMix->GetOutputPort());
  ASSERT_EQ(mViewer->GetEdges().size(), 2u);
  EXPECT_EQ(mViewer->GetEdges()[0], other);
  EXPECT_TRUE(Joins(mViewer->GetEdges()[1], mMix, -1, mBlend, 0));
  EXPECT_EQ(mConnected, std::vector<Edge*>{mViewer->GetEdges()[1]});
}

// An edge whose two ends came to be inputs behind the viewer's back is
// never drawn.
TEST_F(GraphViewerGui, AnEdgeBetweenTwoInputsIsNotDrawn) {
  Drag(mMix->GetOutputPort(), mBlend->GetInputPort(1));
  ASSERT_EQ(mConnected.size(), 1u);
  const wxPoint middle = (mMix->GetOutputPort() + mBlend->GetInputPort(1)) / 2;
  const auto edgeNear = [&](const wxImage& image) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (At(image, middle.x + dx, middle.y + dy) == wxColour(0, 128, 64)) return true;
    return false;
  };
  EXPECT_TRUE(edgeNear(Paint()));
  Edge* edge = mConnected[0];
  int& outputEnd = edge->firstPort < 0 ? edge->firstPort : edge->secondPort;
  outputEnd = 0;
  EXPECT_FALSE(edgeNear(Paint()));
  outputEnd = -1;
  EXPECT_TRUE(edgeNear(Paint()));
}

// An edge left naming a node that is not the viewer's (one freed behind its
// back, or one it never held) is never drawn, and the node is not read: the
// freed case is what the address sanitizer build watches.
TEST_F(GraphViewerGui, AnEdgeToANodeTheViewerNoLongerHoldsIsNeitherDrawnNorRead) {
  Drag(mMix->GetOutputPort(), mBlend->GetInputPort(1));
  ASSERT_EQ(mConnected.size(), 1u);
  Edge* edge = mConnected[0];
  Node*& inputEnd = edge->firstPort >= 0 ? edge->first : edge->second;

  // A node of nobody's, placed so that the edge would end on its input.
  std::unique_ptr<Node> stray = MakeNode("Stray", 600, 400, 80, 0, {"a", "b"}, "");
  const wxPoint arrow = stray->GetInputPort(1) - wxPoint(8, 0);
  const auto edgeAtStray = [&](const wxImage& image) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        for (const wxColour& colour : {wxColour(0, 128, 64), wxColour(255, 128, 0)})
          if (At(image, arrow.x + dx, arrow.y + dy) == colour) return true;
    return false;
  };
  inputEnd = stray.get();
  EXPECT_FALSE(edgeAtStray(Paint()));
  // Back on the viewer's own node the edge is drawn again.
  inputEnd = mBlend;
  const wxPoint blendArrow = mBlend->GetInputPort(1) - wxPoint(8, 0);
  EXPECT_EQ(At(Paint(), blendArrow.x, blendArrow.y), wxColour(0, 128, 64));

  // Freed: painting, selecting and removing its partner read nothing of it.
  Node* freed = MakeNode("Freed", 600, 400, 80, 0, {"a", "b"}, "").release();
  inputEnd = freed;
  delete freed;
  EXPECT_FALSE(edgeAtStray(Paint()));
  Press(wxPoint(360, 45));
  Release(wxPoint(360, 45));
  EXPECT_EQ(mViewer->GetSelectedNode(), mMix);
  EXPECT_FALSE(edgeAtStray(Paint()));
  mViewer->RemoveNode(mMix);
  EXPECT_TRUE(mViewer->GetEdges().empty());
}

TEST_F(GraphViewerGui, PressSelectsHighlightsAndReports) {
  Drag(mSource->GetOutputPort(), mBlend->GetInputPort(0));
  Drag(mMix->GetOutputPort(), mBlend->GetInputPort(1));
  mSelections.clear();
  // Nothing hit: the select callback hears null even with nothing selected.
  Press(wxPoint(600, 400));
  Release(wxPoint(600, 400));
  EXPECT_EQ(mSelections, std::vector<Node*>{nullptr});
  mSelections.clear();
  Press(wxPoint(30, 70));
  Release(wxPoint(30, 70));
  EXPECT_EQ(mSelections, std::vector<Node*>{mSource});
  EXPECT_TRUE(mSource->selected);
  EXPECT_EQ(mViewer->GetSelectedNode(), mSource);
  EXPECT_TRUE(mViewer->GetEdges()[0]->highlighted);
  EXPECT_FALSE(mViewer->GetEdges()[1]->highlighted);
  // The selected node pressed again: deselected, then selected.
  mSelections.clear();
  Press(wxPoint(30, 70));
  Release(wxPoint(30, 70));
  EXPECT_EQ(mSelections, (std::vector<Node*>{nullptr, mSource}));
  // Another node: the first one's edges lose their highlight.
  mSelections.clear();
  Press(wxPoint(360, 60));
  Release(wxPoint(360, 60));
  EXPECT_EQ(mSelections, (std::vector<Node*>{nullptr, mMix}));
  EXPECT_FALSE(mSource->selected);
  EXPECT_FALSE(mViewer->GetEdges()[0]->highlighted);
  EXPECT_TRUE(mViewer->GetEdges()[1]->highlighted);
  // A press on nothing deselects.
  mSelections.clear();
  Press(wxPoint(600, 400));
  EXPECT_EQ(mSelections, std::vector<Node*>{nullptr});
  EXPECT_FALSE(mMix->selected);
  EXPECT_FALSE(mViewer->GetEdges()[1]->highlighted);
  EXPECT_EQ(mViewer->GetSelectedNode(), nullptr);
}

TEST_F(GraphViewerGui, PortUnderAnotherNodesBodySelectsTheUpperNode) {
  // A node over the blend's first input.
  Node* cover = mViewer->AddNode("Cover", 190, 60, 40, 40);
  Press(mBlend->GetInputPort(0));
  EXPECT_EQ(mViewer->GetSelectedNode(), cover);
  Release(mSource->GetOutputPort());
  EXPECT_TRUE(mViewer->GetEdges().empty());
}

TEST_F(GraphViewerGui, PressOnAWidgetSelectsWithoutDragging) {
  const wxPoint handle(mSlider->x + 2, mSlider->y + 5);
  Press(handle);
  EXPECT_EQ(mViewer->GetSelectedNode(), mMix);
  EXPECT_TRUE(mSlider->dragging);
  Move(handle + wxPoint(45, 0));
  EXPECT_EQ(mMix->x, 350);
  EXPECT_NEAR(mSlider->value, 45.0f / 90.0f, 1e-4);
  Release(handle + wxPoint(45, 0));
  EXPECT_FALSE(mSlider->dragging);
}

TEST_F(GraphViewerGui, DragMovesPastTwoPixelsOnly) {
  const wxPoint press(30, 70);
  Press(press);
  const int events = mMouseEvents;
  // Within 2 pixels in both directions the event is dropped entirely.
  Move(press + wxPoint(2, -2));
  EXPECT_EQ(mSource->x, 20);
  EXPECT_EQ(mSource->y, 40);
  EXPECT_EQ(mMouseEvents, events);
  Move(press + wxPoint(3, 0));
  EXPECT_EQ(mSource->x, 23);
  EXPECT_EQ(mMouseEvents, events + 1);
  Move(press + wxPoint(100, 50));
  EXPECT_EQ(mSource->GetOutputPort(), wxPoint(120 + 120 + 4, 90 + 30));
  Release(press + wxPoint(100, 50));
  EXPECT_EQ(mSource->x, 120);
  EXPECT_EQ(mSource->y, 90);
  // Released: further motion moves nothing.
  Move(press);
  EXPECT_EQ(mSource->x, 120);
}

TEST_F(GraphViewerGui, VirtualAreaGrowsBy300UpTo3000AndNeverShrinks) {
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(700, 500));
  // Added within 200 of the edge.
  mViewer->AddNode("Far", 600, 350, 0, 0);
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(1000, 800));
  EXPECT_EQ(mViewer->GetVirtualSize(), wxSize(1000, 800));
  // A drag ending within 200 of the edge.
  Drag(wxPoint(30, 70), wxPoint(30 + 900, 70));
  EXPECT_EQ(mSource->x, 920);
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(1300, 800));
  // Dragged back: the area stays.
  Drag(wxPoint(930, 70), wxPoint(30, 70));
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(1300, 800));
  // Capped at 3000.
  mViewer->SetCanvasSize(2900, 2900);
  mViewer->AddNode("Huge", 1000000, 1000000, 0, 0);
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(3000, 3000));
  mViewer->AddNode("Huge", 1000000, 1000000, 0, 0);
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(3000, 3000));
  mViewer->AddNode("Negative", -500, -500, 0, 0);
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(3000, 3000));
}

TEST_F(GraphViewerGui, PressWithoutDragLeavesTheAreaAlone) {
  mViewer->SetCanvasSize(0, 0);
  Node* node = mViewer->AddNode("Far", 500, 500, 0, 0);
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(300, 300));
  mViewer->Scroll(0, 0);
  const wxPoint inside = mViewer->CalcScrolledPosition(wxPoint(node->x + 5, node->y + 5));
  Press(inside);
  Release(inside);
  EXPECT_EQ(mViewer->GetSelectedNode(), node);
  EXPECT_EQ(mViewer->GetCanvasSize(), wxSize(300, 300));
}

TEST_F(GraphViewerGui, DeleteRemovesTheSelectedNodeAndItsEdges) {
  Drag(mSource->GetOutputPort(), mBlend->GetInputPort(0));
  Drag(mBlend->GetOutputPort(), mMix->GetInputPort(0));
  Drag(mMix->GetOutputPort(), mBlend->GetInputPort(1));
  ASSERT_EQ(mViewer->GetEdges().size(), 3u);
  // Nothing selected: nothing happens.
  Key(wxEVT_KEY_DOWN, WXK_DELETE);
  EXPECT_EQ(mViewer->GetNodes().size(), 3u);
  EXPECT_TRUE(mDeleted.empty());
  Press(wxPoint(210, 45));
  Release(wxPoint(210, 45));
  ASSERT_EQ(mViewer->GetSelectedNode(), mBlend);
  Key(wxEVT_KEY_DOWN, WXK_DELETE);
  // The callback had the node while it was still listed.
  EXPECT_EQ(mDeleted, std::vector<Node*>{mBlend});
  EXPECT_TRUE(mDeletedWasListed);
  EXPECT_EQ(mViewer->GetNodes(), (std::vector<Node*>{mSource, mMix}));
  EXPECT_TRUE(mViewer->GetEdges().empty());
  EXPECT_EQ(mViewer->GetSelectedNode(), nullptr);
}

TEST_F(GraphViewerGui, ShiftAndDoubleClick) {
  Key(wxEVT_KEY_DOWN, WXK_SHIFT);
  EXPECT_TRUE(mViewer->IsShiftDown());
  Key(wxEVT_KEY_UP, 'A');
  EXPECT_TRUE(mViewer->IsShiftDown());
  Key(wxEVT_KEY_UP, WXK_SHIFT);
  EXPECT_FALSE(mViewer->IsShiftDown());

  std::vector<const Node*> activated;
  for (Node* node : mViewer->GetNodes())
    node->SetActivateCallback([&activated, node] { activated.push_back(node); });
  Send(wxEVT_LEFT_DCLICK, wxPoint(30, 70), true);
  Send(wxEVT_LEFT_DCLICK, wxPoint(mSlider->x + 50, mSlider->y + 5), true);
  Send(wxEVT_LEFT_DCLICK, mBlend->GetInputPort(0), true);
  Send(wxEVT_LEFT_DCLICK, wxPoint(600, 400), true);
  EXPECT_EQ(activated, (std::vector<const Node*>{mSource, mMix}));
}

TEST_F(GraphViewerGui, DrawsTheSchemeColours) {
  Drag(mSource->GetOutputPort(), mBlend->GetInputPort(0));
  const wxColour background(255, 255, 230), titleBar(230, 230, 230), body(192, 192, 192), port(255, 100, 100),
      edge(0, 128, 64), highlight(255, 128, 0), black(0, 0, 0);
  struct Row {
    const char* what;
    int x, y;
    wxColour colour;
  };
  // The source: 120 wide, 39 high at (20, 40); its output port (144, 70)
  // level with the blend's first input port (196, 70).
  const std::vector<Row> plain = {
      {"background", 600, 500, background},
      {"title bar", 130, 50, titleBar},
      {"body", 40, 72, body},
      {"outline", 20, 72, black},
      {"port", 145, 67, port},
      {"edge", 170, 70, edge},
      {"edge", 170, 69, edge},
      {"arrow head", 188, 70, edge},
      {"blend port", 196, 70, port},
  };
  wxImage image = Paint();
  for (const Row& row : plain) EXPECT_EQ(At(image, row.x, row.y), row.colour) << row.what;

  // Selected: the outline and the edge from its output turn orange.
  Press(wxPoint(40, 72));
  Release(wxPoint(40, 72));
  image = Paint();
  EXPECT_EQ(At(image, 20, 72), highlight);
  EXPECT_EQ(At(image, 170, 70), highlight);
  EXPECT_EQ(At(image, 130, 50), titleBar);

  // A pending link runs from its port to the mouse.
  const wxPoint out = mMix->GetOutputPort();
  Press(out);
  Move(out + wxPoint(150, 0));
  image = Paint();
  EXPECT_EQ(At(image, out.x + 100, out.y), edge);
  EXPECT_EQ(At(image, out.x + 160, out.y), background);
  Release(out + wxPoint(150, 0));
  image = Paint();
  EXPECT_EQ(At(image, out.x + 100, out.y), background);
}

TEST_F(GraphViewerGui, CallbacksThatRemoveNodesLeaveNothingDangling) {
  // The select callback removes the node it is given.
  mViewer->SetSelectCallback([this](Node* node) {
    if (node != nullptr) mViewer->RemoveNode(node);
  });
  Press(wxPoint(30, 70));
  Move(wxPoint(80, 120));
  Release(wxPoint(80, 120));
  EXPECT_EQ(mViewer->GetNodes(), (std::vector<Node*>{mBlend, mMix}));
  EXPECT_EQ(mViewer->GetSelectedNode(), nullptr);
  mViewer->SetSelectCallback({});

  // Delete while dragging a node and while dragging a link from it.
  Press(wxPoint(210, 45));
  Move(wxPoint(260, 45));
  Key(wxEVT_KEY_DOWN, WXK_DELETE);
  Move(wxPoint(300, 45));
  Release(wxPoint(300, 45));
  EXPECT_EQ(mViewer->GetNodes(), std::vector<Node*>{mMix});
  // A press on a port deselects; the select callback then removes the node
  // the link starts from.
  mViewer->SetSelectCallback([this](Node* node) {
    if (node == nullptr) mViewer->RemoveNode(mMix);
  });
  Press(mMix->GetOutputPort());
  mViewer->SetSelectCallback({});
  Move(wxPoint(100, 100));
  Send(wxEVT_LEFT_DCLICK, wxPoint(100, 100), true);
  Paint();
  Release(wxPoint(100, 100));
  EXPECT_TRUE(mViewer->GetNodes().empty());
  EXPECT_TRUE(mViewer->GetEdges().empty());

  // The validator removes the node the link starts from.
  Node* a = mViewer->AddNode("A", 20, 40, 120, 0);
  a->SetOutput("out");
  Node* b = mViewer->AddNode("B", 200, 39, 0, 0);
  b->SetInputs({"a"});
  Node* c = mViewer->AddNode("C", 20, 200, 120, 0);
  c->SetOutput("out");
  Drag(c->GetOutputPort(), b->GetInputPort(0));
  ASSERT_EQ(mViewer->GetEdges().size(), 1u);
  mViewer->SetValidateCallback([this, a](std::vector<Node*>, std::vector<Edge*>) {
    mViewer->RemoveNode(a);
    return true;
  });
  mConnected.clear();
  Drag(a->GetOutputPort(), b->GetInputPort(0));
  EXPECT_EQ(mViewer->GetNodes(), (std::vector<Node*>{b, c}));
  // The edge it would have replaced is back.
  ASSERT_EQ(mViewer->GetEdges().size(), 1u);
  EXPECT_TRUE(Joins(mViewer->GetEdges()[0], c, -1, b, 0));
  EXPECT_TRUE(mConnected.empty());
  Paint();
}

TEST_F(GraphViewerGui, OddInputStaysBounded) {
  // Events with nothing pressed, and motion after the capture was lost.
  Release(wxPoint(30, 70));
  Move(wxPoint(40, 80));
  Press(wxPoint(30, 70));
  Move(wxPoint(60, 70));
  wxMouseCaptureLostEvent lost(mViewer->GetId());
  lost.SetEventObject(mViewer);
  mViewer->HandleWindowEvent(lost);
  Move(wxPoint(200, 300));
  EXPECT_EQ(mSource->x, 50);
  Release(wxPoint(200, 300));

  // Long labels and a big graph (drawn here, not on every event).
  mFrame->Hide();
  for (Node* node : {mSource, mBlend, mMix}) mViewer->RemoveNode(node);
  const wxString longLabel(wxT('x'), 10000);
  Node* wide = mViewer->AddNode(longLabel, -100, -100, 0, 0);
  wide->SetInputs({longLabel, longLabel});
  wide->SetOutput(longLabel);
  EXPECT_EQ(wide->width, 8 * 20000 + 8);
  std::vector<Node*> nodes;
  for (int i = 0; i < 2000; ++i) {
    Node* node = mViewer->AddNode(wxString::Format("N%d", i), (i % 50) * 70, (i / 50) * 60, 0, 0);
    node->SetInputs({"a", "b"});
    node->SetOutput("o");
    nodes.push_back(node);
  }
  EXPECT_LE(mViewer->GetCanvasSize().x, 3000);
  EXPECT_LE(mViewer->GetCanvasSize().y, 3000);
  for (int i = 0; i < 2000; ++i) {
    Drag(nodes[i]->GetOutputPort(), nodes[(i + 1) % 2000]->GetInputPort(0));
    Drag(nodes[i]->GetOutputPort(), nodes[(i + 7) % 2000]->GetInputPort(1));
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GE(mViewer->GetEdges().size(), 3900u);
  Paint();
  for (int i = 0; i < 2000; i += 2) mViewer->RemoveNode(nodes[i]);
  for (const Edge* edge : mViewer->GetEdges()) {
    EXPECT_NE(std::find(mViewer->GetNodes().begin(), mViewer->GetNodes().end(), edge->first),
              mViewer->GetNodes().end());
    EXPECT_NE(std::find(mViewer->GetNodes().begin(), mViewer->GetNodes().end(), edge->second),
              mViewer->GetNodes().end());
  }
  Paint();
}

// Through the display, as a user works: a node dragged by its title, a link
// drawn, the slider moved, the selection deleted with the key, the view
// scrolled; then the picture.
TEST_F(GraphViewerGui, EditedThroughTheDisplay) {
  mFrame->Raise();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mViewer->IsShownOnScreen(); }));
  wxUIActionSimulator input;
  // Where the viewer last saw the mouse: a move is done once the viewer has
  // handled it (on a loaded machine a button sent right after the pointer
  // reached its place came before the move, and a drag ended short).
  wxPoint seen(-1, -1);
  auto moveTo = [&](const wxPoint& client) {
    const wxPoint target = mViewer->ClientToScreen(client);
    if (wxGetMousePosition() == target) input.MouseMove(target + wxPoint(1, 0));
    input.MouseMove(target);
    return lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == target && seen == client; });
  };
  // Drag the source by its title: it follows the pointer from where the
  // press landed to where the release did.
  // The release waits until the window took the last move: the pointer is
  // where it was sent before a loaded toolkit has handed the move on.
  wxPoint down, up, dragged;
  mViewer->SetMouseCallback([&](wxMouseEvent& event) {
    seen = event.GetPosition();
    if (event.LeftDown()) down = event.GetPosition();
    if (event.Dragging()) dragged = event.GetPosition();
    if (event.LeftUp()) up = event.GetPosition();
  });
  ASSERT_TRUE(moveTo(wxPoint(30, 45)));
  input.MouseDown();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mViewer->GetSelectedNode() == mSource; }));
  ASSERT_TRUE(moveTo(wxPoint(40, 60)));
  ASSERT_TRUE(moveTo(wxPoint(50, 75)));
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return dragged == wxPoint(50, 75); }));
  input.MouseUp();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return up != wxPoint(); }));
  EXPECT_EQ(wxPoint(mSource->x, mSource->y), wxPoint(20, 40) + up - down);

  // Link its output to the blend's second input.
  ASSERT_TRUE(moveTo(mSource->GetOutputPort()));
  input.MouseDown();
  ASSERT_TRUE(moveTo(mBlend->GetInputPort(1) + wxPoint(-20, 0)));
  ASSERT_TRUE(moveTo(mBlend->GetInputPort(1)));
  input.MouseUp();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mConnected.size() == 1; }));
  EXPECT_TRUE(Joins(mConnected[0], mSource, -1, mBlend, 1));

  // Move the slider's handle by 45 of its 90 pixels of travel.
  float reported = -1;
  mSlider->SetCallback([&](float v) { reported = v; });
  ASSERT_TRUE(moveTo(wxPoint(mSlider->x + 2, mSlider->y + 5)));
  input.MouseDown();
  ASSERT_TRUE(moveTo(wxPoint(mSlider->x + 30, mSlider->y + 5)));
  ASSERT_TRUE(moveTo(wxPoint(mSlider->x + 47, mSlider->y + 5)));
  input.MouseUp();
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return std::abs(reported - 0.5f) < 1e-4; })) << reported;

  // Select the blend and delete it with the key.
  ASSERT_TRUE(moveTo(wxPoint(210, 45)));
  input.MouseClick();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mViewer->GetSelectedNode() == mBlend; }));
  input.Char(WXK_DELETE);
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return mDeleted.size() == 1; }));
  EXPECT_EQ(mDeleted[0], mBlend);
  EXPECT_TRUE(mViewer->GetEdges().empty());
  EXPECT_EQ(mViewer->GetNodes(), (std::vector<Node*>{mSource, mMix}));

  // Scrolled, a press lands on the node under the mouse in virtual
  // coordinates.
  Node* far = mViewer->AddNode("Far", 900, 600, 0, 0);
  mViewer->Scroll(50, 40);
  const wxPoint farInWindow = mViewer->CalcScrolledPosition(wxPoint(far->x + 10, far->y + 10));
  ASSERT_GT(mViewer->GetViewStart().x, 0);
  ASSERT_TRUE(moveTo(farInWindow));
  input.MouseClick();
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return mViewer->GetSelectedNode() == far; }));
  mViewer->Scroll(0, 0);

  // The picture: a selected node with its highlighted edge, a slider and a
  // pending link.
  Node* blend = mViewer->AddNode("Blend", 200, 39, 0, 0);
  blend->SetInputs({"a", "b"});
  blend->SetOutput("o");
  Drag(mSource->GetOutputPort(), blend->GetInputPort(0));
  Drag(blend->GetOutputPort(), mMix->GetInputPort(0));
  // A link dragged from the mix while the source is pressed.
  Press(mMix->GetOutputPort());
  Press(wxPoint(mSource->x + 5, mSource->y + 30));
  Send(wxEVT_MOTION, mMix->GetOutputPort() + wxPoint(120, 80), false);
  ASSERT_EQ(mViewer->GetSelectedNode(), mSource);
  SaveScreenshot(mFrame, "GraphViewerGui.png");
  const wxImage shown = Paint();
  EXPECT_EQ(At(shown, mSource->x + 10, mSource->y), wxColour(255, 128, 0));
  Release(mMix->GetOutputPort() + wxPoint(120, 80));
}

// Opened, used, closed and opened again.
TEST_F(GraphViewerGui, ClosedAndOpenedAgain) {
  Drag(mSource->GetOutputPort(), mBlend->GetInputPort(0));
  delete mFrame;
  mFrame = new wxFrame(nullptr, wxID_ANY, "GraphViewerGui", wxDefaultPosition, wxSize(800, 600));
  mViewer = new CGraphViewerWindow(mFrame);
  mFrame->Show();
  Node* node = mViewer->AddNode("Again", 20, 40, 0, 0);
  Press(wxPoint(25, 45));
  EXPECT_EQ(mViewer->GetSelectedNode(), node);
  EXPECT_EQ(At(Paint(), 600, 500), wxColour(255, 255, 230));
}

}  // namespace graph_viewer_test
