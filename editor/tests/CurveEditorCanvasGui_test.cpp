// The curve editor canvas's view: the pixel <-> curve mapping at any size,
// the drawing primitives' bounds, the grid built from the view, zoom, grid
// snapping, and views driven to extremes; and its painting read back from a
// bitmap: grid, frame, shading, keys with their handles, markers, value
// labels, the discretised copy and the rubber band.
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
#include "formTable.h"
#include "wxGuiTest.h"

namespace curve_editor_canvas_test {

// Gives each test its own frame, panel and canvas. The tests read and set the canvas's members
// directly, so many of them build a state by assignment and then call the one method they are
// about.
class CurveEditorCanvasGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, but TearDown still runs; the null pointers
    // below make its delete harmless then.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    mFrame = new wxFrame(nullptr, wxID_ANY, "CurveEditorCanvasGui", wxDefaultPosition, wxSize(600, 500));
    // A plain panel between frame and canvas, so the frame does not stretch the canvas.
    auto* panel = new wxPanel(mFrame);
    // The panel is the canvas's parent, so the canvas is destroyed along with the frame and no
    // test deletes it.
    mCanvas = new CurveEditorCanvas(panel, 1);
  }
  void TearDown() override {
    // Deletes the windows at once, where Destroy would leave a frame to a later idle event. It has
    // to come before StopWindows, while the toolkit is still up.
    delete mFrame;
    StopWindows();
  }

  // Plot area of 300 x 240 pixels beside the compact margins (25 left, 11 below).
  void StandardSize() { mCanvas->SetClientSize(325, 251); }

  // Positions are curve times, not pixels; the canvas converts them when it paints.
  std::vector<float> VerticalXs() const {
    std::vector<float> xs;
    for (const GridLine& line : mCanvas->m_verticalLines) xs.push_back(line.x0);
    return xs;
  }
  // Minor lines carry no label, so the result lists just the major ones, in the order of the grid.
  std::vector<std::string> Labels(const std::vector<GridLine>& lines) const {
    std::vector<std::string> labels;
    for (const GridLine& line : lines)
      if (line.major) labels.push_back(line.label.ToStdString());
    return labels;
  }

  wxFrame* mFrame = nullptr;
  CurveEditorCanvas* mCanvas = nullptr;
};

// The default view is 0.5 +- 1.5 in time and 0 +- 25 in value. Much of the pixel arithmetic in the
// tests below starts from these numbers.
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
  // The grid must be there from construction, before any paint or explicit UpdateGrid.
  EXPECT_FALSE(mCanvas->m_verticalLines.empty());
  EXPECT_FALSE(mCanvas->m_horizontalLines.empty());
}

// The centre of the view falls on the centre of the plot. At 125 x 111 both half sizes are 50:
// time 0.5 gives 25 + 50 = 75, and value 12.5, half the half span, gives 50 - 25 = 25. Values grow
// upwards while pixel rows grow downwards, hence the subtraction.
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
    // The canvas is resized between cases with no other call, so the mapping has to follow the
    // current client size.
    mCanvas->SetClientSize(c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " t=" << c.time << " v=" << c.value);
    EXPECT_EQ(mCanvas->GetClientWidth(), c.width);
    EXPECT_EQ(mCanvas->TimeToPixelX(c.time), c.x);
    EXPECT_EQ(mCanvas->ValueToPixelY(c.value), c.y);
  }
  // The last case left the canvas at 125 x 111; the inverse mapping below is worked out for the
  // standard plot. Row 60 is half way up from the centre at 120, so it gives half of 25.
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
  // A white ground makes the later test for dark pixels, red below 128, mean that something was
  // drawn there.
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  // Time -1 lies on x = 25 (the margin), value -25 on y = 240 (the bottom edge).
  mCanvas->DrawKeyBox(dc, -1.0f, 0.0f, 5);
  mCanvas->DrawKeyBox(dc, 0.5f, -25.0f, 5);
  mCanvas->DrawKeyBox(dc, 1.0f, 12.5f, 5);  // inside: (225, 60)
  // The label is anchored at (25, 60), a point on the margin, where a key box is refused.
  mCanvas->DrawLabel(dc, -1.0f, 12.5f, "MMMM");
  // The bitmap has to leave the device context before it is converted, or its contents may not be
  // complete.
  dc.SelectObject(wxNullBitmap);
  const wxImage image = bitmap.ConvertToImage();
  const auto dark = [&image](int x, int y) { return image.GetRed(x, y) < 128; };
  EXPECT_FALSE(dark(25, 120)) << "box on the left margin";
  EXPECT_FALSE(dark(175, 240)) << "box on the bottom edge";
  EXPECT_TRUE(dark(225, 60)) << "box inside the plot";
  // The glyphs' exact pixels depend on the installed font, so any dark pixel below and right of
  // the anchor will do.
  bool labelDrawn = false;
  for (int x = 25; x < 80 && !labelDrawn; ++x)
    for (int y = 60; y < 80 && !labelDrawn; ++y) labelDrawn = dark(x, y);
  EXPECT_TRUE(labelDrawn) << "label starting on the margin";
}

// The canvas keeps plain pointers to tracks that belong to somebody else, here a unique_ptr. If
// ClearCurves deleted them, the track would be freed twice; the key is read afterwards to show
// that it is still alive.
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

// A major time step is counted in frames and holds five minor ones. At 1 frame per unit the view
// shows 3 frames and takes step 5 with a line at each frame; at 30 it shows 90 frames and takes
// step 10 with a line at every second one.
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
    // The centre is assigned directly, which rebuilds nothing; SetZoom on the next line brings the
    // grid up to date.
    mCanvas->m_viewCenterTime = c.centerTime;
    mCanvas->SetZoom(c.halfTime, c.halfValue);
    int frameStep = 0;
    float valueStep = 0.0f;
    // Both steps come back through reference parameters; they start at 0 so that a value left
    // unset fails the comparison.
    mCanvas->ChooseGridSteps(frameStep, valueStep);
    EXPECT_EQ(frameStep, c.frameStep);
    EXPECT_FLOAT_EQ(valueStep, c.valueStep);
  }

  // The loop ended at 30 frames and a half value of 0.5, so the editor's own settings are restored
  // first.
  mCanvas->SetFps(1.0f);
  mCanvas->SetZoom(1.5f, 25.0f);
  // Every whole unit from -2 to 3 (an extra minor step at both ends), only 0 labelled.
  EXPECT_EQ(VerticalXs(), (std::vector<float>{-2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(Labels(mCanvas->m_verticalLines), std::vector<std::string>{"0"});
  // Vertical lines span the visible values exactly, while their positions overshoot the view by
  // one minor step.
  for (const GridLine& line : mCanvas->m_verticalLines) {
    EXPECT_EQ(line.y0, -25.0f);
    EXPECT_EQ(line.y1, 25.0f);
  }
  EXPECT_EQ(Labels(mCanvas->m_horizontalLines),
            (std::vector<std::string>{"-20.00", "-10.00", "0.00", "10.00", "20.00"}));
  // Minor value step 2, one beyond each end of -25 .. 25.
  EXPECT_EQ(mCanvas->m_horizontalLines.front().y0, -26.0f);
  // The lines at -26 and 26 lie outside the view and are minor, which is why the labels above stop
  // at 20.
  EXPECT_EQ(mCanvas->m_horizontalLines.back().y0, 26.0f);
  EXPECT_EQ(mCanvas->m_horizontalLines.front().x0, -1.0f);
  EXPECT_EQ(mCanvas->m_horizontalLines.front().x1, 2.0f);

  mCanvas->SetFps(30.0f);
  mCanvas->UpdateGrid();  // step 10 frames, a minor line every 2
  // The gap between neighbours is a time; multiplied by 30 frames per unit it must give the minor
  // step of 2 frames.
  for (size_t i = 1; i < mCanvas->m_verticalLines.size(); ++i)
    EXPECT_NEAR((mCanvas->m_verticalLines[i].x0 - mCanvas->m_verticalLines[i - 1].x0) * 30.0f, 2.0f, 1e-4f);

  mCanvas->SetFps(1.0f);
  // The view becomes -11.5 .. -8.5, so the lines run over frames -12 to -8 and -10 is the sole
  // multiple of 5 among them.
  mCanvas->m_viewCenterTime = -10.0f;
  mCanvas->UpdateGrid();
  std::vector<std::string> majors = Labels(mCanvas->m_verticalLines);
  EXPECT_EQ(majors, std::vector<std::string>{"-10"}) << "negative frames are major on multiples of the step";
}

// The sign of the rotation picks the direction and its size is ignored: 0 counts as inward and
// divides by 1.2, and -360, three notches of a common wheel, still multiplies by 1.2 just once.
TEST_F(CurveEditorCanvasGui, WheelZoomsOneStepAndZoomInStopsPerAxis) {
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 0;
  mCanvas->ProcessWindowEvent(wheel);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 1.5f / 1.2f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 25.0f / 1.2f);
  wheel.m_wheelRotation = -360;
  mCanvas->ProcessWindowEvent(wheel);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 1.5f);
  // Zooming by wheel keeps the centre where it was.
  EXPECT_FLOAT_EQ(mCanvas->m_viewCenterTime, 0.5f);

  // The lower limit of 0.07 acts on each axis alone: clamping the time span leaves the value span
  // at 5, and the other way round.
  mCanvas->SetZoom(0.01f, 5.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 0.07f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 5.0f);
  mCanvas->SetZoom(5.0f, 0.01f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 5.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 0.07f);

  // A wheel step inward leaves the clamped span and shrinks the other.
  mCanvas->SetZoom(0.07f, 5.0f);
  wheel.m_wheelRotation = 120;
  mCanvas->ProcessWindowEvent(wheel);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, 0.07f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, 5.0f / 1.2f);
}

// The plot follows the pointer. 150 pixels right of a 300 pixel plot are 1.5 time units, taken off
// the centre; 120 pixels down of 240 are 25 value units, added to it.
TEST_F(CurveEditorCanvasGui, MiddleButtonDragPansTheViewWithThePointer) {
  StandardSize();
  wxMouseEvent press(wxEVT_MIDDLE_DOWN);
  press.m_x = 100;
  press.m_y = 100;
  mCanvas->ProcessWindowEvent(press);
  wxMouseEvent move(wxEVT_MOTION);
  // A motion event carries its own button state, so the press sent before it is not enough to make
  // this move a drag.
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
    // The snap writes to its argument, so it gets a copy of the case's constant.
    float time = c.time;
    mCanvas->SnapTimeToGrid(time, c.threshold);
    EXPECT_FLOAT_EQ(time, c.snapped);
  }
  // The lines around 0.7 are 0 and 2, and 0 is nearer at a distance of 0.7, under 0.8. The value
  // 1.0 just below is equally far from both and goes to the upper.
  float value = 0.7f;
  mCanvas->SnapValueToGrid(value, 0.8f);
  EXPECT_FLOAT_EQ(value, 0.0f);
  value = 1.0f;
  mCanvas->SnapValueToGrid(value, 1.5f);
  EXPECT_FLOAT_EQ(value, 2.0f);

  // Snapping needs a pair of lines around the position. One line alone must leave the time
  // untouched, even with a threshold that would easily reach it.
  mCanvas->m_verticalLines.resize(1);
  float time = 0.1f;
  mCanvas->SnapTimeToGrid(time, 10.0f);
  EXPECT_FLOAT_EQ(time, 0.1f) << "a single line snaps nothing";
}

// The frame rate must also be above zero, not merely finite, since times and frames are converted
// into each other with it.
bool CurveEditorCanvasTestFinite(const CurveEditorCanvas& canvas) {
  return std::isfinite(canvas.m_viewCenterTime) && std::isfinite(canvas.m_viewCenterValue) &&
         std::isfinite(canvas.m_viewHalfTime) && std::isfinite(canvas.m_viewHalfValue) &&
         std::isfinite(canvas.m_fps) && canvas.m_fps > 0.0f;
}

TEST_F(CurveEditorCanvasGui, ExtremeViewsEndWithBoundedFiniteGrids) {
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = -120;
  // Unlimited, 1000 steps of 1.2 would multiply the spans by about 1e79, far beyond the largest
  // float of about 3.4e38, so the view has to stop growing before that.
  for (int i = 0; i < 1000; ++i) mCanvas->ProcessWindowEvent(wheel);
  EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
  EXPECT_FALSE(mCanvas->m_verticalLines.empty());
  EXPECT_LE(mCanvas->m_verticalLines.size(), size_t(CurveEditorCanvas::kMaxGridLines));
  EXPECT_LE(mCanvas->m_horizontalLines.size(), size_t(CurveEditorCanvas::kMaxGridLines));

  // Huge and tiny rates make the visible span cover an enormous number of frames or next to none.
  // The line cap keeps the grid's memory and painting time bounded in both cases.
  for (const float fps : {1e30f, 1e-30f}) {
    SCOPED_TRACE(fps);
    mCanvas->SetFps(fps);
    mCanvas->UpdateGrid();
    for (int i = 0; i < 200; ++i) mCanvas->ProcessWindowEvent(wheel);
    // An extreme rate that is still finite and positive is stored unchanged, not clamped.
    EXPECT_EQ(mCanvas->m_fps, fps);
    EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
    EXPECT_LE(mCanvas->m_verticalLines.size(), size_t(CurveEditorCanvas::kMaxGridLines));
    // An ASSERT, so that the first bad line ends the test instead of adding a failure for each
    // line of a long grid.
    for (const GridLine& line : mCanvas->m_verticalLines) ASSERT_TRUE(std::isfinite(line.x0));
  }

  // A rate that is not finite or not above zero is refused and the old one stays: 1e-30, the last
  // value set by the loop above.
  for (const float bad : {NAN, INFINITY, 0.0f, -1.0f}) {
    mCanvas->SetFps(bad);
    EXPECT_EQ(mCanvas->m_fps, 1e-30f) << bad;
  }
  mCanvas->SetZoom(NAN, INFINITY);
  EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
  // Negative spans, even an infinite one, end at the minimum, so the half spans stay usable as
  // divisors.
  mCanvas->SetZoom(-INFINITY, -5.0f);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, CurveEditorCanvas::kMinHalfSpan);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, CurveEditorCanvas::kMinHalfSpan);
}

// After the margins of 25 and 11 these sizes leave zero or fewer pixels. The conversions then
// reckon with one pixel, which avoids a division by zero.
TEST_F(CurveEditorCanvasGui, PlotAreasOfNoSizeConvertWithOnePixel) {
  for (const wxSize size : {wxSize(10, 10), wxSize(100, 0), wxSize(0, 0)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    mCanvas->SetClientSize(size);
    EXPECT_TRUE(std::isfinite(mCanvas->PixelXToTime(3)));
    EXPECT_TRUE(std::isfinite(mCanvas->PixelYToValue(3)));
    // The results are not compared. A float outside the range of int has no defined conversion, so
    // what matters is that such far positions pass through these calls.
    mCanvas->TimeToPixelX(1e30f);
    mCanvas->ValueToPixelY(-1e30f);
  }
}

// Paints the canvas (fps 1, standard size) into a bitmap and reads it back.
class CurveEditorPaintGui : public CurveEditorCanvasGui {
 protected:
  void SetUp() override {
    CurveEditorCanvasGui::SetUp();
    // The skip in the base class returns just from its own SetUp. Without this check the lines
    // below would use a null canvas.
    if (IsSkipped()) return;
    StandardSize();
    // At 1 frame per unit, frames and times are the same numbers and a time unit is 100 pixels
    // wide: time t lies at x = 125 + 100 * t.
    mCanvas->SetFps(1.0f);
    mCanvas->UpdateGrid();
  }
  wxImage PaintImage() {
    // The bitmap keeps this size even when a test shrinks the canvas, so anything painted outside
    // a smaller canvas would still be seen.
    wxBitmap bitmap(325, 251, 24);
    {
      // The inner block ends the device context, which releases the bitmap before it is converted.
      wxMemoryDC dc(bitmap);
      mCanvas->Paint(dc);
    }
    return bitmap.ConvertToImage();
  }
  // Keys at the given times, all at the given value, bezier both sides.
  std::unique_ptr<CurveTrack> Track(const std::vector<float>& times, float value, float rangeMin = -100.0f,
                                    float rangeMax = 100.0f, const wxColour* colour = nullptr) {
    // Update runs once all keys are in, so what the track derives from them fits the finished
    // list. A test that alters keys later has to call it again if it wants that.
    auto track = std::make_unique<CurveTrack>(rangeMin, rangeMax, colour);
    for (const float t : times) track->AddKey(new CurveKey(t, value, TANGENT_BEZIER, TANGENT_BEZIER));
    track->Update();
    return track;
  }
  static wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  // Columns of the row within [x0, x1] whose pixel is the colour (each channel within tolerance).
  static int CountInRow(const wxImage& image, int y, int x0, int x1, const wxColour& colour, int tolerance = 0) {
    // Both ends of the range belong to it, so a line two pixels wide counts as exactly 2.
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
    // The box has 2 * half + 1 pixels a side. No bounds are checked, so the caller must keep it
    // inside the image.
    for (int y = cy - half; y <= cy + half; ++y) count += CountInRow(image, y, cx - half, cx + half, colour, tolerance);
    return count;
  }
};

// Row 153 stands for value -6.875, between the minor lines at -6 and -8, so a grey pixel found on
// it must belong to a vertical line.
TEST_F(CurveEditorPaintGui, PaintsBackgroundGridAndPlotFrame) {
  const wxImage image = PaintImage();
  const wxColour background(197, 197, 197), grid(171, 171, 171), frame(31, 31, 31);
  // Row 153 crosses no horizontal line; time 0 (x 125) is major, time 1 (x 225) minor.
  EXPECT_EQ(At(image, 175, 153), background);
  EXPECT_EQ(CountInRow(image, 153, 115, 135, grid), 2) << "major lines are two pixels wide";
  EXPECT_EQ(CountInRow(image, 153, 215, 235, grid), 1) << "minor lines one";
  EXPECT_EQ(At(image, 25, 153), frame);
  EXPECT_EQ(At(image, 175, 0), frame);
  // The plot's right edge is computed as 325, one past the last column of the bitmap, so the frame
  // shows in column 324.
  EXPECT_EQ(At(image, 324, 153), frame);
  EXPECT_EQ(At(image, 175, 240), frame);
  // The "0" label sits centred under x 125 in the bottom margin; "20.00" ends at the plot.
  int labelLeft = 325, labelRight = -1;
  // Ink is taken as red below 100, which the grid at 171 and the ground at 197 never reach. The
  // first and last inked columns give the label's extent.
  for (int x = 100; x < 150; ++x)
    for (int y = 241; y < 251; ++y)
      if (image.GetRed(x, y) < 100) {
        labelLeft = std::min(labelLeft, x);
        labelRight = std::max(labelRight, x);
      }
  // With no ink at all the start values 325 and -1 remain and fail here, before a meaningless
  // centre is computed.
  ASSERT_LE(labelLeft, labelRight);
  EXPECT_NEAR((labelLeft + labelRight) / 2.0, 125.0, 2.0);
  int valueRight = -1;
  // Value 20 lies on row 24, so these rows of the left margin contain its label.
  for (int x = 0; x < 25; ++x)
    for (int y = 20; y < 29; ++y)
      if (image.GetRed(x, y) < 100) valueRight = std::max(valueRight, x);
  EXPECT_GE(valueRight, 20) << "value labels are right-aligned against the plot";
}

// Everything before the range's start and after its end is tinted. The checks use row 153, where
// no horizontal line or key disturbs the colour.
TEST_F(CurveEditorPaintGui, ShadesOutsideTheRangeTranslucentlyLeftOnePixelTaller) {
  auto track = Track({0.5f}, 10.0f, 0.0f, 1.0f);  // range ends at x 125 and 225
  mCanvas->AddCurve(track.get());
  const wxImage image = PaintImage();
  const wxColour shaded = At(image, 75, 153);
  // (99, 70, 70) at alpha 100 over (197, 197, 197).
  EXPECT_NEAR(shaded.Red(), 197 + (99 - 197) * 100 / 255.0, 3);
  // Worked out: red is about 159 and green about 147. The 3 levels of tolerance leave room for how
  // a platform rounds its blending.
  EXPECT_NEAR(shaded.Green(), 197 + (70 - 197) * 100 / 255.0, 3);
  // Both sides use the same tint, and each is laid on once.
  EXPECT_EQ(At(image, 275, 153), At(image, 75, 153));
  EXPECT_NE(At(image, 75, 240), wxColour(31, 31, 31)) << "the left shading covers the frame's bottom row";
  EXPECT_EQ(At(image, 275, 240), wxColour(31, 31, 31)) << "the right shading stops above it";
  EXPECT_EQ(At(image, 175, 153), wxColour(197, 197, 197));
}

// Lengths of 1 and 0.1 have squares of 1 and 0.01. A hundredth of 33 lines is less than one, so
// the short segment ends at the minimum of a single line.
TEST_F(CurveEditorPaintGui, SegmentLineCountsGrowWithTheSquaredDuration) {
  auto longTrack = Track({0.0f, 1.0f}, 0.0f);
  auto shortTrack = Track({0.0f, 0.1f}, 0.0f);
  mCanvas->AddCurve(longTrack.get());
  mCanvas->AddCurve(shortTrack.get());
  // The image itself is not needed; the counts are read after a paint.
  PaintImage();
  EXPECT_EQ(longTrack->m_keys[0]->m_segment->m_steps, 33);
  EXPECT_EQ(shortTrack->m_keys[0]->m_segment->m_steps, 1);
}

// Value 10 is 48 pixels above the centre row 120, hence row 72. The box of 7 x 7 pixels around the
// key holds its drawn mark.
TEST_F(CurveEditorPaintGui, SelectedKeysAreWhiteOthersGrey) {
  auto track = Track({-0.5f, 0.5f, 1.5f}, 10.0f);  // the middle key at (175, 72)
  mCanvas->AddCurve(track.get());
  const wxColour white(255, 255, 255), grey(85, 85, 85);
  const wxImage plain = PaintImage();
  EXPECT_GT(CountInBox(plain, 175, 72, 3, grey, 8), 0);
  // The selection is set on the key directly, and the next paint must pick it up with no further
  // call.
  track->m_keys[1]->m_selected = KEY_SEL_KEY;
  const wxImage selected = PaintImage();
  EXPECT_GT(CountInBox(selected, 175, 72, 3, white, 0), 0);
  // White has to replace the grey: a white mark drawn beside or inside a grey one would fail here.
  EXPECT_EQ(CountInBox(selected, 175, 72, 3, grey, 8), 0);
}

// A skipped idle event goes on to other handlers; one that the canvas kept would stop their idle
// work.
TEST_F(CurveEditorPaintGui, IdleAsksForARepaintAndSkips) {
  wxIdleEvent idle;
  mCanvas->ProcessWindowEvent(idle);
  EXPECT_TRUE(idle.GetSkipped());
}

// The keys are spoilt after Update and it is not called again, so the painting itself meets the
// non-finite numbers.
TEST_F(CurveEditorPaintGui, PlotWithoutSizeAndNonFiniteKeysPaintSafely) {
  auto track = Track({0.0f, 1.0f}, 0.0f);
  track->m_keys[1]->m_value = NAN;
  track->m_keys[0]->m_time = -INFINITY;
  mCanvas->AddCurve(track.get());
  PaintImage();  // no hang, no crash
  // A height of 5 is less than the bottom margin of 11, which leaves no plot. Grid, frame and
  // curves must then all be left out.
  mCanvas->SetClientSize(325, 5);
  const wxImage image = PaintImage();
  EXPECT_EQ(CountInRow(image, 2, 0, 324, wxColour(197, 197, 197)), 325) << "only the background";
}

// Two linear keys, in the track's own colour when one is given.
std::unique_ptr<CurveTrack> CurveEditorPaintTestLine(float t0, float v0, float t1, float v1,
                                                      const wxColour* colour = nullptr) {
  auto track = std::make_unique<CurveTrack>(-100.0f, 100.0f, colour);
  track->AddKey(new CurveKey(t0, v0, TANGENT_LINEAR, TANGENT_LINEAR));
  track->AddKey(new CurveKey(t1, v1, TANGENT_LINEAR, TANGENT_LINEAR));
  // As in Track, the derived data is built after both keys are in; the discretised copy read by a
  // later test depends on it.
  track->Update();
  return track;
}

// Pixels within the square of the given half size around a point that differ between two images.
int CurveEditorPaintTestChanged(const wxImage& a, const wxImage& b, int cx, int cy, int half) {
  // The comparison is exact. A half size of 0 compares a single pixel, which the tests below use
  // to ask whether that pixel changed.
  int changed = 0;
  for (int y = cy - half; y <= cy + half; ++y)
    for (int x = cx - half; x <= cx + half; ++x)
      if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
          a.GetBlue(x, y) != b.GetBlue(x, y))
        ++changed;
  return changed;
}

TEST_F(CurveEditorPaintGui, SelectedKeysDrawTheirBezierHandlesInBlack) {
  // Keys at x 75, 175 and 275 on y 72; every left handle 30 px left and 24 up
  // (y 48), every right handle 30 px right and 24 down (y 96).
  struct Case {
    const char* name;
    int selected;  // key index, -1 for none
    int middleLeftType;
    std::vector<wxPoint> black, clear;  // handles and tangent-line midpoints
  };
  const Case cases[] = {
      {"nothing selected", -1, TANGENT_BEZIER, {},
       {{45, 48}, {105, 96}, {145, 48}, {205, 96}, {245, 48}, {305, 96}, {160, 60}, {190, 84}}},
      {"the middle key", 1, TANGENT_BEZIER, {{145, 48}, {205, 96}, {160, 60}, {190, 84}}, {{45, 48}, {305, 96}}},
      {"the first key has no left handle", 0, TANGENT_BEZIER, {{105, 96}, {90, 84}}, {{45, 48}, {60, 60}}},
      {"the last key has no right handle", 2, TANGENT_BEZIER, {{245, 48}, {260, 60}}, {{305, 96}, {290, 84}}},
      {"a linear side has no handle", 1, TANGENT_LINEAR, {{205, 96}, {190, 84}}, {{145, 48}, {160, 60}}},
  };
  // A blue curve cannot be taken for a handle: its blue channel is 255 away from black, far over
  // the tolerance of 40.
  const wxColour blue(0, 0, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto track = Track({-0.5f, 0.5f, 1.5f}, 10.0f, -100.0f, 100.0f, &blue);
    // All keys get handles, including the outward ones of the first and last key and the linear
    // side, so a missing handle is due to the drawing rule and not to missing data.
    for (CurveKey* key : track->m_keys) {
      key->m_left = {-0.3f, 5.0f, TANGENT_BEZIER};
      key->m_right = {0.3f, -5.0f, TANGENT_BEZIER};
    }
    track->m_keys[1]->m_left.m_type = c.middleLeftType;
    // Time 50 lies at x 5125, far right of the plot, so no marker disc can cover the pixels
    // examined.
    track->m_markerTime = 50.0f;  // out of sight
    if (c.selected >= 0) track->m_keys[c.selected]->m_selected = KEY_SEL_KEY;
    mCanvas->ClearCurves();
    mCanvas->AddCurve(track.get());
    const wxImage image = PaintImage();
    const wxColour black(0, 0, 0);
    // Handles are searched for within 1 pixel, but forbidden ones must be absent within 2, so a
    // handle slightly out of place cannot pass as missing.
    for (const wxPoint& at : c.black) EXPECT_GT(CountInBox(image, at.x, at.y, 1, black, 40), 0) << at.x << "," << at.y;
    for (const wxPoint& at : c.clear) EXPECT_EQ(CountInBox(image, at.x, at.y, 2, black, 40), 0) << at.x << "," << at.y;
    // The track dies at the end of this round, so the canvas has to drop its pointer first.
    mCanvas->ClearCurves();
  }
}

// The marker sits where the curve is at the marker's time, so the rising track tests interpolation
// between its keys and the flat one a second track with a time of its own.
TEST_F(CurveEditorPaintGui, MarkersAreDiscsOfRadiusFiveOnEachTrackAtItsMarkerTime) {
  // The first track rises from 0 to 20 over times -0.5 .. 1.5: at 0.5 it is 10, (175, 72).
  // The second stays at -10: at time 1 it is (225, 168).
  auto rising = CurveEditorPaintTestLine(-0.5f, 0.0f, 1.5f, 20.0f);
  auto flat = CurveEditorPaintTestLine(-0.5f, -10.0f, 1.5f, -10.0f);
  mCanvas->AddCurve(rising.get());
  mCanvas->AddCurve(flat.get());
  rising->m_markerTime = 50.0f;
  flat->m_markerTime = 50.0f;
  // The baseline has both markers out of view and differs from the second image in the marker
  // times alone, so a changed pixel belongs to a disc.
  const wxImage without = PaintImage();
  rising->m_markerTime = 0.5f;
  flat->m_markerTime = 1.0f;
  const wxImage with = PaintImage();
  for (const wxPoint centre : {wxPoint(175, 72), wxPoint(225, 168)}) {
    SCOPED_TRACE(testing::Message() << centre.x << "," << centre.y);
    // Inside the disc the marker covers the curve and the grid; well outside it nothing changes.
    EXPECT_GT(CurveEditorPaintTestChanged(without, with, centre.x, centre.y, 0), 0);
    // More than 12 of the 25 pixels of the inner square, so over half, must change: an outline or
    // a thin cross would not do.
    EXPECT_GT(CurveEditorPaintTestChanged(without, with, centre.x, centre.y, 2), 12);
    for (const wxPoint away : {wxPoint(8, 0), wxPoint(-8, 0), wxPoint(0, 8), wxPoint(0, -8)})
      EXPECT_EQ(CurveEditorPaintTestChanged(without, with, centre.x + away.x, centre.y + away.y, 0), 0);
  }
}

// The mode, the button state and both corners are assigned directly, so the drawing rule is tested
// apart from the mouse handling. Both dragging directions must give the same rectangle, as the
// corners may come in either order.
TEST_F(CurveEditorPaintGui, RubberBandOnlyWhileDraggingInSelectMode) {
  struct Case {
    const char* name;
    int mode;
    bool dragging;
    wxPoint press, pointer;
    bool drawn;
  };
  const Case cases[] = {
      {"select, dragging", EDIT_SELECT, true, {100, 50}, {200, 150}, true},
      {"select, dragged up and left", EDIT_SELECT, true, {200, 150}, {100, 50}, true},
      {"select, button up", EDIT_SELECT, false, {100, 50}, {200, 150}, false},
      {"adding to the selection", EDIT_ADD_SELECT, true, {100, 50}, {200, 150}, false},
      {"moving keys", EDIT_MOVE_KEYS, true, {100, 50}, {200, 150}, false},
      {"adding a key", EDIT_ADD_KEY, true, {100, 50}, {200, 150}, false},
  };
  // There are no tracks and the view stays put, so one plain image serves as the baseline for all
  // cases.
  const wxImage plain = PaintImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mCanvas->m_mode = c.mode;
    mCanvas->m_dragging = c.dragging;
    mCanvas->m_dragX = c.press.x;
    mCanvas->m_dragY = c.press.y;
    mCanvas->m_mouseX = c.pointer.x;
    mCanvas->m_mouseY = c.pointer.y;
    const wxImage image = PaintImage();
    // The top edge (row 50, columns 100 .. 199) and the left one, dotted in
    // (99, 99, 99): darker than anything the plain paint has there.
    const auto dotted = [&](int x, int y) {
      // A pixel counts when it changed and its red is under 160: the grid's 171 is too light for
      // that, and the dark frame does not change.
      return CurveEditorPaintTestChanged(plain, image, x, y, 0) > 0 && image.GetRed(x, y) < 160;
    };
    int top = 0, left = 0;
    for (int x = 100; x < 200; ++x) top += dotted(x, 50) ? 1 : 0;
    for (int y = 50; y < 150; ++y) left += dotted(100, y) ? 1 : 0;
    if (c.drawn) {
      // Between 20 and 100 dark pixels on an edge 100 long leave room for the dot pattern of the
      // platform but rule out both an absent and a solid line.
      EXPECT_GT(top, 20);
      EXPECT_LT(top, 100) << "dotted, not solid";
      EXPECT_GT(left, 20);
      EXPECT_LT(left, 100);
    } else {
      EXPECT_EQ(top, 0);
    }
    // The square of 41 pixels in the middle stays 30 pixels clear of the edges, so a filled
    // rectangle would show in it.
    EXPECT_EQ(CurveEditorPaintTestChanged(plain, image, 150, 100, 20), 0) << "the inside stays clear";
  }
}

// The label multiplies the key's time by the frame rate: time 1 reads 30.00 at 30 frames per unit
// and 2.50 at 2.5. The value is shown as it is.
TEST_F(CurveEditorPaintGui, ValueLabelsShowTheKeysFrameAndValue) {
  struct Case {
    float fps;
    const char* text;
  };
  // The key at time 1 and value 10: (225, 72); the label counts frames.
  const Case cases[] = {{1.0f, "(1.00 , 10.00)"}, {30.0f, "(30.00 , 10.00)"}, {2.5f, "(2.50 , 10.00)"}};
  auto track = Track({1.0f}, 10.0f);
  track->m_markerTime = 50.0f;
  mCanvas->AddCurve(track.get());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    mCanvas->SetFps(c.fps);
    // A new frame rate changes the grid behind the label. It is rebuilt before both images, so
    // they share it and differ in the label alone.
    mCanvas->UpdateGrid();
    mCanvas->m_showValues = true;
    const wxImage labelled = PaintImage();
    mCanvas->m_showValues = false;
    // The same paint without labels, and the expected text written on it at the key.
    wxBitmap bitmap(325, 251, 24);
    wxSize extent;
    {
      // The expected text is drawn with the canvas's own font on the same kind of bitmap, so the
      // comparison can be exact whatever font the machine has.
      wxMemoryDC dc(bitmap);
      mCanvas->Paint(dc);
      dc.SetFont(mCanvas->m_labelFont);
      dc.SetTextForeground(*wxBLACK);
      dc.DrawText(c.text, 225, 72);
      extent = dc.GetTextExtent(c.text);
    }
    const wxImage expected = bitmap.ConvertToImage();
    // The text must end before the frame's right edge at 324; beyond it, clipping could make the
    // two images differ.
    ASSERT_LT(225 + extent.x, 324);
    int differing = 0, inked = 0;
    for (int y = 72; y < 72 + extent.y; ++y)
      for (int x = 225; x < 225 + extent.x; ++x) {
        differing += CurveEditorPaintTestChanged(labelled, expected, x, y, 0);
        // Counting ink guards against an empty success: two images that both lack the text would
        // have no differing pixels.
        inked += expected.GetRed(x, y) < 60 ? 1 : 0;
      }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differing, 0);
  }
}

// The copy is painted over the blue curve in white, so on a flat track the row of the curve tells
// which of the two lies on top.
TEST_F(CurveEditorPaintGui, DiscretisedCopyDrawsWhiteWithCheckMarksAtItsKeys) {
  // A flat track at value 10 (row 72) from time -0.5 to 1.5 (x 75 .. 275), sampled every 0.1 (10 px).
  const wxColour blue(0, 0, 255), white(255, 255, 255);
  auto track = CurveEditorPaintTestLine(-0.5f, 10.0f, 1.5f, 10.0f, &blue);
  track->m_markerTime = 50.0f;
  mCanvas->AddCurve(track.get());
  // The sampled keys are there once the track is updated, before the canvas is asked to show them.
  ASSERT_FALSE(track->m_discreteKeys.empty());
  const wxImage curveOnly = PaintImage();
  mCanvas->m_showDiscretization = true;
  const wxImage discretised = PaintImage();
  EXPECT_EQ(CountInRow(curveOnly, 72, 90, 260, white), 0);
  // The span has 171 columns. Asking for more than 150 allows for small gaps and still proves a
  // continuous line.
  EXPECT_GT(CountInRow(curveOnly, 72, 90, 260, blue), 150);
  EXPECT_GT(CountInRow(discretised, 72, 90, 260, white), 150) << "the copy is drawn over the curve";
  // A check mark hangs below and right of each sample point in the plot.
  int inPlot = 0;
  for (const CurveKey* key : track->m_discreteKeys) {
    const int x = mCanvas->TimeToPixelX(key->m_time);
    const int y = mCanvas->ValueToPixelY(key->m_value);
    // Points on the margin or within 5 pixels of the right frame are passed over, since their
    // marks could be cut off.
    if (x <= 25 || x + 5 >= 324) continue;
    ++inPlot;
    int marked = 0;
    // Row 0 is left out, because there the white copy replaces the blue curve and would count as a
    // change without any mark.
    for (int dy = 1; dy <= 5; ++dy)
      for (int dx = 0; dx <= 5; ++dx) marked += CurveEditorPaintTestChanged(curveOnly, discretised, x + dx, y + dy, 0);
    EXPECT_GT(marked, 2) << x;
  }
  // Without this the test would pass with no point examined.
  EXPECT_GE(inPlot, 2);
}

// Columns 75 and 275 are times -0.5 and 1.5. A range that ends at -5 lies wholly before the view,
// so all of the plot is past its end; one that starts at 5 leaves all of it before its start.
// Either way both columns are shaded, though neither edge is in sight.
TEST_F(CurveEditorPaintGui, RangeEdgesOutsideThePlotShadeOnlyInsideIt) {
  struct Case {
    const char* name;
    float rangeMin, rangeMax;
    bool leftShaded, rightShaded;  // at x 75 and x 275 of row 153
  };
  // The plot shows times -1 .. 2.
  const Case cases[] = {
      {"both edges beyond the view", -100.0f, 100.0f, false, false},
      {"only the end in view", -100.0f, 1.0f, false, true},
      {"the range left of the view", -10.0f, -5.0f, true, true},
      {"the range right of the view", 5.0f, 10.0f, true, true},
  };
  const wxImage noTrack = PaintImage();
  const wxColour background(197, 197, 197);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto track = Track({0.5f}, 10.0f, c.rangeMin, c.rangeMax);
    track->m_markerTime = 50.0f;
    mCanvas->ClearCurves();
    mCanvas->AddCurve(track.get());
    const wxImage image = PaintImage();
    EXPECT_EQ(At(image, 75, 153) != background, c.leftShaded);
    EXPECT_EQ(At(image, 275, 153) != background, c.rightShaded);
    int margin = 0;
    // The 25 columns of the left margin are compared with the image without a track, so a shading
    // that began at a range edge far to the left would be caught.
    for (int y = 0; y < 251; ++y)
      for (int x = 0; x < 25; ++x) margin += CurveEditorPaintTestChanged(noTrack, image, x, y, 0);
    EXPECT_EQ(margin, 0) << "the value labels are never shaded";
    mCanvas->ClearCurves();
  }
}

TEST_F(CurveEditorPaintGui, CanvasesWithoutPlotAreaPaintOnlyTheBackground) {
  auto track = Track({0.0f, 1.0f}, 0.0f, 0.0f, 1.0f);
  mCanvas->AddCurve(track.get());
  // Labels, selection mode and an open drag are all switched on, so each of these drawing steps
  // would leave pixels if painting did not stop at an empty plot.
  mCanvas->m_showValues = true;
  mCanvas->m_mode = EDIT_SELECT;
  mCanvas->m_dragging = true;
  mCanvas->m_mouseX = 300;
  mCanvas->m_mouseY = 200;
  // Margins of 25 left and 11 below leave no plot in any of these.
  for (const wxSize size : {wxSize(10, 10), wxSize(25, 251), wxSize(325, 11), wxSize(325, 0), wxSize(0, 0)}) {
    SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
    mCanvas->SetClientSize(size);
    const wxImage image = PaintImage();
    int other = 0;
    // The whole bitmap is searched, beyond the canvas's own size too, and pixels of any other
    // colour are added up; the sum must be 0.
    for (int y = 0; y < 251; ++y) other += 325 - CountInRow(image, y, 0, 324, wxColour(197, 197, 197));
    EXPECT_EQ(other, 0);
    EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
  }
}

// Every bad number goes into two tracks: one with a spoilt middle value, one with the number as
// range start, last key time, handle offset and marker time at once. 1e30 and -1e30 are finite but
// overflow as soon as they are squared.
TEST_F(CurveEditorPaintGui, TracksWithNonFiniteKeysPaintWithEveryOptionAndStoreNothingNonFinite) {
  const float bad[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f};
  std::vector<std::unique_ptr<CurveTrack>> tracks;
  for (const float number : bad) {
    tracks.push_back(Track({0.0f, 0.5f, 1.0f}, 5.0f, 0.0f, 1.0f));
    tracks.back()->m_keys[1]->m_value = number;
    tracks.push_back(Track({0.0f, 0.5f, 1.0f}, 5.0f, number, 1.0f));
    tracks.back()->m_keys[2]->m_time = number;
    tracks.back()->m_keys[1]->m_right.m_dy = number;
    tracks.back()->m_markerTime = number;
  }
  // Update runs after the damage, so the data derived from the keys is built from the bad numbers
  // as well.
  for (auto& track : tracks) track->Update();
  for (auto& track : tracks) {
    // Selected keys also draw their handles, which takes the spoilt handle offsets through the
    // painting.
    for (CurveKey* key : track->m_keys) key->m_selected = KEY_SEL_KEY;
    mCanvas->AddCurve(track.get());
  }
  mCanvas->m_showValues = true;
  mCanvas->m_showDiscretization = true;
  PaintImage();  // no hang, no crash
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  wheel.m_wheelRotation = 120;
  // From 1.5 and 25 the minimum of 0.07 is reached after 17 and 33 inward steps; the remaining
  // ones must leave the spans there.
  for (int i = 0; i < 1000; ++i) mCanvas->ProcessWindowEvent(wheel);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfTime, CurveEditorCanvas::kMinHalfSpan);
  EXPECT_FLOAT_EQ(mCanvas->m_viewHalfValue, CurveEditorCanvas::kMinHalfSpan);
  // Painted again at the closest zoom, where the same keys map to the most distant pixels.
  PaintImage();
  EXPECT_TRUE(CurveEditorCanvasTestFinite(*mCanvas));
}

TEST_F(CurveEditorPaintGui, IdleRepaintsTheShownCanvasWithoutErasing) {
  mFrame->Show();
  // The system sends paint events to visible windows, so the count starts after the canvas has
  // come up on screen.
  ASSERT_TRUE(lanthorn::test::PumpUntil([this] { return mCanvas->IsShownOnScreen(); }));
  struct Watch : wxEventFilter {
    // An event filter sees the events of the whole application, hence the comparison with the
    // watched window. The destructor takes it off the list again; otherwise the toolkit would go
    // on calling a dead object.
    explicit Watch(wxWindow* watched) : window(watched) { wxEvtHandler::AddFilter(this); }
    ~Watch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override {
      if (event.GetEventObject() == window && event.GetEventType() == wxEVT_PAINT) ++paints;
      if (event.GetEventObject() == window && event.GetEventType() == wxEVT_ERASE_BACKGROUND) ++erases;
      // Lets the event go on to its normal handling, so that watching does not keep the canvas
      // from painting.
      return Event_Skip;
    }
    wxWindow* window;
    int paints = 0, erases = 0;
  } watch(mCanvas);
  for (int round = 0; round < 3; ++round) {
    // The count is taken anew each round, because showing the window causes paints of its own.
    // Three rounds show that each idle event asks for another repaint.
    const int before = watch.paints;
    wxIdleEvent idle;
    mCanvas->ProcessWindowEvent(idle);
    EXPECT_TRUE(idle.GetSkipped());
    EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return watch.paints > before; })) << round;
  }
  // Erasing before each repaint would make the canvas flicker, so none may have happened over all
  // rounds.
  EXPECT_EQ(watch.erases, 0);
}

}  // namespace curve_editor_canvas_test
