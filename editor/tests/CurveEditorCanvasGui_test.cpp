// The curve editor canvas's view: the pixel <-> curve mapping at any size,
// the drawing primitives' bounds, the grid built from the view, zoom, grid
// snapping, and views driven to extremes.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveTrack.h"
#include "wxGuiTest.h"

namespace curve_editor_canvas_test {

class CurveEditorCanvasGui : public WxGuiTest {
 protected:
  void SetUp() override {
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mFrame = new wxFrame(nullptr, wxID_ANY, "CurveEditorCanvasGui", wxDefaultPosition, wxSize(600, 500));
    // A plain panel between frame and canvas, so the frame does not stretch the canvas.
    auto* panel = new wxPanel(mFrame);
    mCanvas = new CurveEditorCanvas(panel, 1);
  }
  void TearDown() override {
    delete mFrame;
    StopWindows();
  }

  // Plot area of 300 x 240 pixels beside the compact margins (25 left, 11 below).
  void StandardSize() { mCanvas->SetClientSize(325, 251); }

  std::vector<float> VerticalXs() const {
    std::vector<float> xs;
    for (const GridLine& line : mCanvas->m_verticalLines) xs.push_back(line.x0);
    return xs;
  }
  std::vector<std::string> Labels(const std::vector<GridLine>& lines) const {
    std::vector<std::string> labels;
    for (const GridLine& line : lines)
      if (line.major) labels.push_back(line.label.ToStdString());
    return labels;
  }

  wxFrame* mFrame = nullptr;
  CurveEditorCanvas* mCanvas = nullptr;
};

TEST_F(CurveEditorCanvasGui, StartsWithTheDefaultViewCompactMarginsAndSelectMode) {
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterTime - mCanvas->m_viewHalfTime, -1.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterTime + mCanvas->m_viewHalfTime, 2.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterValue - mCanvas->m_viewHalfValue, -25.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterValue + mCanvas->m_viewHalfValue, 25.0f);
  EXPECT_EQ(mCanvas->GetMarginLeft(), 25);
  EXPECT_EQ(mCanvas->m_marginBottom, 11);
  EXPECT_EQ(mCanvas->m_fps, 30.0f);
  EXPECT_EQ(mCanvas->m_mode, EDIT_SELECT);
  EXPECT_EQ(mCanvas->GetPosition(), wxPoint(0, 25));
  EXPECT_EQ(mCanvas->GetSize(), wxSize(320, 240));
  EXPECT_FALSE(mCanvas->m_verticalLines.empty());
  EXPECT_FALSE(mCanvas->m_horizontalLines.empty());
}

TEST_F(CurveEditorCanvasGui, MapsTimesAndValuesToPixelsAtAnySize) {
  struct Case {
    int width, height;
    float time;
    int x;
    float value;
    int y;
  };
  // hw = (W - 25) / 2, hh = (H - 11) / 2; +0.5 then truncation toward zero.
  const Case cases[] = {
      {325, 251, -1.0f, 25, 25.0f, 0},     // the view's edges
      {325, 251, 2.0f, 325, -25.0f, 240},  //
      {325, 251, 0.5f, 175, 0.0f, 120},    // the centre
      {325, 251, -2.0f, -74, 50.0f, -119}, // -74.5 and -119.5 truncate toward zero
      {125, 111, 0.5f, 75, 0.0f, 50},      // another size
      {125, 111, 2.0f, 125, 12.5f, 25},
  };
  for (const Case& c : cases) {
    mCanvas->SetClientSize(c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " t=" << c.time << " v=" << c.value);
    EXPECT_EQ(mCanvas->GetClientWidth(), c.width);
    EXPECT_EQ(mCanvas->TimeToPixelX(c.time), c.x);
    EXPECT_EQ(mCanvas->ValueToPixelY(c.value), c.y);
  }
  StandardSize();
  EXPECT_FLOAT_EQ(mCanvas->PixelXToTime(25), -1.0f);
  EXPECT_FLOAT_EQ(mCanvas->PixelXToTime(325), 2.0f);
  EXPECT_FLOAT_EQ(mCanvas->PixelYToValue(0), 25.0f);
  EXPECT_FLOAT_EQ(mCanvas->PixelYToValue(240), -25.0f);
  EXPECT_FLOAT_EQ(mCanvas->PixelYToValue(60), 12.5f);
}

TEST_F(CurveEditorCanvasGui, KeyBoxesStopAtTheMarginsButLabelsStartOnIt) {
  StandardSize();
  wxBitmap bitmap(325, 251, 24);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  // Time -1 lies on x = 25 (the margin), value -25 on y = 240 (the bottom edge).
  mCanvas->DrawKeyBox(dc, -1.0f, 0.0f, 5);
  mCanvas->DrawKeyBox(dc, 0.5f, -25.0f, 5);
  mCanvas->DrawKeyBox(dc, 1.0f, 12.5f, 5);  // inside: (225, 60)
  mCanvas->DrawLabel(dc, -1.0f, 12.5f, "MMMM");
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  const auto dark = [&image](int x, int y) { return image.GetRed(x, y) < 128; };
  EXPECT_FALSE(dark(25, 120)) << "box on the left margin";
  EXPECT_FALSE(dark(175, 240)) << "box on the bottom edge";
  EXPECT_TRUE(dark(225, 60)) << "box inside the plot";
  bool labelDrawn = false;
  for (int x = 25; x < 80 && !labelDrawn; ++x)
    for (int y = 60; y < 80 && !labelDrawn; ++y) labelDrawn = dark(x, y);
  EXPECT_TRUE(labelDrawn) << "label starting on the margin";
}

TEST_F(CurveEditorCanvasGui, AddCurveOwnsTheNotificationsAndClearCurvesDeletesNothing) {
  auto track = std::make_unique<CurveTrack>(0.0f, 0.0f, nullptr);
  track->AddKey(new CurveKey(0.0f, 1.0f, TANGENT_LINEAR, TANGENT_LINEAR));
  mCanvas->AddCurve(track.get());
  ASSERT_EQ(mCanvas->m_tracks.size(), 1u);
  EXPECT_EQ(track->m_owner, mCanvas);
  mCanvas->ClearCurves();
  EXPECT_TRUE(mCanvas->m_tracks.empty());
  ASSERT_EQ(track->m_keys.size(), 1u);
  EXPECT_EQ(track->m_keys[0]->m_value, 1.0f);
}

TEST_F(CurveEditorCanvasGui, BuildsTheGridFromTheView) {
  struct Case {
    const char* name;
    float fps, centerTime, halfTime, halfValue;
    int frameStep;
    float valueStep;
  };
  const Case cases[] = {
      {"fps 1 (the editor's)", 1.0f, 0.5f, 1.5f, 25.0f, 5, 10.0f},
      {"fps 30", 30.0f, 0.5f, 1.5f, 25.0f, 10, 10.0f},
      {"half value 0.5", 30.0f, 0.5f, 1.5f, 0.5f, 10, 0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mCanvas->SetFps(c.fps);
    mCanvas->m_viewCenterTime = c.centerTime;
    mCanvas->SetZoom(c.halfTime, c.halfValue);
    int frameStep = 0;
    float valueStep = 0.0f;
    mCanvas->ChooseGridSteps(frameStep, valueStep);
    EXPECT_EQ(frameStep, c.frameStep);
    EXPECT_FLOAT_EQ(valueStep, c.valueStep);
  }

  mCanvas->SetFps(1.0f);
  mCanvas->SetZoom(1.5f, 25.0f);
  // Every whole unit from -2 to 3 (an extra minor step at both ends), only 0 labelled.
  EXPECT_EQ(VerticalXs(), (std::vector<float>{-2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(Labels(mCanvas->m_verticalLines), std::vector<std::string>{"0"});
  for (const GridLine& line : mCanvas->m_verticalLines) {
    EXPECT_EQ(line.y0, -25.0f);
    EXPECT_EQ(line.y1, 25.0f);
  }
  EXPECT_EQ(Labels(mCanvas->m_horizontalLines),
            (std::vector<std::string>{"-20.00", "-10.00", "0.00", "10.00", "20.00"}));
  // Minor value step 2, one beyond each end of -25 .. 25.
  EXPECT_EQ(mCanvas->m_horizontalLines.front().y0, -26.0f);
  EXPECT_EQ(mCanvas->m_horizontalLines.back().y0, 26.0f);
  EXPECT_EQ(mCanvas->m_horizontalLines.front().x0, -1.0f);
  EXPECT_EQ(mCanvas->m_horizontalLines.front().x1, 2.0f);

  mCanvas->SetFps(30.0f);
  mCanvas->UpdateGrid();  // step 10 frames, a minor line every 2
  for (size_t i = 1; i < mCanvas->m_verticalLines.size(); ++i)
    EXPECT_NEAR((mCanvas->m_verticalLines[i].x0 - mCanvas->m_verticalLines[i - 1].x0) * 30.0f, 2.0f, 1e-4f);

  mCanvas->SetFps(1.0f);
  mCanvas->m_viewCenterTime = -10.0f;
  mCanvas->UpdateGrid();
  std::vector<std::string> majors = Labels(mCanvas->m_verticalLines);
  EXPECT_EQ(majors, std::vector<std::string>{"-10"}) << "negative frames are major on multiples of the step";
}

TEST_F(CurveEditorCanvasGui, WheelZoomsOneStepAndZoomInStopsPerAxis) {
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 0;
  mCanvas->ProcessWindowEvent(wheel);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 1.5f / 1.2f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 25.0f / 1.2f);
  wheel.m_wheelRotation = -360;
  mCanvas->ProcessWindowEvent(wheel);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 1.5f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterTime, 0.5f);

  mCanvas->SetZoom(0.01f, 5.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 0.07f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 5.0f);
  mCanvas->SetZoom(5.0f, 0.01f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 5.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 0.07f);
}

TEST_F(CurveEditorCanvasGui, MiddleButtonDragPansTheViewWithThePointer) {
  StandardSize();
  wxMouseEvent press(wxEVT_MIDDLE_DOWN);
  press.m_x = 100;
  press.m_y = 100;
  mCanvas->ProcessWindowEvent(press);
  wxMouseEvent move(wxEVT_MOTION);
  move.SetMiddleDown(true);
  move.m_x = 250;  // half the plot width to the right: half a view span of time
  move.m_y = 220;  // half the plot height down
  mCanvas->ProcessWindowEvent(move);
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterTime, 0.5f - 1.5f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterValue, 25.0f);
}

TEST_F(CurveEditorCanvasGui, SnapsToTheNearerGridNeighbour) {
  mCanvas->SetFps(1.0f);
  mCanvas->UpdateGrid();  // vertical lines at -2 .. 3, horizontal every 2 from -26 to 26
  struct Case {
    const char* name;
    float time, threshold, snapped;
  };
  const Case cases[] = {
      {"lower within threshold", 0.1f, 0.2f, 0.0f},
      {"upper within threshold", 0.9f, 0.2f, 1.0f},
      {"beyond the threshold", 0.4f, 0.2f, 0.4f},
      {"equal distances pick the upper", 0.5f, 0.6f, 1.0f},
      {"past the last line", 5.0f, 40000.0f, 32767.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float time = c.time;
    mCanvas->SnapTimeToGrid(time, c.threshold);
    EXPECT_FLOAT_EQ(time, c.snapped);
  }
  float value = 0.7f;
  mCanvas->SnapValueToGrid(value, 0.8f);
  EXPECT_FLOAT_EQ(value, 0.0f);
  value = 1.0f;
  mCanvas->SnapValueToGrid(value, 1.5f);
  EXPECT_FLOAT_EQ(value, 2.0f);

  mCanvas->m_verticalLines.resize(1);
  float time = 0.1f;
  mCanvas->SnapTimeToGrid(time, 10.0f);
  EXPECT_FLOAT_EQ(time, 0.1f) << "a single line snaps nothing";
}

bool CurveEditorCanvasTestFinite(const CurveEditorCanvas& canvas) {
  return std::isfinite(canvas.m_viewCenterTime) && std::isfinite(canvas.m_viewCenterValue) &&
         std::isfinite(canvas.m_viewHalfTime) && std::isfinite(canvas.m_viewHalfValue) &&
         std::isfinite(canvas.m_fps) && canvas.m_fps > 0.0f;
}

TEST_F(CurveEditorCanvasGui, ExtremeViewsEndWithBoundedFiniteGrids) {
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = -120;
  for (int i = 0; i < 1000; ++i) mCanvas->ProcessWindowEvent(wheel);
  EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
  EXPECT_FALSE(mCanvas->m_verticalLines.empty());
  EXPECT_LE(mCanvas->m_verticalLines.size(), size_t(CurveEditorCanvas::kMaxGridLines));
  EXPECT_LE(mCanvas->m_horizontalLines.size(), size_t(CurveEditorCanvas::kMaxGridLines));

  for (const float fps : {1e30f, 1e-30f}) {
    SCOPED_TRACE(fps);
    mCanvas->SetFps(fps);
    mCanvas->UpdateGrid();
    for (int i = 0; i < 200; ++i) mCanvas->ProcessWindowEvent(wheel);
    EXPECT_EQ(mCanvas->m_fps, fps);
    EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
    EXPECT_LE(mCanvas->m_verticalLines.size(), size_t(CurveEditorCanvas::kMaxGridLines));
    for (const GridLine& line : mCanvas->m_verticalLines) ASSERT_TRUE(std::isfinite(line.x0));
  }

  for (const float bad : {NAN, INFINITY, 0.0f, -1.0f}) {
    mCanvas->SetFps(bad);
    EXPECT_EQ(mCanvas->m_fps, 1e-30f) << bad;
  }
  mCanvas->SetZoom(NAN, INFINITY);
  EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
  mCanvas->SetZoom(-INFINITY, -5.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, CurveEditorCanvas::kMinHalfSpan);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, CurveEditorCanvas::kMinHalfSpan);
}

TEST_F(CurveEditorCanvasGui, PlotAreasOfNoSizeConvertWithOnePixel) {
  for (const wxSize size : {wxSize(10, 10), wxSize(100, 0), wxSize(0, 0)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    mCanvas->SetClientSize(size);
    EXPECT_TRUE(std::isfinite(mCanvas->PixelXToTime(3)));
    EXPECT_TRUE(std::isfinite(mCanvas->PixelYToValue(3)));
    mCanvas->TimeToPixelX(1e30f);
    mCanvas->ValueToPixelY(-1e30f);
  }
}

// Paints the canvas (fps 1, standard size) into a bitmap and reads it back.
class CurveEditorPaintGui : public CurveEditorCanvasGui {
 protected:
  void SetUp() override {
    CurveEditorCanvasGui::SetUp();
    if (IsSkipped()) return;
    StandardSize();
    mCanvas->SetFps(1.0f);
    mCanvas->UpdateGrid();
  }
  wxImage PaintImage() {
    wxBitmap bitmap(325, 251, 24);
    {
      wxMemoryDC dc(bitmap);
      mCanvas->Paint(dc);
    }
    return bitmap.ConvertToImage();
  }
  // Keys at the given times, all at the given value, bezier both sides.
  std::unique_ptr<CurveTrack> Track(const std::vector<float>& times, float value, float rangeMin = -100.0f,
                                    float rangeMax = 100.0f) {
    auto track = std::make_unique<CurveTrack>(rangeMin, rangeMax, nullptr);
    for (const float t : times) track->AddKey(new CurveKey(t, value, TANGENT_BEZIER, TANGENT_BEZIER));
    track->Update();
    return track;
  }
  static wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  // Columns of the row within [x0, x1] whose pixel is the colour (each channel within tolerance).
  static int CountInRow(const wxImage& image, int y, int x0, int x1, const wxColour& colour, int tolerance = 0) {
    int count = 0;
    for (int x = x0; x <= x1; ++x) {
      const wxColour c = At(image, x, y);
      if (std::abs(c.Red() - colour.Red()) <= tolerance && std::abs(c.Green() - colour.Green()) <= tolerance &&
          std::abs(c.Blue() - colour.Blue()) <= tolerance)
        ++count;
    }
    return count;
  }
  static int CountInBox(const wxImage& image, int cx, int cy, int half, const wxColour& colour, int tolerance) {
    int count = 0;
    for (int y = cy - half; y <= cy + half; ++y) count += CountInRow(image, y, cx - half, cx + half, colour, tolerance);
    return count;
  }
};

TEST_F(CurveEditorPaintGui, PaintsBackgroundGridAndPlotFrame) {
  const wxImage image = PaintImage();
  const wxColour background(197, 197, 197), grid(171, 171, 171), frame(31, 31, 31);
  // Row 153 crosses no horizontal line; time 0 (x 125) is major, time 1 (x 225) minor.
  EXPECT_EQ(At(image, 175, 153), background);
  EXPECT_EQ(CountInRow(image, 153, 115, 135, grid), 2) << "major lines are two pixels wide";
  EXPECT_EQ(CountInRow(image, 153, 215, 235, grid), 1) << "minor lines one";
  EXPECT_EQ(At(image, 25, 153), frame);
  EXPECT_EQ(At(image, 175, 0), frame);
  EXPECT_EQ(At(image, 324, 153), frame);
  EXPECT_EQ(At(image, 175, 240), frame);
  // The "0" label sits centred under x 125 in the bottom margin; "20.00" ends at the plot.
  int labelLeft = 325, labelRight = -1;
  for (int x = 100; x < 150; ++x)
    for (int y = 241; y < 251; ++y)
      if (image.GetRed(x, y) < 100) {
        labelLeft = std::min(labelLeft, x);
        labelRight = std::max(labelRight, x);
      }
  ASSERT_LE(labelLeft, labelRight);
  EXPECT_NEAR((labelLeft + labelRight) / 2.0, 125.0, 2.0);
  int valueRight = -1;
  for (int x = 0; x < 25; ++x)
    for (int y = 20; y < 29; ++y)
      if (image.GetRed(x, y) < 100) valueRight = std::max(valueRight, x);
  EXPECT_GE(valueRight, 20) << "value labels are right-aligned against the plot";
}

TEST_F(CurveEditorPaintGui, ShadesOutsideTheRangeTranslucentlyLeftOnePixelTaller) {
  auto track = Track({0.5f}, 10.0f, 0.0f, 1.0f);  // range ends at x 125 and 225
  mCanvas->AddCurve(track.get());
  const wxImage image = PaintImage();
  const wxColour shaded = At(image, 75, 153);
  // (99, 70, 70) at alpha 100 over (197, 197, 197).
  EXPECT_NEAR(shaded.Red(), 197 + (99 - 197) * 100 / 255.0, 3);
  EXPECT_NEAR(shaded.Green(), 197 + (70 - 197) * 100 / 255.0, 3);
  EXPECT_EQ(At(image, 275, 153), At(image, 75, 153));
  EXPECT_NE(At(image, 75, 240), wxColour(31, 31, 31)) << "the left shading covers the frame's bottom row";
  EXPECT_EQ(At(image, 275, 240), wxColour(31, 31, 31)) << "the right shading stops above it";
  EXPECT_EQ(At(image, 175, 153), wxColour(197, 197, 197));
}

TEST_F(CurveEditorPaintGui, SegmentLineCountsGrowWithTheSquaredDuration) {
  auto longTrack = Track({0.0f, 1.0f}, 0.0f);
  auto shortTrack = Track({0.0f, 0.1f}, 0.0f);
  mCanvas->AddCurve(longTrack.get());
  mCanvas->AddCurve(shortTrack.get());
  PaintImage();
  EXPECT_EQ(longTrack->m_keys[0]->m_segment->m_steps, 33);
  EXPECT_EQ(shortTrack->m_keys[0]->m_segment->m_steps, 1);
}

TEST_F(CurveEditorPaintGui, SelectedKeysAreWhiteOthersGrey) {
  auto track = Track({-0.5f, 0.5f, 1.5f}, 10.0f);  // the middle key at (175, 72)
  mCanvas->AddCurve(track.get());
  const wxColour white(255, 255, 255), grey(85, 85, 85);
  const wxImage plain = PaintImage();
  EXPECT_GT(CountInBox(plain, 175, 72, 3, grey, 8), 0);
  track->m_keys[1]->m_selected = KEY_SEL_KEY;
  const wxImage selected = PaintImage();
  EXPECT_GT(CountInBox(selected, 175, 72, 3, white, 0), 0);
  EXPECT_EQ(CountInBox(selected, 175, 72, 3, grey, 8), 0);
}

TEST_F(CurveEditorPaintGui, IdleAsksForARepaintAndSkips) {
  wxIdleEvent idle;
  mCanvas->ProcessWindowEvent(idle);
  EXPECT_TRUE(idle.GetSkipped());
}

TEST_F(CurveEditorPaintGui, PlotWithoutSizeAndNonFiniteKeysPaintSafely) {
  auto track = Track({0.0f, 1.0f}, 0.0f);
  track->m_keys[1]->m_value = NAN;
  track->m_keys[0]->m_time = -INFINITY;
  mCanvas->AddCurve(track.get());
  PaintImage();  // no hang, no crash
  mCanvas->SetClientSize(325, 5);
  const wxImage image = PaintImage();
  EXPECT_EQ(CountInRow(image, 2, 0, 324, wxColour(197, 197, 197)), 325) << "only the background";
}

}  // namespace curve_editor_canvas_test
