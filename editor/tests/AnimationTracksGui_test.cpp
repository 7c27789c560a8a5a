// The timeline control under a display: its time scale, the ruler and event
// bars read back pixel by pixel, mouse editing of events, the rows, the
// context menu and the keys.
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "animationTracksTestModel.h"
#include "formTable.h"
#include "wxGuiTest.h"

namespace animation_tracks_gui_test {

using animation_tracks_test::CTableTracksModel;

// Builds a frame holding one timeline control over a table-driven model, fresh for each test.
// Tests set length, zoom, scroll and cursor on the renderer returned by Events(), then either draw
// single cells into bitmaps with DrawCell or feed it mouse events. The model, the sizer and the
// renderer are wired to one another in SetUp, so a test that changes the model can look at the
// renderer for the effect, and the other way round.
class AnimationTracksGui : public WxGuiTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from this function alone. Everything below stays unbuilt and the pointers
    // stay null, so a derived SetUp has to check IsSkipped() before it touches the control.
    if (!StartWindows()) GTEST_SKIP() << "no display";
    // The position of a name in the first list is its track type: Camera is 0, AnimatedObject 1,
    // Sound 2. AnimatedObject is the type that owns sub-tracks, whose own types are Position 0 and
    // Rotation 1.
    mModel = std::make_unique<CTableTracksModel>(std::vector<wxString>{"Camera", "AnimatedObject", "Sound"},
                                                 "AnimatedObject", std::vector<wxString>{"Position", "Rotation"});
    mFrame = std::make_unique<wxFrame>(nullptr, wxID_ANY, "AnimationTracksGui", wxPoint(0, 0), wxSize(1200, 500));
    mSizer = new wxBoxSizer(wxVERTICAL);
    mCtrl = new CAnimationTracksViewCtrl(mModel.get(), mFrame.get());
    mSizer->Add(mCtrl, 1, wxEXPAND);
    // The frame takes ownership of the sizer here and owns the control as its child, so mSizer and
    // mCtrl are plain pointers that must not be deleted or used once the frame is gone.
    mFrame->SetSizer(mSizer);
    // The timeline's visible width is this sizer's width less column 0; the fit and scroll limits
    // below are computed from the same figure.
    mModel->sizer = mSizer;
    mModel->renderer = mCtrl->GetEventsRenderer();
    mCtrl->InitTrackTypes();
    // Rows of this type get a bold name and the sub-track menu, and the delete commands are
    // disabled for them. A control that skips this call draws every name plain, which the row test
    // uses for comparison.
    mCtrl->SetParentTrackType("AnimatedObject");
  }
  void TearDown() override {
    // The frame goes first: its control was built with a raw pointer to the model, which must
    // still be alive while the control is destroyed.
    mFrame.reset();
    mModel.reset();
    StopWindows();
  }
  CAnimationTracksColumnRenderer& Events() { return *mCtrl->GetEventsRenderer(); }
  // The sample timeline: a camera track, an animated object with two
  // sub-tracks, a sound track with two overlapping events.
  void FillSample() {
    // PutTrack takes the type and the name. After Rebuild() the control shows row 0 as the
    // "Timeline" header, then 1 Cam, 2 Hero, 3 Hero Position, 4 Hero Rotation and 5 Music. The
    // mouse tests hard-code rows 1, 3 and 5, so a track added here shifts them.
    mModel->PutTrack(0, "Cam");
    mModel->PutTrack(1, "Hero");
    mModel->PutSubTrack(1, 0, 0, " + Hero Position");
    mModel->PutSubTrack(1, 0, 1, " + Hero Rotation");
    mModel->PutTrack(2, "Music");
    // The arguments are track index within its type, type, parent index and sub-track type, with
    // -1 for the last two on a top-level track. Index 0 of type 0 is Cam; (0, 1, 0, 0) is the
    // Position sub-track of Hero.
    CTableTracksModel::PutEvent(mModel->GetTrackEvents(0, 0, -1, -1), 100, 400);
    CTableTracksModel::PutEvent(mModel->GetTrackEvents(0, 1, 0, 0), 200, 300);
    CTableTracksModel::PutEvent(mModel->GetTrackEvents(0, 2, -1, -1), 100, 500);
    // The two Music events share 300 to 500 ms. Tests of click cycling and of drawing order rely
    // on that overlap.
    CTableTracksModel::PutEvent(mModel->GetTrackEvents(0, 2, -1, -1), 300, 700);
  }
  bool OnScreen() {
    mFrame->Show();
    mFrame->Layout();
    // Showing a window is asynchronous, so events are pumped until the control is really on screen
    // with a width. The result is false if that doesn't happen in time; callers assert on it
    // because widths and cell rectangles are meaningless before then.
    return lanthorn::test::PumpUntil([&] { return mCtrl->IsShownOnScreen() && mCtrl->GetClientSize().x > 0; });
  }
  // Client rectangle of a row's cell in a column.
  wxRect Cell(int row, int column) {
    // The rectangle is empty until the control has laid out its rows, which is why callers that
    // need a real one first pump until its height is above 0.
    return mCtrl->GetItemRect(mCtrl->RowToItem(row), mCtrl->GetColumn(static_cast<unsigned>(column)));
  }

  std::unique_ptr<CTableTracksModel> mModel;
  std::unique_ptr<wxFrame> mFrame;
  wxBoxSizer* mSizer = nullptr;
  CAnimationTracksViewCtrl* mCtrl = nullptr;
};

// These colours are compared exactly, channel by channel, so they must equal what the renderer
// paints, without tolerance for blending.
constexpr int kRulerRgb[3] = {255, 255, 184};
// The outline is dark enough to be counted by DarkPixels, so rectangles searched for label text
// have to leave out the ruler's border.
constexpr int kOutlineRgb[3] = {40, 12, 12};
// With red 90 and green 80 a tick isn't below the limit of 80 that DarkPixels applies to all three
// channels, so ticks inside a searched rectangle aren't mistaken for text.
constexpr int kTickRgb[3] = {90, 80, 60};
constexpr int kBandRgb[3] = {220, 220, 220};
constexpr int kEventRgb[3] = {80, 80, 80};
constexpr int kSelectedRgb[3] = {255, 0, 0};
constexpr int kCursorRgb[3] = {128, 10, 10};
constexpr int kWhiteRgb[3] = {255, 255, 255};

// A cell drawn by a renderer into a white bitmap at (0, 0), read back.
wxImage DrawCell(wxDataViewCustomRenderer& renderer, const wxVariant& value, int width, int height) {
  // The bitmap has a fixed depth of 24 bits, so colours read back are the ones drawn, whatever the
  // depth of the display.
  wxBitmap bitmap(width, height, 24);
  {
    // The inner block ends the device context's life before the bitmap is converted. While a
    // bitmap is selected into a wxMemoryDC, its contents can't be relied on from outside.
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // The renderer draws the value it was last given, so SetValue has to come before Render.
    // Events cells take a pointer to a TTrackData wrapped in a variant, names cells take a string;
    // the caller must match the variant to the renderer and keep the row data alive during the
    // call.
    renderer.SetValue(value);
    renderer.Render(wxRect(0, 0, width, height), &dc, 0);
  }
  return bitmap.ConvertToImage();
}

::testing::AssertionResult PixelIs(const wxImage& image, int x, int y, const int (&rgb)[3]) {
  // Channels are read once so that a failure can report both the found and the expected colour
  // along with the position. The array reference in the signature makes the compiler refuse
  // anything but three components.
  const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
  if (r == rgb[0] && g == rgb[1] && b == rgb[2]) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << r << ", " << g << ", " << b
                                       << "), expected (" << rgb[0] << ", " << rgb[1] << ", " << rgb[2] << ")";
}

// Pixels darker than the ruler's tick colour (label text) in a rectangle.
int DarkPixels(const wxImage& image, const wxRect& area) {
  // A pixel counts if all three channels are below 80. Event grey (80, 80, 80) just misses, as
  // does the cursor with its red of 128. The area isn't clipped to the image, so the caller must
  // pass a rectangle that lies inside it.
  int count = 0;
  for (int y = area.y; y < area.GetBottom() + 1; ++y)
    for (int x = area.x; x < area.GetRight() + 1; ++x)
      if (image.GetRed(x, y) < 80 && image.GetGreen(x, y) < 80 && image.GetBlue(x, y) < 80) ++count;
  return count;
}

TEST_F(AnimationTracksGui, TimeScaleConversionsFollowZoomAndScroll) {
  ASSERT_TRUE(OnScreen());
  // 100000 ms are 2000 steps of 50 ms, and zoom is the number of pixels per step. The content is
  // one step longer than the timeline, hence the 2001 in the expected widths.
  Events().SetLength(100000);
  struct Case {
    int zoom, scroll, time, x, xForTime;
    float timeAtX;
    int dx;
    float duration;
    int contentWidth;
  } cases[] = {
      {50, 0, 1000, 1000, 1000, 1000.0f, 7, 7.0f, 2001 * 50},
      {2, 0, 1000, 40, 40, 1000.0f, 1, 25.0f, 2001 * 2},
      {3, -7, 100, -1, 10, 17.0f * 50 / 3, 3, 50.0f, (2000 - 2 + 1) * 3},
      {200, -100, 50, 100, 0, 25.0f, 4, 1.0f, 2001 * 200},
  };
  // x is time × zoom / 50 + scroll. At zoom 3 and scroll -7, 100 ms gives 6 - 7 = -1; backwards, x
  // 10 is 17 pixels into the content, 17 × 50 / 3 ms. A duration ignores the scroll: 3 pixels are
  // 50 ms. The content width drops the whole steps scrolled off on the left: 7 / 3 = 2, leaving
  // 1999 steps of 3 pixels.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " scroll " << c.scroll);
    Events().SetZoom(c.zoom);
    Events().SetScroll(c.scroll);
    // The scroll is clamped to the timeline when set, so this stops the case if its value didn't
    // survive; the expected positions would be wrong for another scroll.
    ASSERT_EQ(Events().GetScroll(), c.scroll);
    EXPECT_EQ(Events().TimeToX(c.time), c.x);
    EXPECT_FLOAT_EQ(Events().XToTime(c.xForTime), c.timeAtX);
    EXPECT_FLOAT_EQ(Events().XToDuration(c.dx), c.duration);
    EXPECT_EQ(Events().GetContentWidth(), c.contentWidth);
  }
  // Client x to cell x: column 0 and the cell's inner margin come off.
  EXPECT_EQ(Events().ToCellX(mCtrl->GetColumnZeroWidth() + 4 + 30), 30);

  // t × zoom passes 32 bits from about 10.7 million ms at zoom 200.
  Events().SetLength(2000000000);
  Events().SetZoom(200);
  Events().SetScroll(0);
  // 11000000 × 200 is 2.2 billion, above the 32-bit limit of 2147483647, yet the quotient 44000000
  // fits. The product therefore has to be formed in a wider type before dividing by 50.
  EXPECT_EQ(Events().TimeToX(11000000), 44000000);
  // Here the quotient itself, 8 billion, doesn't fit an int. Position and width saturate at
  // kMaxPixel instead of wrapping to a negative number.
  EXPECT_EQ(Events().TimeToX(2000000000), CAnimationTracksColumnRenderer::kMaxPixel);
  EXPECT_EQ(Events().GetContentWidth(), CAnimationTracksColumnRenderer::kMaxPixel);
  Events().SetLength(-5000);
  // A negative length would give a negative number of steps; the width is held at 0 because it
  // goes on to a column width.
  EXPECT_EQ(Events().GetContentWidth(), 0);
}

TEST_F(AnimationTracksGui, FitZoomCursorResetAndWheel) {
  ASSERT_TRUE(OnScreen());
  const int visible = mSizer->GetSize().x - mCtrl->GetColumnZeroWidth();
  // Too narrow a window would turn the computed length for zoom 40 and the scroll limit into
  // different cases, so the test stops here.
  ASSERT_GT(visible, 500);
  struct Case {
    int length, zoom;
  } fits[] = {{visible * 50 / 40, 40}, {1, 200}, {2000000000, 2}, {0, 50}, {-300, 50}};
  // The first length is chosen so that its steps at 40 pixels fill the visible width. With 1000
  // visible pixels it's 1250 ms, 25 steps, and 25 × 40 = 1000. One millisecond would fit at a huge
  // zoom and is capped at 200, two billion would need less than one pixel per step and stops at 2.
  // Lengths of zero or less end at 50.
  for (const Case& c : fits) {
    SCOPED_TRACE(c.length);
    Events().SetZoom(50);
    Events().SetLength(c.length);
    Events().FitZoom();
    EXPECT_EQ(Events().GetZoom(), c.zoom);
  }

  struct CursorCase {
    int length, time, cursor;
  } cursors[] = {{1000, -5, 0}, {1000, 5000, 999}, {1000, 500, 500}, {0, 10, -1}, {-20, 10, -21}};
  // The cursor is held between 0 and length - 1, and the upper bound wins when the two conflict.
  // With length 1000, 5000 becomes 999 and -5 becomes 0; with length 0 the result is -1, with -20
  // it is -21. A negative cursor is thus the mark of a timeline without any valid time.
  for (const CursorCase& c : cursors) {
    SCOPED_TRACE(testing::Message() << c.length << " " << c.time);
    Events().SetLength(c.length);
    Events().SetCursorTime(c.time);
    EXPECT_EQ(Events().GetCursorTime(), c.cursor);
  }
  Events().SetLength(1000);
  Events().SetCursorTime(400);
  // The return value tells whether the cursor moved, so setting the same time again must report no
  // change.
  EXPECT_FALSE(Events().SetCursorTime(400));
  EXPECT_TRUE(Events().SetCursorTime(401));

  Events().SetLength(100000);
  Events().SetZoom(12);
  Events().SetScroll(-300);
  // A reset also discards the user's zoom and scroll. Zoom 12 and scroll -300 are set first so
  // that leftovers would show: length 0 gives zoom 50, and a usable length is fitted, here to 40.
  Events().ResetLength(0);
  EXPECT_EQ(Events().GetZoom(), 50);
  EXPECT_EQ(Events().GetScroll(), 0);
  Events().SetZoom(12);
  Events().ResetLength(visible * 50 / 40);
  EXPECT_EQ(Events().GetZoom(), 40);
  EXPECT_EQ(Events().GetScroll(), 0);

  // The wheel: steps of 2 within 2..200.
  struct WheelCase {
    int zoom, rotation, after;
    bool changed;
  } wheels[] = {{50, 120, 52, true}, {50, -120, 48, true}, {200, 120, 200, false}, {2, -120, 2, false},
                {199, 120, 200, true}, {3, -120, 2, true}};
  Events().SetLength(100000);
  // The result says whether the zoom changed, not whether the wheel turned. From 199 a full step
  // would reach 201 and is cut to 200, which still counts as a change; at 200 and at 2, turning
  // further out of range reports false.
  for (const WheelCase& c : wheels) {
    SCOPED_TRACE(testing::Message() << c.zoom << " " << c.rotation);
    Events().SetZoom(c.zoom);
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = c.rotation;
    EXPECT_EQ(Events().OnWheel(wheel), c.changed);
    EXPECT_EQ(Events().GetZoom(), c.after);
  }

  // A pan stops where the end of the timeline is visible.
  Events().SetLength(10000);
  Events().SetZoom(50);
  Events().SetScroll(-1000000);
  // 10000 ms at zoom 50 are 200 × 50 = 10000 pixels. The lowest scroll puts that end 2 pixels
  // inside the right border: with 1000 visible pixels it would be -9002. Scroll is zero or
  // negative, so the 500 below becomes 0.
  EXPECT_EQ(Events().GetScroll(), visible - 2 - 200 * 50);
  Events().SetScroll(500);
  EXPECT_EQ(Events().GetScroll(), 0);
}

TEST_F(AnimationTracksGui, LabelStepKeepsLabelsApart) {
  ASSERT_TRUE(OnScreen());
  struct Case {
    int zoom, labelWidth, step;
  } cases[] = {{50, 10, 1}, {50, 45, 1}, {50, 46, 2}, {2, 20, 20}, {2, 40, 20}, {10, 20, 4}, {200, 300, 2}, {20, 60, 4}};
  Events().SetLength(100000);
  // A label needs its width plus 5 pixels. At zoom 50 a 45 pixel label just fits one step, 46
  // needs 51 and so two. At zoom 10 a 20 pixel label needs 25; two steps give 20, four give 40.
  // The last two zoom 2 cases end at 20 steps, even though a 40 pixel label would want 45 and gets
  // 40: the step goes no higher.
  for (const Case& c : cases) {
    Events().SetZoom(c.zoom);
    EXPECT_EQ(Events().LabelStep(c.labelWidth), c.step) << c.zoom << " " << c.labelWidth;
  }
}

TEST_F(AnimationTracksGui, RulerTicksLabelsAndColours) {
  ASSERT_TRUE(OnScreen());
  Events().SetLength(3000);
  Events().SetZoom(50);
  Events().SetScroll(0);
  // At zoom 50 the cursor lies at pixel 2501, outside the 1060 pixel bitmap, so it can't cover one
  // of the ticks checked below.
  Events().SetCursorTime(2500);
  // The renderer's cell size follows length, zoom and scroll only after UpdateLayout, so it comes
  // between changing them and drawing.
  mCtrl->UpdateLayout();
  TTrackData header("Timeline");
  const int height = CAnimationTracksColumnRenderer::kHeaderHeight;
  // The variant carries just the address of header, which therefore has to outlive the drawing.
  const wxImage ruler = DrawCell(Events(), wxVariant(static_cast<void*>(&header)), 1060, height);
  // The outline is tested at points between ticks, and (26, 20) shows that the inside keeps the
  // ruler colour.
  EXPECT_TRUE(PixelIs(ruler, 0, 20, kOutlineRgb));
  EXPECT_TRUE(PixelIs(ruler, 26, 0, kOutlineRgb));
  EXPECT_TRUE(PixelIs(ruler, 26, 20, kRulerRgb));
  // Tick j at 1 + 50 j: odd ticks h/5 long, even ones 2h/5.
  EXPECT_TRUE(PixelIs(ruler, 51, 5, kTickRgb));
  EXPECT_TRUE(PixelIs(ruler, 51, 12, kRulerRgb));
  // The sample heights separate the two lengths. If the row is 40 high, short ticks end near y 8
  // and longer ones near 16: y 12 is ruler colour under tick 1 but tick colour under tick 2, and y
  // 17 is past both.
  EXPECT_TRUE(PixelIs(ruler, 101, 12, kTickRgb));
  EXPECT_TRUE(PixelIs(ruler, 101, 17, kRulerRgb));
  EXPECT_TRUE(PixelIs(ruler, 76, 5, kRulerRgb));
  // Major ticks: three lines half the row high.
  for (int x : {1000, 1001, 1002}) EXPECT_TRUE(PixelIs(ruler, x, 15, kTickRgb)) << x;
  // Tick 20 falls at 1 + 1000 = 1001 and is drawn one pixel to both sides as well. Points below it
  // and right of it bound the thick line. Tick 0 at x 1 is a major tick too, but its left line
  // coincides with the outline, so just 1 and 2 are checked.
  EXPECT_TRUE(PixelIs(ruler, 1001, 22, kRulerRgb));
  EXPECT_TRUE(PixelIs(ruler, 1003, 15, kRulerRgb));
  EXPECT_TRUE(PixelIs(ruler, 1, 15, kTickRgb));
  EXPECT_TRUE(PixelIs(ruler, 2, 15, kTickRgb));

  // Every tick labelled when "0000" is narrower than 46 pixels.
  wxMemoryDC measure;
  measure.SetFont(CAnimationTracksColumnRenderer::RulerFont());
  const wxSize label = measure.GetTextExtent("0000");
  // 46 pixels is where LabelStep goes from 1 to 2 at zoom 50. A wider font would leave odd ticks
  // without a label and make the loop below fail for the wrong reason.
  ASSERT_LT(label.x, 46);
  for (int j : {1, 3, 7, 20}) {
    // The rectangle starts one pixel right of the tick and ends above the bottom row, because the
    // dark outline there would count as text. Half a label's width is enough to hit the first
    // digits.
    const wxRect below(1 + 50 * j + 1, height - label.y - 1, label.x / 2, label.y);
    EXPECT_GT(DarkPixels(ruler, below), 0) << "label of tick " << j;
  }

  // Scroll -10: the first tick is tick 1 at 41, where the cursor line at
  // 50 ms falls and one pixel right of a bar starting at 50 ms.
  Events().SetScroll(-10);
  Events().SetCursorTime(50);
  mCtrl->UpdateLayout();
  // At scroll -10, 50 ms is at pixel 40. Ticks and cursor are drawn at that position plus 1, bars
  // at the position itself. So pixel 41 carries both tick 1 and the cursor, and the cursor colour
  // shows that it is painted last.
  const wxImage scrolled = DrawCell(Events(), wxVariant(static_cast<void*>(&header)), 600, height);
  EXPECT_TRUE(PixelIs(scrolled, 41, 5, kCursorRgb));
  EXPECT_TRUE(PixelIs(scrolled, 91, 5, kTickRgb));
  EXPECT_TRUE(PixelIs(scrolled, 40, 5, kRulerRgb));
  mModel->PutTrack(0, "Cam");
  CTableTracksModel::PutEvent(mModel->GetTrackEvents(0, 0, -1, -1), 50, 150);
  TTrackData cam("Cam");
  // Moves the cursor line to pixel 491, away from the edge of the bar that is examined next.
  Events().SetCursorTime(500);
  const wxImage row = DrawCell(Events(), wxVariant(static_cast<void*>(&cam)), 600, 20);
  EXPECT_TRUE(PixelIs(row, 39, 10, kBandRgb));
  EXPECT_TRUE(PixelIs(row, 40, 10, kEventRgb));
}

TEST_F(AnimationTracksGui, RulerLabelsEveryThousandAtZoomTwo) {
  ASSERT_TRUE(OnScreen());
  Events().SetLength(10000);
  Events().SetZoom(2);
  Events().SetScroll(0);
  mCtrl->UpdateLayout();
  wxMemoryDC measure;
  measure.SetFont(CAnimationTracksColumnRenderer::RulerFont());
  const int labelWidth = measure.GetTextExtent("0000").x;
  // The two bounds keep the geometry below valid. From 20 pixels on, a label asks for a step of 20
  // at zoom 2, that is 40 pixels or 1000 ms. Below 36, an empty gap is left between one label and
  // the next major tick.
  ASSERT_GE(labelWidth, 20);
  ASSERT_LT(labelWidth, 36);
  TTrackData header("Timeline");
  const int height = CAnimationTracksColumnRenderer::kHeaderHeight;
  const wxImage ruler = DrawCell(Events(), wxVariant(static_cast<void*>(&header)), 500, height);
  // Labels under the major ticks only (every 40 pixels), none between.
  EXPECT_GT(DarkPixels(ruler, wxRect(42, height - 12, 8, 10)), 0);
  // The gap runs from 43 + labelWidth to 79: tick 20 is at 41 with its label from 42, and the
  // three lines of tick 40 start at 80. Rows 0 and the last are left out because of the dark
  // outline.
  EXPECT_EQ(DarkPixels(ruler, wxRect(42 + labelWidth + 1, 1, 80 - 43 - labelWidth, height - 2)), 0);
  EXPECT_GT(DarkPixels(ruler, wxRect(82, height - 12, 8, 10)), 0);
  // Tick 20's line half the row high; tick 10, not a multiple of the step, short.
  EXPECT_TRUE(PixelIs(ruler, 41, 15, kTickRgb));
  EXPECT_TRUE(PixelIs(ruler, 21, 5, kTickRgb));
  EXPECT_TRUE(PixelIs(ruler, 21, 12, kRulerRgb));
}

// Only the visible part of a cell is drawn: what is seen of a three-hour
// timeline at zoom 2 is what is seen of a one-hour one.
TEST_F(AnimationTracksGui, LongTimelinesDrawTheSameVisiblePixels) {
  ASSERT_TRUE(OnScreen());
  mModel->PutTrack(0, "Cam");
  CArrayProperty* events = mModel->GetTrackEvents(0, 0, -1, -1);
  // One event every 5000 ms is 200 pixels apart at zoom 2 and 28 wide, so five of them are in the
  // 1000 pixel view. The 2000 events reach to nearly 10 million ms, far beyond the one-hour
  // length, so events past the end must not alter the visible part either.
  for (int i = 0; i < 2000; ++i) CTableTracksModel::PutEvent(events, i * 5000, i * 5000 + 700);
  TTrackData header("Timeline");
  TTrackData cam("Cam");
  auto draw = [&](int length, TTrackData& row) {
    Events().SetLength(length);
    Events().SetZoom(2);
    Events().SetScroll(0);
    // The cursor at 20000 ms is pixel 801, inside the bitmap, so its line is part of the
    // comparison.
    Events().SetCursorTime(20000);
    mCtrl->UpdateLayout();
    return DrawCell(Events(), wxVariant(static_cast<void*>(&row)), 1000, row.header ? 40 : 20);
  };
  for (TTrackData* row : {&header, &cam}) {
    const wxImage hour = draw(3600000, *row);
    const wxImage threeHours = draw(10800000, *row);
    // Both images have the same size and 3 bytes per pixel, so comparing the raw buffers covers
    // the whole picture, not just sample points.
    EXPECT_EQ(memcmp(hour.GetData(), threeHours.GetData(), static_cast<size_t>(1000 * hour.GetHeight() * 3)), 0)
        << row->name;
  }
}

TEST_F(AnimationTracksGui, TrackRowBandsEventsAndCursor) {
  FillSample();
  ASSERT_TRUE(OnScreen());
  Events().SetLength(3000);
  Events().SetZoom(50);
  Events().SetScroll(0);
  Events().SetCursorTime(1000);
  mCtrl->UpdateLayout();
  // The track is selected before the event, since SelectEvent takes an index within the selected
  // track.
  mModel->SelectTrackByName("Music", false);
  mModel->SelectEvent(0);
  TTrackData music("Music");
  const wxImage row = DrawCell(Events(), wxVariant(static_cast<void*>(&music)), 1060, 20);
  // In a 20 pixel row the band covers y 2 to 17, leaving two white lines above and below. x 50 is
  // 50 ms, before the first event at 100.
  EXPECT_TRUE(PixelIs(row, 50, 2, kBandRgb));
  EXPECT_TRUE(PixelIs(row, 50, 17, kBandRgb));
  EXPECT_TRUE(PixelIs(row, 50, 1, kWhiteRgb));
  EXPECT_TRUE(PixelIs(row, 50, 18, kWhiteRgb));
  EXPECT_TRUE(PixelIs(row, 99, 10, kBandRgb));
  // At zoom 50 one pixel is one millisecond. Event 0 starts exactly on pixel 100 and stays red up
  // to 299, where event 1 begins to cover it. The last pixel of a bar is its end time, so 700 is
  // still grey and 701 is band again.
  EXPECT_TRUE(PixelIs(row, 100, 10, kSelectedRgb));
  EXPECT_TRUE(PixelIs(row, 299, 10, kSelectedRgb));
  // The later event is drawn over the selected one where they overlap.
  EXPECT_TRUE(PixelIs(row, 300, 10, kEventRgb));
  EXPECT_TRUE(PixelIs(row, 700, 10, kEventRgb));
  EXPECT_TRUE(PixelIs(row, 701, 10, kBandRgb));
  EXPECT_TRUE(PixelIs(row, 1001, 10, kCursorRgb));
  // Unlike the band, the cursor line spans the full height, including the white margin at y 0. It
  // sits at 1001 for 1000 ms.
  EXPECT_TRUE(PixelIs(row, 1001, 0, kCursorRgb));
  EXPECT_TRUE(PixelIs(row, 1002, 10, kBandRgb));

  // Another row's event of the same index is not the selected one.
  TTrackData cam("Cam");
  const wxImage other = DrawCell(Events(), wxVariant(static_cast<void*>(&cam)), 1060, 20);
  // Cam's event 0 runs from 100 to 400 and has the same index as the selected Music event. The
  // grey shows that the renderer compares the track as well as the index.
  EXPECT_TRUE(PixelIs(other, 150, 10, kEventRgb));

  // A row no track has: its band, no events.
  TTrackData ghost("Ghost");
  const wxImage empty = DrawCell(Events(), wxVariant(static_cast<void*>(&ghost)), 1060, 20);
  EXPECT_TRUE(PixelIs(empty, 150, 10, kBandRgb));

  // Length 0: cursor -1, no cursor line.
  Events().SetLength(0);
  Events().SetCursorTime(10);
  mCtrl->UpdateLayout();
  const wxImage none = DrawCell(Events(), wxVariant(static_cast<void*>(&music)), 200, 20);
  // A cursor of -1 would otherwise be drawn at pixel 0, on the row's left edge, so the whole line
  // is searched.
  for (int x = 0; x < 200; ++x) EXPECT_FALSE(PixelIs(none, x, 10, kCursorRgb)) << x;
}

class AnimationTracksMouseGui : public AnimationTracksGui {
 protected:
  void SetUp() override {
    AnimationTracksGui::SetUp();
    // A skip in the base SetUp comes back here as a normal return, with mCtrl and mModel still
    // null.
    if (IsSkipped()) return;
    FillSample();
    mCtrl->Rebuild();
    ASSERT_TRUE(OnScreen());
    // Row 5 is the last one, so once it has a height the others are laid out too, and Send can
    // take vertical positions from their cells.
    ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return Cell(5, 1).height > 0; }));
    Events().SetLength(2000);
    // At zoom 50 and scroll 0 one pixel equals one millisecond, so pixel distances in the tests
    // below can be read as times. The length of 2000 ms is the limit that moved events run into.
    Events().SetZoom(50);
    Events().SetScroll(0);
    mCtrl->UpdateLayout();
  }
  // Client x of a time on the current scale.
  int ClientX(int time) { return mCtrl->GetColumnZeroWidth() + 4 + Events().TimeToX(time); }
  bool Send(wxEventType type, int clientX, int row, bool left, bool right) {
    // The event is handed straight to the renderer, so the result doesn't depend on the real
    // pointer. The row picks the height, halfway down its cell in the "Events" column, while
    // clientX may lie outside that cell on purpose.
    wxMouseEvent event(type);
    const wxRect cell = Cell(row, 1);
    event.m_x = clientX;
    event.m_y = cell.y + cell.height / 2;
    // These are the buttons held after the event, as in a real one: a press has its button set and
    // a release has it cleared. On motion they tell a drag from plain hovering.
    event.m_leftDown = left;
    event.m_rightDown = right;
    return Events().OnMouseEvent(event);
  }
  bool Click(int clientX, int row) {
    // The result of the press is dropped and that of the release returned. A release at the same
    // point makes this a click without movement, which selects but doesn't count as an edit.
    Send(wxEVT_LEFT_DOWN, clientX, row, true, false);
    return Send(wxEVT_LEFT_UP, clientX, row, false, false);
  }
  // An event of a row as [start, end].
  std::pair<int, int> EventOf(int index, int type, int parent, int subType, int event) {
    const CArrayProperty* events = mModel->GetTrackEvents(index, type, parent, subType);
    return {mModel->GetEventStart(event, events), mModel->GetEventEnd(event, events)};
  }
  static constexpr int kCamRow = 1;
  static constexpr int kPositionRow = 3;
  static constexpr int kMusicRow = 5;
};

TEST_F(AnimationTracksMouseGui, RulerClickSetsTheCursorAndDragScrubs) {
  EXPECT_TRUE(Send(wxEVT_LEFT_DOWN, ClientX(730), 0, true, false));
  EXPECT_EQ(Events().GetCursorTime(), 730);
  EXPECT_TRUE(Events().IsMouseBusy());
  EXPECT_TRUE(Send(wxEVT_MOTION, ClientX(900), 0, true, false));
  EXPECT_EQ(Events().GetCursorTime(), 900);
  Send(wxEVT_LEFT_UP, ClientX(900), 0, false, false);
  EXPECT_FALSE(Events().IsMouseBusy());
  Events().SetLength(500);
  Send(wxEVT_LEFT_DOWN, ClientX(730), 0, true, false);
  // With length 500 a click at 730 is past the end, and the cursor is held at length - 1.
  EXPECT_EQ(Events().GetCursorTime(), 499);
  Send(wxEVT_LEFT_UP, ClientX(730), 0, false, false);
  EXPECT_EQ(mModel->eventsEdited, 0);
}

TEST_F(AnimationTracksMouseGui, ClicksSelectAndCycleThroughOverlappingEvents) {
  EXPECT_TRUE(Click(ClientX(400), kMusicRow));
  EXPECT_EQ(mModel->GetSelectedTrack(), 0);
  EXPECT_EQ(mModel->GetSelectedTrackType(), 2);
  EXPECT_TRUE(Events().IsEditing());
  const int expected[] = {0, 1, 0, 1};
  EXPECT_EQ(mModel->GetSelectedEvent(), expected[0]);
  // 400 ms lies in both events, [100, 500] and [300, 700]. Clicks on the same spot go on to the
  // next event under the mouse and wrap around after the last: 0, 1, 0, 1.
  for (int i = 1; i < 4; ++i) {
    Click(ClientX(400), kMusicRow);
    EXPECT_EQ(mModel->GetSelectedEvent(), expected[i]) << "click " << i;
  }
  // The working copy follows the selection, so after the fourth click it holds the times of event
  // 1.
  EXPECT_EQ(Events().GetWorkingStart(), 300);
  EXPECT_EQ(Events().GetWorkingEnd(), 700);
  Click(ClientX(200), kMusicRow);
  EXPECT_EQ(mModel->GetSelectedEvent(), 0);
  // Nothing under the click ends the edit.
  EXPECT_TRUE(Click(ClientX(900), kMusicRow));
  EXPECT_FALSE(Events().IsEditing());
  EXPECT_EQ(mModel->GetSelectedEvent(), -1);
  EXPECT_EQ(mModel->eventsEdited, 0);
}

TEST_F(AnimationTracksMouseGui, MovingKeepsTheDurationWithinTheTimeline) {
  Click(ClientX(200), kCamRow);
  ASSERT_EQ(mModel->GetSelectedEvent(), 0);
  Send(wxEVT_LEFT_DOWN, ClientX(200), kCamRow, true, false);
  EXPECT_TRUE(Events().IsMouseBusy());
  struct Step {
    int x, start, end;
  } steps[] = {{1200, 1100, 1400}, {2200, 1700, 2000}, {-2800, 0, 300}, {-2750, 50, 350}};
  // The event starts as [100, 400] and is grabbed at 200. Moving to 2200 would give [2100, 2400],
  // so it stops at [1700, 2000]. Far to the left it stops at [0, 300]. The next motion, 50 pixels
  // to the right, moves it at once to [50, 350]: movement is taken from one mouse position to the
  // next, and what was cut off at a limit isn't made up for.
  for (const Step& s : steps) {
    const int from = Events().TimeToX(0);
    EXPECT_TRUE(Send(wxEVT_MOTION, from + mCtrl->GetColumnZeroWidth() + 4 + s.x, kCamRow, true, false));
    EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(s.start, s.end)) << s.x;
  }
  // The model's event changes during the drag, but the notification waits for the release, so a
  // whole drag counts as one edit.
  EXPECT_EQ(mModel->eventsEdited, 0);
  Send(wxEVT_LEFT_UP, ClientX(0), kCamRow, false, false);
  EXPECT_EQ(mModel->eventsEdited, 1);
  EXPECT_GT(mModel->propertiesShown, 0);
  EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(50, 350));
  EXPECT_TRUE(Events().IsEditing());
}

TEST_F(AnimationTracksMouseGui, StartEdgeDraggedPastTheEndSwapsEdges) {
  Click(ClientX(200), kCamRow);
  // Resting on the start edge: the resize cursor, the mouse busy.
  Send(wxEVT_MOTION, ClientX(102), kCamRow, false, false);
  EXPECT_TRUE(Events().IsMouseBusy());
  EXPECT_EQ(Events().GetCursorShape(), wxCURSOR_SIZEWE);
  Send(wxEVT_LEFT_DOWN, ClientX(102), kCamRow, true, false);
  Send(wxEVT_MOTION, ClientX(602), kCamRow, true, false);
  // Grabbed 2 pixels right of the edge, the start moves by 500 to 600, past the end at 400. The
  // edges are exchanged to keep start before end, and the drag goes on with the other edge: the
  // next 100 pixels move the end to 700, and 350 pixels back bring it to 350, where the edges swap
  // a second time.
  EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(400, 600));
  Send(wxEVT_MOTION, ClientX(702), kCamRow, true, false);
  EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(400, 700));
  Send(wxEVT_MOTION, ClientX(352), kCamRow, true, false);
  EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(350, 400));
  Send(wxEVT_LEFT_UP, ClientX(352), kCamRow, false, false);
  const std::pair<int, int> stored = EventOf(0, 0, -1, -1, 0);
  EXPECT_LE(stored.first, stored.second);
  EXPECT_EQ(stored, std::make_pair(350, 400));
  EXPECT_EQ(mModel->eventsEdited, 1);
  // Away from both edges the mouse is free again.
  Send(wxEVT_MOTION, ClientX(900), kCamRow, false, false);
  EXPECT_FALSE(Events().IsMouseBusy());
  EXPECT_EQ(Events().GetCursorShape(), wxCURSOR_ARROW);
  // The end edge: the zone is -5 to +4 around it.
  struct Zone {
    int x;
    bool busy;
  } zones[] = {{395, true}, {404, true}, {405, false}, {394, false}};
  // The end edge is at 400 now, so the zone is 395 to 404 inclusive. The motion to 900 after each
  // case clears the busy state, so a later case can't inherit it.
  for (const Zone& z : zones) {
    Send(wxEVT_MOTION, ClientX(z.x), kCamRow, false, false);
    EXPECT_EQ(Events().IsMouseBusy(), z.busy) << z.x;
    Send(wxEVT_MOTION, ClientX(900), kCamRow, false, false);
  }
}

TEST_F(AnimationTracksMouseGui, RightPressCreatesAnEventAndTheDragStretchesIt) {
  EXPECT_TRUE(Send(wxEVT_RIGHT_DOWN, ClientX(800), kPositionRow, false, true));
  EXPECT_EQ(mModel->GetSelectedTrack(), 0);
  EXPECT_EQ(mModel->GetSelectedParentTrack(), 0);
  EXPECT_EQ(mModel->GetSelectedSubTrackType(), 0);
  // The sub-track already had the event [200, 300] at index 0, so the new one is index 1 and
  // becomes selected.
  EXPECT_EQ(mModel->GetSelectedEvent(), 1);
  // A new event is 1 ms long, so it has a valid duration even if the button is released without a
  // drag. That millisecond stays in the later ends: 801 plus 100 gives 901.
  EXPECT_EQ(EventOf(0, 1, 0, 0, 1), std::make_pair(800, 801));
  // The end moves with the mouse.
  EXPECT_TRUE(Send(wxEVT_MOTION, ClientX(900), kPositionRow, false, true));
  EXPECT_EQ(EventOf(0, 1, 0, 0, 1), std::make_pair(800, 901));
  EXPECT_FALSE(Send(wxEVT_RIGHT_UP, ClientX(900), kPositionRow, false, false));
  EXPECT_EQ(EventOf(0, 1, 0, 0, 1), std::make_pair(800, 901));
  // Dragged to the left it grows to the left.
  Send(wxEVT_MOTION, ClientX(1000), kPositionRow, false, false);
  Send(wxEVT_RIGHT_DOWN, ClientX(1000), kPositionRow, false, true);
  Send(wxEVT_MOTION, ClientX(900), kPositionRow, false, true);
  Send(wxEVT_RIGHT_UP, ClientX(900), kPositionRow, false, false);
  // Created as [1000, 1001] and dragged 100 to the left, the event keeps its end at 1001 while the
  // start goes to 900.
  EXPECT_EQ(EventOf(0, 1, 0, 0, 2), std::make_pair(900, 1001));
  EXPECT_EQ(mModel->GetEventCount(0, 1, 0, 0), 3);
  // On the ruler the right button pans instead.
  Events().SetScroll(0);
  Send(wxEVT_RIGHT_DOWN, ClientX(500), 0, false, true);
  Send(wxEVT_MOTION, ClientX(500) - 30, 0, false, true);
  EXPECT_EQ(Events().GetScroll(), -30);
  // ClientX includes the scroll, so after the pan the same expression gives a point 30 pixels
  // further left than in the motion before.
  Send(wxEVT_RIGHT_UP, ClientX(500) - 30, 0, false, false);
  EXPECT_EQ(mModel->GetEventCount(0, 1, 0, 0), 3);
}

TEST_F(AnimationTracksMouseGui, AnOrderedModelKeepsTheDraggedEventSelected) {
  // The model now sorts its events by start time when one is changed, so indices can shift in the
  // middle of a drag.
  mModel->keepOrdered = true;
  Click(ClientX(150), kMusicRow);
  ASSERT_EQ(mModel->GetSelectedEvent(), 0);
  Send(wxEVT_LEFT_DOWN, ClientX(150), kMusicRow, true, false);
  Send(wxEVT_MOTION, ClientX(550), kMusicRow, true, false);
  // Moving [100, 500] by 400 gives [500, 900], which sorts behind [300, 700]. The dragged event
  // becomes index 1 and the selection has to follow it; with a stale index 0, the next motion
  // would move the other event.
  EXPECT_EQ(mModel->GetSelectedEvent(), 1);
  EXPECT_EQ(EventOf(0, 2, -1, -1, 0), std::make_pair(300, 700));
  EXPECT_EQ(EventOf(0, 2, -1, -1, 1), std::make_pair(500, 900));
  Send(wxEVT_MOTION, ClientX(650), kMusicRow, true, false);
  Send(wxEVT_LEFT_UP, ClientX(650), kMusicRow, false, false);
  EXPECT_EQ(EventOf(0, 2, -1, -1, 1), std::make_pair(600, 1000));
  EXPECT_EQ(EventOf(0, 2, -1, -1, 0), std::make_pair(300, 700));
  EXPECT_EQ(mModel->GetSelectedEvent(), 1);
}

TEST_F(AnimationTracksMouseGui, MovementsBelowAMillisecondCarryOver) {
  Events().SetZoom(3);
  mCtrl->UpdateLayout();
  Click(ClientX(200), kCamRow);
  ASSERT_TRUE(Events().IsEditing());
  // Taken once, after the zoom change: 200 ms is pixel 12 of the cell at zoom 3. The motions below
  // count single pixels from it.
  const int x = ClientX(200);
  Send(wxEVT_LEFT_DOWN, x, kCamRow, true, false);
  // A pixel is 50/3 ms: three of them 50 ms, six 100.
  for (int i = 1; i <= 3; ++i) Send(wxEVT_MOTION, x + i, kCamRow, true, false);
  // Cutting every motion to 16 whole milliseconds would give 148 after three pixels. The fractions
  // are kept and added to the next motion, so the start arrives at exactly 150.
  EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(150, 450));
  for (int i = 4; i <= 6; ++i) Send(wxEVT_MOTION, x + i, kCamRow, true, false);
  EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(200, 500));
  Send(wxEVT_LEFT_UP, x + 6, kCamRow, false, false);
}

TEST_F(AnimationTracksMouseGui, EditFollowsTheModel) {
  Click(ClientX(200), kCamRow);
  ASSERT_TRUE(Events().IsEditing());
  mModel->SetSelectedTrackEventStart(mModel->GetSelectedEvent(), 250);
  // Changing the model directly doesn't reach the renderer's working copy, which keeps the old
  // start until SyncEditFromModel reads the selected event again.
  EXPECT_EQ(Events().GetWorkingStart(), 100);
  Events().SyncEditFromModel();
  EXPECT_EQ(Events().GetWorkingStart(), 250);
  EXPECT_EQ(Events().GetWorkingEnd(), 400);
  mModel->DeleteSelectedEvent();
  // Deleting the event in the model ends the edit without a further sync, so no working copy of a
  // vanished event stays behind.
  EXPECT_FALSE(Events().IsEditing());
  EXPECT_EQ(mModel->GetSelectedEvent(), -1);
  EXPECT_EQ(mModel->GetEventCount(0, 0, -1, -1), 0);
}

TEST_F(AnimationTracksMouseGui, PressesOverNoRowOrTheNamesResetTheMouse) {
  Click(ClientX(200), kCamRow);
  ASSERT_TRUE(Events().IsEditing());
  // Below the last row: a press ends the edit.
  wxMouseEvent below(wxEVT_LEFT_DOWN);
  below.m_x = ClientX(300);
  // Sixty pixels below the bottom of the last row there is no item at all, so the position can't
  // be turned into a track.
  below.m_y = Cell(kMusicRow, 1).GetBottom() + 60;
  below.m_leftDown = true;
  EXPECT_TRUE(Events().OnMouseEvent(below));
  EXPECT_FALSE(Events().IsEditing());
  EXPECT_FALSE(Events().IsMouseBusy());
  // Over the "Tracks" column: the state is reset, nothing else.
  Send(wxEVT_LEFT_DOWN, ClientX(300), kCamRow, true, false);
  EXPECT_TRUE(Events().IsMouseBusy());
  // x 20 lies in column 0. The motion isn't taken by the renderer, so the result is false, but it
  // ends the drag begun by the press before it.
  EXPECT_FALSE(Send(wxEVT_MOTION, 20, kCamRow, false, false));
  EXPECT_FALSE(Events().IsMouseBusy());
}

// Through the display: clicks, a right drag and the Delete key reach the
// control as a user makes them.
TEST_F(AnimationTracksMouseGui, GesturesThroughTheDisplay) {
  wxUIActionSimulator input;
  auto moveTo = [&](int clientX, int row) {
    const wxRect cell = Cell(row, 1);
    const wxPoint target = mCtrl->ClientToScreen(wxPoint(clientX, cell.y + cell.height / 2));
    // A move to the spot where the pointer already is causes no motion, so it is first pushed one
    // pixel aside.
    if (wxGetMousePosition() == target) input.MouseMove(target + wxPoint(1, 0));
    input.MouseMove(target);
    return lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == target; });
  };
  Events().SetCursorTime(0);
  ASSERT_TRUE(moveTo(ClientX(600), 0));
  input.MouseClick();
  // Simulated input passes through the window system and arrives later, so results are awaited by
  // pumping events instead of being read right after the click.
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return Events().GetCursorTime() == 600; }));

  ASSERT_TRUE(moveTo(ClientX(400), kMusicRow));
  input.MouseClick();
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return mModel->GetSelectedEvent() == 0 && Events().IsEditing(); }));
  EXPECT_EQ(mModel->GetSelectedTrackType(), 2);

  // A right drag on the camera row makes an event from 800.
  ASSERT_TRUE(moveTo(ClientX(800), kCamRow));
  input.MouseDown(wxMOUSE_BTN_RIGHT);
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return mModel->GetEventCount(0, 0, -1, -1) == 2; }));
  ASSERT_TRUE(moveTo(ClientX(950), kCamRow));
  // The end is awaited before the button goes up. Otherwise the release could be handled while the
  // last motion is still outstanding.
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return EventOf(0, 0, -1, -1, 1).second == 951; }));
  input.MouseUp(wxMOUSE_BTN_RIGHT);
  const int buttons = CAnimationTracksColumnRenderer::MOUSE_LEFT | CAnimationTracksColumnRenderer::MOUSE_RIGHT;
  // The new times were already in place during the drag, so they don't prove that the release
  // arrived. The cleared button flags do.
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return (Events().GetMouseFlags() & buttons) == 0; }));
  EXPECT_EQ(EventOf(0, 0, -1, -1, 1), std::make_pair(800, 951));
  // The model counts track rows without the "Timeline" header: Cam is row 0 here but row 1 in the
  // control.
  EXPECT_EQ(mModel->GetSelectedTrackRow(), 0);
  Events().SetCursorTime(1000);
  SaveScreenshot(mFrame.get(), "AnimationTracksTimeline.png");

  // Delete removes the selected event of the selected track.
  mCtrl->SetFocus();
  input.Char(WXK_DELETE);
  // The event made by the right drag is still selected, so it is the one removed, and the camera's
  // first event [100, 400] remains.
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return mModel->GetEventCount(0, 0, -1, -1) == 1; }));
  EXPECT_EQ(EventOf(0, 0, -1, -1, 0), std::make_pair(100, 400));
}

TEST_F(AnimationTracksGui, RowsFollowTypesWithSubTracksAndBoldParents) {
  FillSample();
  // Added last but of type 0, so it must appear directly after Cam: rows are grouped by type, then
  // in the order of the tracks, with sub-tracks under their owner.
  mModel->PutTrack(0, "Cam2");
  mCtrl->Rebuild();
  ASSERT_TRUE(OnScreen());
  const char* expected[] = {"Timeline", "Cam", "Cam2", "Hero", " + Hero Position", " + Hero Rotation", "Music"};
  ASSERT_EQ(mCtrl->GetItemCount(), 7);
  for (int r = 0; r < 7; ++r) {
    EXPECT_EQ(mCtrl->GetTextValue(static_cast<unsigned>(r), 0), expected[r]) << r;
    const TTrackData* data = mCtrl->GetRowData(mCtrl->RowToItem(r));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name, expected[r]);
    EXPECT_EQ(data->header, r == 0);
  }
  // The parent-type track's name has more ink than the same name drawn plain.
  auto ink = [&](CAnimationTracksViewCtrl& ctrl, const wxString& name) {
    const wxImage image = DrawCell(*ctrl.GetNamesRenderer(), wxVariant(name), 100, 20);
    return DarkPixels(image, wxRect(0, 0, 100, 20));
  };
  CAnimationTracksViewCtrl* plain = new CAnimationTracksViewCtrl(mModel.get(), mFrame.get());
  // SetParentTrackType is left out on purpose, so this control has no bold rows and gives the
  // plain amount of ink to compare with.
  plain->InitTrackTypes();
  EXPECT_GT(ink(*mCtrl, "Hero"), ink(*plain, "Hero"));
  EXPECT_EQ(ink(*mCtrl, "Cam"), ink(*plain, "Cam"));
  EXPECT_EQ(ink(*mCtrl, " + Hero Position"), ink(*plain, " + Hero Position"));
  plain->Destroy();
}

TEST_F(AnimationTracksGui, UpdateLayoutHoldsOffAndWidensTheEventsColumn) {
  ASSERT_TRUE(OnScreen());
  Events().SetLength(100000);
  Events().SetZoom(50);
  Events().SetScroll(0);
  // A value UpdateLayout doesn't set, so the 500 checked next can only come from that call.
  mModel->updateDelay = -1;
  mCtrl->UpdateLayout();
  EXPECT_EQ(mModel->updateDelay, 500);
  // The column is 10 pixels wider than the content of 2001 steps, and its width may take effect
  // later, hence the pumping. The renderer's own size has no such addition.
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return mCtrl->GetColumn(1)->GetWidth() == 2001 * 50 + 10; }))
      << mCtrl->GetColumn(1)->GetWidth();
  EXPECT_EQ(Events().GetSize(), wxSize(2001 * 50, 20));
}

// The items of a menu: id, label, enabled; a submenu as its label.
struct MenuItemSeen {
  int id;
  wxString label;
  bool enabled;
  bool operator==(const MenuItemSeen& o) const { return id == o.id && label == o.label && enabled == o.enabled; }
};
std::vector<MenuItemSeen> ItemsOf(const wxMenu& menu) {
  std::vector<MenuItemSeen> items;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) continue;
    // A submenu entry is recorded with id 0, so the comparison doesn't depend on the id of the
    // entry that opens it. Labels keep their "&" mnemonics.
    items.push_back({item->IsSubMenu() ? 0 : item->GetId(), item->GetItemLabel(), item->IsEnabled()});
  }
  return items;
}

TEST_F(AnimationTracksGui, ContextMenuFollowsTheSelection) {
  FillSample();
  // Type 0 then allows a single track, and Cam already is one, so "Camera" appears in the submenu
  // but disabled.
  mModel->MakeSingular(0);
  mCtrl->Rebuild();
  ASSERT_TRUE(OnScreen());
  // A track id is 6531 plus the type: Camera 6531, Sound 6533. 6532 would be AnimatedObject, the
  // parent type, which isn't offered. Sub-track ids are 6660 plus the sub-track type.
  const std::vector<MenuItemSeen> addTrack = {{6531, "Camera", false}, {6533, "Sound", true}};
  const std::vector<MenuItemSeen> addSubTrack = {{6660, "Position", true}, {6661, "Rotation", true}};
  struct Case {
    const char* row;
    const char* submenu;
    const std::vector<MenuItemSeen>* items;
    bool deletes;
  } cases[] = {{"", "&Add track", &addTrack, false},
               {"Cam", "&Add track", &addTrack, true},
               {"Hero", "&Add subtrack", &addSubTrack, false},
               {" + Hero Rotation", "&Add subtrack", &addSubTrack, true},
               {"Music", "&Add track", &addTrack, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The selected row decides the menu: a parent-type track or one of its sub-tracks offers
    // sub-tracks, other rows offer tracks. Of the two, only the sub-track can be deleted.
    mModel->SelectTrackByName(c.row, false);
    std::unique_ptr<wxMenu> menu(mCtrl->BuildContextMenu());
    const std::vector<MenuItemSeen> expected = {{0, c.submenu, true},
                                                {6789, "&Delete track", c.deletes},
                                                {6790, "Delete all track &events", c.deletes},
                                                {6791, "Delete &selected event", c.deletes}};
    EXPECT_EQ(ItemsOf(*menu), expected);
    const wxMenuItem* sub = menu->FindItemByPosition(0);
    ASSERT_TRUE(sub->IsSubMenu());
    EXPECT_EQ(ItemsOf(*sub->GetSubMenu()), *c.items);
  }
}

TEST_F(AnimationTracksGui, SubmenusListAtMost128Types) {
  std::vector<wxString> types;
  // 140 types are more than the id ranges hold. Unlimited, track ids would run to 6531 + 139 =
  // 6670, into the sub-track ids from 6660, and sub-track ids to 6799, over the delete commands
  // from 6789.
  for (int i = 0; i < 140; ++i) types.push_back(wxString::Format("T%d", i));
  CTableTracksModel many(types, "T0", types);
  many.PutTrack(0, "Parent");
  CAnimationTracksViewCtrl* ctrl = new CAnimationTracksViewCtrl(&many, mFrame.get());
  ctrl->InitTrackTypes();
  ctrl->SetParentTrackType("T0");
  for (const char* row : {"", "Parent"}) {
    many.SelectTrackByName(row, false);
    std::unique_ptr<wxMenu> menu(ctrl->BuildContextMenu());
    const wxMenu* sub = menu->FindItemByPosition(0)->GetSubMenu();
    int highest = 0;
    for (const wxMenuItem* item : sub->GetMenuItems()) highest = std::max(highest, item->GetId());
    EXPECT_LT(highest, *row ? 6789 : 6660) << row;
    EXPECT_LE(static_cast<int>(sub->GetMenuItemCount()), 128) << row;
  }
  // The control refers to the local model, so it is destroyed here while the model still exists,
  // not left to the frame's teardown.
  ctrl->Destroy();
}

TEST_F(AnimationTracksGui, RightClickOnTheNamesShowsTheMenuNotOnTheEvents) {
  FillSample();
  mCtrl->Rebuild();
  ASSERT_TRUE(OnScreen());
  Events().SetLength(2000);
  Events().SetZoom(50);
  Events().SetScroll(0);
  mCtrl->UpdateLayout();
  ASSERT_TRUE(lanthorn::test::PumpUntil([&] { return Cell(1, 1).height > 0; }));
  int menusOpened = 0;
  wxUIActionSimulator input;
  mCtrl->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    // Opening a submenu sends the same event, so just menus without a parent are counted.
    if (event.GetMenu() != nullptr && event.GetMenu()->GetParent() == nullptr) ++menusOpened;
    // A popup menu blocks until it is dismissed. Escape is sent through CallAfter because the menu
    // is only about to open at this point.
    mCtrl->CallAfter([] { wxUIActionSimulator().Char(WXK_ESCAPE); });
    event.Skip();
  });
  auto rightClick = [&](const wxPoint& client) {
    const wxPoint target = mCtrl->ClientToScreen(client);
    if (wxGetMousePosition() == target) input.MouseMove(target + wxPoint(1, 0));
    input.MouseMove(target);
    EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return wxGetMousePosition() == target; }));
    input.MouseClick(wxMOUSE_BTN_RIGHT);
  };
  const wxRect names = Cell(1, 0);
  rightClick(wxPoint(names.x + 20, names.y + names.height / 2));
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return menusOpened == 1; }));
  // The right click also selects the row under the mouse before the menu opens, so the menu fits
  // that row: Cam, track 0 of type 0.
  EXPECT_EQ(mModel->GetSelectedTrackType(), 0);
  EXPECT_EQ(mModel->GetSelectedTrack(), 0);
  // In the "Events" column the right button makes an event, no menu.
  const wxRect events = Cell(5, 1);
  rightClick(wxPoint(mCtrl->GetColumnZeroWidth() + 4 + 900, events.y + events.height / 2));
  EXPECT_TRUE(lanthorn::test::PumpUntil([&] { return mModel->GetEventCount(0, 2, -1, -1) == 3; }));
  // The condition is never true, so this simply pumps events for the 300 ms given, leaving a
  // wrongly opened menu time to show up in the count.
  lanthorn::test::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(menusOpened, 1);
}

TEST_F(AnimationTracksGui, CommandsAddAndDeleteRows) {
  FillSample();
  mCtrl->Rebuild();
  ASSERT_TRUE(OnScreen());
  auto command = [&](int id) {
    // Processed directly and synchronously, without opening a menu, so a command can be sent even
    // when the menu would show it disabled.
    wxCommandEvent event(wxEVT_MENU, id);
    mCtrl->GetEventHandler()->ProcessEvent(event);
  };
  auto texts = [&] {
    std::vector<wxString> rows;
    for (int r = 0; r < mCtrl->GetItemCount(); ++r) rows.push_back(mCtrl->GetTextValue(static_cast<unsigned>(r), 0));
    return rows;
  };
  mModel->SelectTrackByName("Cam", false);
  command(6531);  // Camera
  command(6533);  // Sound
  // New tracks go to the end of their type's group, not to the end of the list: "Camera" follows
  // Cam, "Sound" follows Music.
  EXPECT_EQ(texts(), (std::vector<wxString>{"Timeline", "Cam", "Camera", "Hero", " + Hero Position",
                                            " + Hero Rotation", "Music", "Sound"}));
  mModel->SelectTrackByName(" + Hero Rotation", false);
  command(6660);  // Position, to the owning track
  EXPECT_EQ(texts(), (std::vector<wxString>{"Timeline", "Cam", "Camera", "Hero", " + Hero Position",
                                            " + Hero Position1", " + Hero Rotation", "Music", "Sound"}));
  // A parent-type track is not deleted; a sub-track is.
  mModel->SelectTrackByName("Hero", false);
  command(6789);
  // Nine rows as before: the command has to check the selected type itself, since it can arrive
  // without the disabled menu entry.
  EXPECT_EQ(mCtrl->GetItemCount(), 9);
  mModel->SelectTrackByName(" + Hero Position", false);
  command(6789);
  EXPECT_EQ(texts(), (std::vector<wxString>{"Timeline", "Cam", "Camera", "Hero", " + Hero Position1",
                                            " + Hero Rotation", "Music", "Sound"}));
  // A type without a list adds nothing.
  mModel->DropList(2);
  command(6533);
  // The command neither adds a row nor rebuilds the list. The explicit Rebuild then drops the two
  // rows whose list is gone, Music and Sound, leaving six.
  EXPECT_EQ(mCtrl->GetItemCount(), 8);
  mCtrl->Rebuild();
  EXPECT_EQ(mCtrl->GetItemCount(), 6);

  mModel->SelectTrackByName("Cam", false);
  mModel->SelectEvent(0);
  command(6791);
  EXPECT_EQ(mModel->GetEventCount(0, 0, -1, -1), 0);
  mModel->SelectTrackByName(" + Hero Position1", false);
  mModel->AddEvent(1, 2);
  mModel->AddEvent(3, 4);
  command(6790);
  // 6790 empties the selected track, while 6791 above removed just its selected event.
  EXPECT_EQ(mModel->GetSelectedTrackEventCount(), 0);
}

TEST_F(AnimationTracksGui, DeletingTheLastTrackLeavesTheHeader) {
  mModel->PutTrack(0, "Only");
  mCtrl->Rebuild();
  ASSERT_TRUE(OnScreen());
  mModel->SelectTrackByName("Only", false);
  wxCommandEvent event(wxEVT_MENU, 6789);
  mCtrl->GetEventHandler()->ProcessEvent(event);
  // The header is no track and stays even when the model has none.
  ASSERT_EQ(mCtrl->GetItemCount(), 1);
  EXPECT_EQ(mCtrl->GetTextValue(0, 0), "Timeline");
  EXPECT_EQ(mModel->GetTrackCount(0, false), 0);
}

TEST_F(AnimationTracksGui, DeleteKeysRemoveTheSelectedEventOnly) {
  FillSample();
  mCtrl->Rebuild();
  ASSERT_TRUE(OnScreen());
  struct Case {
    int key;
    bool trackSelected;
    int left;
  } cases[] = {{127, true, 1}, {385, true, 1}, {127, false, 2}, {WXK_LEFT, true, 2}, {WXK_DOWN, true, 2},
               {'a', true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The cases share one track, and a deletion leaves it with a single event, so it is filled up
    // to two again before each key.
    CArrayProperty* events = mModel->GetTrackEvents(0, 2, -1, -1);
    while (events->GetElementCount() < 2) CTableTracksModel::PutEvent(events, 100, 200);
    // Clears the selection left by the previous case, so the case without a selected track really
    // starts without one.
    mModel->SetSelectedTrack(-1, -1, -1, -1);
    if (c.trackSelected) {
      mModel->SelectTrackByName("Music", false);
      mModel->SelectEvent(1);
    }
    wxKeyEvent key(wxEVT_CHAR);
    key.m_keyCode = c.key;
    key.SetEventObject(mCtrl);
    // Sent to the inner window of the list, the one that gets the keyboard input, not to the
    // control around it.
    mCtrl->GetMainWindow()->GetEventHandler()->ProcessEvent(key);
    // Even keys that delete nothing, such as arrows and letters, are consumed and don't go on to
    // the list's own key handling.
    EXPECT_FALSE(key.GetSkipped());
    EXPECT_EQ(events->GetElementCount(), c.left);
  }
}

// Models answering -1 or null everywhere.
class CEmptyTracksModel : public CAnimationTracksModel {
 public:
  const CEnumDefinition& GetTrackTypes() const override { return m_types; }
  const CEnumDefinition* GetSubTrackTypes() const override { return nullptr; }
  void SynchronizeTracks() override {}
  int GetSelectedTypeTrackCount() override { return 0; }
  // A negative count, not 0: loops and size computations over tracks must treat it as none.
  int GetTrackCount(int, bool) override { return -1; }
  void GetTrackName(int, int, wxString& name) override { name.clear(); }
  void GetSelectedTypeTrackName(int, wxString& name) override { name.clear(); }
  int GetSelectedTypeTrackKind(int) override { return -1; }
  void GetSelectedTrackName(wxString& name) override { name.clear(); }
  bool MakeSubTrackName(int, int, int, int, wxString&) override { return false; }
  bool GetSubTrackName(int, wxString&, const CArrayProperty*) override { return false; }
  int AddTrack(int, wxString&) override { return -1; }
  int AddSubTrack(int, int, int, wxString&) override { return -1; }
  void DeleteSelectedTrack() override {}
  int SelectTrackByName(const wxString&, bool) override { return -1; }
  // The out-parameters are set even when nothing is found, so callers don't read uninitialised
  // values.
  int FindTrackByName(const wxString&, int& type, int& parent, int& subType) override {
    type = parent = subType = -1;
    return -1;
  }
  int SetSelectedTrack(int, int, int, int) override { return -1; }
  int GetSelectedTrack() override { return -1; }
  int GetSelectedTrackType() override { return -1; }
  int GetSelectedParentTrack() override { return -1; }
  int GetSelectedSubTrackType() override { return -1; }
  int FindTrackType(const wxString&) override { return -1; }
  int GetSelectedTrackRow() override { return -1; }
  bool CanAddTrack(int) override { return false; }
  int GetSelectedTrackEventCount() override { return 0; }
  int GetEventCount(int, int, int, int) override { return -1; }
  int AddEvent(int, int) override { return -1; }
  int GetEventStart(int, const CArrayProperty*) override { return -1; }
  int GetTrackEventStart(int, int, int, int, int) override { return -1; }
  int GetSelectedTrackEventStart(int) override { return -1; }
  int SetSelectedTrackEventStart(int, int) override { return -1; }
  int GetEventEnd(int, const CArrayProperty*) override { return -1; }
  int GetTrackEventEnd(int, int, int, int, int) override { return -1; }
  int GetSelectedTrackEventEnd(int) override { return -1; }
  void SetSelectedTrackEventEnd(int, int) override {}
  int SelectEvent(int) override { return -1; }
  int GetSelectedEvent() override { return -1; }
  void DeleteSelectedEvent() override {}
  void DeleteSelectedTrackEvents() override {}
  CArrayProperty* GetTrackEvents(int, int, int, int) override { return nullptr; }
  void ShowSelectedEventProperties() override {}
  void OnEventsEdited() override {}
  // Without a sizer there is no visible width, so fitting and scrolling have to manage without
  // one.
  wxSizer* GetTimelineSizer() override { return nullptr; }
  void SetUpdateDelay(int) override {}

 private:
  CEnumDefinition m_types{"None"};
};

TEST_F(AnimationTracksGui, BadLengthsZoomsAndModelsNeitherCrashNorHang) {
  CEmptyTracksModel empty;
  CAnimationTracksViewCtrl* bare = new CAnimationTracksViewCtrl(&empty, mFrame.get());
  mSizer->Add(bare, 1, wxEXPAND);
  bare->InitTrackTypes();
  bare->SetParentTrackType("AnimatedObject");
  bare->Rebuild();
  // With no tracks to list, the control still shows its header row.
  EXPECT_EQ(bare->GetItemCount(), 1);
  FillSample();
  CArrayProperty* crowded = mModel->GetTrackEvents(0, 2, -1, -1);
  // Starts 7 ms apart and lasting 500, about 70 events overlap at any point. This exercises
  // drawing and hit testing in a crowded row.
  for (int i = 0; i < 10000; ++i) CTableTracksModel::PutEvent(crowded, i * 7, i * 7 + 500);
  mCtrl->Rebuild();
  ASSERT_TRUE(OnScreen());
  TTrackData header("Timeline");
  TTrackData music("Music");
  TTrackData ghost("Ghost");
  for (CAnimationTracksViewCtrl* ctrl : {mCtrl, bare}) {
    CAnimationTracksColumnRenderer& events = *ctrl->GetEventsRenderer();
    for (int length : {0, -1, -5000, 2000000000, INT_MAX}) {
      for (int zoom : {2, 200}) {
        SCOPED_TRACE(testing::Message() << length << " at zoom " << zoom);
        events.SetLength(length);
        events.FitZoom();
        // Set after FitZoom, so the rest of the pass runs at the two extremes of the zoom range
        // whatever the fit chose.
        events.SetZoom(zoom);
        // Extreme values go in unchecked: INT_MIN has no positive counterpart in an int, and
        // adding to INT_MAX overflows, so the clamping has to avoid such arithmetic.
        events.SetScroll(INT_MIN);
        events.SetCursorTime(INT_MAX);
        ctrl->UpdateLayout();
        EXPECT_GE(events.GetContentWidth(), 0);
        EXPECT_LE(events.GetScroll(), 0);
        for (TTrackData* row : {&header, &music, &ghost}) DrawCell(events, wxVariant(static_cast<void*>(row)), 600, 40);
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        // The wheel turns outwards at each limit, down at zoom 2 and up at 200, so no change may
        // be reported together with a new zoom.
        wheel.m_wheelRotation = zoom == 2 ? -120 : 120;
        EXPECT_FALSE(events.OnWheel(wheel) && events.GetZoom() != zoom);
      }
    }
    // Mouse work over an empty or strange timeline.
    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    press.m_x = 300;
    press.m_y = 40;
    press.m_rightDown = true;
    events.OnMouseEvent(press);
    wxMouseEvent drag(wxEVT_MOTION);
    // Far beyond the right border of the window, so the drag runs against the end of whatever
    // timeline is set, here the last length, INT_MAX.
    drag.m_x = 100000;
    drag.m_y = 40;
    drag.m_rightDown = true;
    events.OnMouseEvent(drag);
    wxMouseEvent release(wxEVT_RIGHT_UP);
    release.m_x = 100000;
    release.m_y = 40;
    events.OnMouseEvent(release);
  }
  SaveScreenshot(mFrame.get(), "AnimationTracksBadInput.png");
  // Its model is a local of this test and dies before TearDown destroys the frame, so the control
  // must be gone first.
  bare->Destroy();
}

}  // namespace animation_tracks_gui_test
