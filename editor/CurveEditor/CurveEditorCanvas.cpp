// The curve editor canvas: view, grid, zoom, pan and snapping.
#include "CurveEditor/CurveEditorCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include <wx/dc.h>
#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/KeyEditorPopup.h"

namespace {

// The widest minor frame step (the largest frame step, 200, over 5).
constexpr int kWidestMinorFrameStep = 40;
// Frames and values beyond this magnitude are not gridded.
constexpr double kLargestGridFrame = 1.0e9;

// Rounds half away as the view does (+0.5, truncated) and keeps the result
// within the range of int.
int ToPixel(float position) {
  // Converting a double outside the range of int is undefined, hence the bounds before the cast.
  // The negated comparison also catches NaN, which ends at the lower bound. For example 10.5
  // becomes 11.
  const double p = static_cast<double>(position) + 0.5;
  if (!(p > -1.0e9)) return -1000000000;
  if (p > 1.0e9) return 1000000000;
  return static_cast<int>(p);
}

// Grid labels are formatted once per grid rebuild, thousands at a time.
wxString FormatLabel(const char* format, double value) {
  // snprintf cuts a text that does not fit instead of running past the buffer.
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return wxString::FromAscii(text);
}

// NaN fails the comparison and takes the lower bound. Both bounds lie beyond kLargestGridFrame, so
// a clamped frame makes UpdateGrid leave out the vertical lines.
int ClampToInt(double value) {
  if (!(value > -2.0e9)) return -2000000000;
  if (value > 2.0e9) return 2000000000;
  return static_cast<int>(value);
}

}  // namespace

// Only the value 1 selects the small layout, which also fixes the window's size; other values get
// the larger font and margins. The margins are set before UpdateGrid and the popup, so later
// coordinate conversions find them in place.
CurveEditorCanvas::CurveEditorCanvas(wxWindow* parent, int compact)
    : wxWindow(parent, wxID_ANY, wxPoint(0, 45), wxDefaultSize, 0, "panel") {
  m_labelFont = *wxNORMAL_FONT;
  if (compact == 1) {
    Move(0, 25);
    m_labelFont.SetPointSize(7);
    m_marginLeft = 25;
    m_marginBottom = 11;
    SetSize(320, 240);
  } else {
    Move(0, 42);
    m_labelFont.SetPointSize(10);
    m_marginLeft = 33;
    m_marginBottom = 16;
  }
  m_dragging = false;
  m_mode = EDIT_SELECT;
  // With this style the toolkit does not erase the background before a paint event, which avoids
  // flicker but makes Paint responsible for the whole client area.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &CurveEditorCanvas::OnPaint, this);
  Bind(wxEVT_MOTION, &CurveEditorCanvas::OnMouseMove, this);
  Bind(wxEVT_LEFT_DOWN, &CurveEditorCanvas::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &CurveEditorCanvas::OnLeftUp, this);
  Bind(wxEVT_RIGHT_DOWN, &CurveEditorCanvas::OnRightDown, this);
  Bind(wxEVT_MIDDLE_DOWN, &CurveEditorCanvas::OnMiddleDown, this);
  Bind(wxEVT_MOUSEWHEEL, &CurveEditorCanvas::OnMouseWheel, this);
  Bind(wxEVT_KEY_UP, &CurveEditorCanvas::OnKeyUp, this);
  Bind(wxEVT_IDLE, &CurveEditorCanvas::OnIdle, this);
  Bind(wxEVT_LEAVE_WINDOW, &CurveEditorCanvas::OnLeaveWindow, this);
  UpdateGrid();
  // The popup is handed the address of the track list, not a copy, so the list must outlive it.
  m_keyEditor = new KeyEditorPopup("KeyEditor", this, &m_tracks);
}

// The popup is deleted in the body, while m_tracks still exists; members are destroyed only after
// the body ends.
CurveEditorCanvas::~CurveEditorCanvas() {
  delete m_keyEditor;
  m_keyEditor = nullptr;
}

// Stores the pointer and makes this canvas the track's owner, the window that the track's edits
// notify. Null is ignored, but a track added twice is listed and drawn twice.
void CurveEditorCanvas::AddCurve(CurveTrack* track) {
  if (track == nullptr) return;
  m_tracks.push_back(track);
  track->m_owner = this;
  if (m_keyEditor) m_keyEditor->SetTracks(&m_tracks);
}

// Drops the pointers without deleting the tracks, so whoever made them still has to free them.
void CurveEditorCanvas::ClearCurves() {
  // The key editor lets go of the tracks' keys before the tracks are forgotten.
  if (m_keyEditor) m_keyEditor->ForgetKeys();
  std::fill(m_tracks.begin(), m_tracks.end(), nullptr);
  m_tracks.clear();
  if (m_keyEditor) {
    m_keyEditor->SetTracks(&m_tracks);
    m_keyEditor->Update();
  }
}

int CurveEditorCanvas::GetClientWidth() const { return GetClientSize().GetWidth(); }

// The pixel row of the time axis; the strip below it holds the frame labels. It is zero or
// negative when the window is no taller than the margin, which HalfHeight and Paint both allow
// for.
int CurveEditorCanvas::PlotBottom() const { return GetClientSize().GetHeight() - m_marginBottom; }

// Half the plot's width without the label margin: a client width of 320 with a margin of 25 gives
// 147.5. The lower limit of 1 keeps the conversions from dividing by zero in a tiny window.
float CurveEditorCanvas::HalfWidth() const {
  return static_cast<float>(std::max(GetClientWidth() - m_marginLeft, 1)) * 0.5f;
}

float CurveEditorCanvas::HalfHeight() const { return static_cast<float>(std::max(PlotBottom(), 1)) * 0.5f; }

// Maps the view's centre to the middle of the plot and its edges to the plot's edges. With a
// margin of 25 and a half width of 147.5, the centre falls on pixel 173 and the right edge on 320.
// The half span must not be zero, which SetZoom ensures through kMinHalfSpan.
int CurveEditorCanvas::TimeToPixelX(float time) const {
  const float hw = HalfWidth();
  return ToPixel(static_cast<float>(m_marginLeft) + hw + (time - m_viewCenterTime) / m_viewHalfTime * hw);
}

// Pixel rows grow downwards, so the difference is taken the other way round from TimeToPixelX: the
// highest visible value falls on row 0 and the lowest on PlotBottom.
int CurveEditorCanvas::ValueToPixelY(float value) const {
  const float hh = HalfHeight();
  return ToPixel(hh + (m_viewCenterValue - value) / m_viewHalfValue * hh);
}

// The inverse of TimeToPixelX without its rounding, so a time turned into a pixel and back can be
// off by up to half a pixel's worth of time.
float CurveEditorCanvas::PixelXToTime(int x) const {
  const float hw = HalfWidth();
  return (static_cast<float>(x) - hw - static_cast<float>(m_marginLeft)) / hw * m_viewHalfTime + m_viewCenterTime;
}

float CurveEditorCanvas::PixelYToValue(int y) const {
  const float hh = HalfHeight();
  return (hh - static_cast<float>(y)) / hh * m_viewHalfValue + m_viewCenterValue;
}

// Nothing is clipped to the plot here: a line may run across the margins, and a caller that minds
// must shorten it first.
void CurveEditorCanvas::DrawCurveLine(wxDC& dc, float time0, float value0, float time1, float value1) const {
  dc.DrawLine(TimeToPixelX(time0), ValueToPixelY(value0), TimeToPixelX(time1), ValueToPixelY(value1));
}

// The box is centred on the point, and the test is on that centre: a point on or left of the value
// axis, or on or below the time axis, gets no box. Size 5 starts 2 pixels before the centre and
// ends 2 after it.
void CurveEditorCanvas::DrawKeyBox(wxDC& dc, float time, float value, int size) const {
  const int x = TimeToPixelX(time);
  const int y = ValueToPixelY(value);
  if (x > m_marginLeft && y < PlotBottom()) dc.DrawRectangle(x - size / 2, y - size / 2, size, size);
}

// The point is the top left corner of the mark, not its centre as in DrawKeyBox.
void CurveEditorCanvas::DrawCheckMarkAt(wxDC& dc, float time, float value, int size) const {
  dc.DrawCheckMark(TimeToPixelX(time), ValueToPixelY(value), size, size);
}

void CurveEditorCanvas::DrawCircleAt(wxDC& dc, float time, float value, int radius) const {
  dc.DrawEllipse(TimeToPixelX(time) - radius, ValueToPixelY(value) - radius, 2 * radius, 2 * radius);
}

// The text starts at the point and extends right and down. A label that would reach below the time
// axis is dropped whole instead of being cut.
void CurveEditorCanvas::DrawLabel(wxDC& dc, float time, float value, const wxString& text) const {
  wxCoord width = 0, height = 0;
  dc.GetTextExtent(text, &width, &height);
  const int x = TimeToPixelX(time);
  const int y = ValueToPixelY(value);
  if (x < m_marginLeft) return;
  if (y + height <= PlotBottom()) dc.DrawText(text, x, y);
}

float CurveEditorCanvas::MaxHalfTime() const {
  // Keeps the widest view within kMaxGridLines vertical lines, with room for
  // the extra line at each end.
  const double widest = (kMaxGridLines - 10) * 0.5 * kWidestMinorFrameStep / static_cast<double>(m_fps);
  // The lower limit keeps the bounds that SetZoom passes to std::clamp in order, as std::clamp is
  // undefined when the low bound exceeds the high one. The upper limit keeps the result finite as
  // a float when the frame rate is tiny.
  return static_cast<float>(std::clamp(widest, static_cast<double>(kMinHalfSpan), 1.0e30));
}

void CurveEditorCanvas::SetZoom(float halfTime, float halfValue) {
  // A NaN span keeps the one in force; infinite ones stop at the bounds.
  if (!std::isnan(halfTime)) m_viewHalfTime = std::clamp(halfTime, kMinHalfSpan, MaxHalfTime());
  if (!std::isnan(halfValue)) m_viewHalfValue = std::clamp(halfValue, kMinHalfSpan, kMaxHalfValue);
  // The stored lines end at the view's edges and their spacing depends on the spans, so they must
  // be rebuilt after a zoom.
  UpdateGrid();
}

// The grid and MaxHalfTime divide by the rate, so zero, negative and non-finite values are ignored
// and the old rate stays.
void CurveEditorCanvas::SetFps(float fps) {
  if (std::isfinite(fps) && fps > 0.0f) m_fps = fps;
}

// Picks the spacing of the labelled lines; the minor lines are a fifth of it apart on both axes.
void CurveEditorCanvas::ChooseGridSteps(int& frameStep, float& valueStep) const {
  const double frames = std::trunc(2.0 * static_cast<double>(m_viewHalfTime) * static_cast<double>(m_fps));
  const int64_t n = std::isfinite(frames) ? static_cast<int64_t>(std::clamp(frames, 0.0, 1.0e15)) : 0;
  static constexpr int kCandidates[] = {5, 10, 20, 50, 100, 200};
  frameStep = kCandidates[0];
  int64_t best = std::numeric_limits<int64_t>::max();
  for (const int c : kCandidates) {
    // Looks for the step that gives closest to 10 major intervals. With 300 visible frames the
    // candidates give 60, 30, 15, 6, 3 and 1 intervals, at distances 50, 20, 5, 4, 7 and 9, so 50
    // wins. On a tie the smaller step stays, because the comparison is strict.
    const int64_t distance = n / c > 10 ? n / c - 10 : 10 - n / c;
    if (distance < best) {
      best = distance;
      frameStep = c;
    }
  }
  const float half = std::isfinite(m_viewHalfValue) && m_viewHalfValue > 0.0f ? m_viewHalfValue : kMinHalfSpan;
  // Starts at a power of ten and halves it until the view holds at least 4 steps. For a half span
  // of 15 the start is 10, 30 / 10 = 3 is too few, and 5 gives 6. The loop count bounds the
  // halving for extreme spans.
  float s = std::pow(10.0f, std::trunc(std::log10(half)));
  for (int i = 0; i < 64 && 2.0f * half / s < 4.0f; ++i) s *= 0.5f;
  valueStep = s;
}

// Finds the first and last line on each axis as multiples of the minor step, with one extra at
// each end. Truncation goes towards zero, so on the negative side it can land inside the view, and
// the extra line covers that gap.
void CurveEditorCanvas::ComputeGridRange(int& firstFrame, int& lastFrame, float& firstValue, float& lastValue,
                                         int frameStep, float valueStep) const {
  const int q = std::max(frameStep / 5, 1);
  const double low = std::trunc((static_cast<double>(m_viewCenterTime) - m_viewHalfTime) * m_fps / q);
  const double high = std::trunc((static_cast<double>(m_viewCenterTime) + m_viewHalfTime) * m_fps / q);
  // For 0 to 10 seconds at 30 frames per second and a step of 50, q is 10, low is 0 and high is
  // 30, so the lines run from frame -10 to 310.
  firstFrame = ClampToInt(std::trunc(low * frameStep / 5) - q);
  lastFrame = ClampToInt(std::trunc(high * frameStep / 5) + q);
  const float minor = valueStep / 5.0f;
  // A centre of 0 with a half span of 15 and a value step of 5 has a minor step of 1, so the lines
  // run from -16 to 16.
  firstValue = std::trunc((m_viewCenterValue - m_viewHalfValue) / minor - 1.0f) * minor;
  lastValue = std::trunc((m_viewCenterValue + m_viewHalfValue) / minor + 1.0f) * minor;
}

// Rebuilds the lines that painting and snapping both read. They follow from the view's centre, its
// spans and the frame rate, so code that changes the centre or the spans has to call this
// afterwards.
void CurveEditorCanvas::UpdateGrid() {
  m_verticalLines.clear();
  m_horizontalLines.clear();
  int frameStep = 5;
  float valueStep = 1.0f;
  ChooseGridSteps(frameStep, valueStep);
  int firstFrame = 0, lastFrame = 0;
  float firstValue = 0.0f, lastValue = 0.0f;
  ComputeGridRange(firstFrame, lastFrame, firstValue, lastValue, frameStep, valueStep);

  const float bottom = m_viewCenterValue - m_viewHalfValue;
  const float top = m_viewCenterValue + m_viewHalfValue;
  const int q = std::max(frameStep / 5, 1);
  // Counted in 64 bits, since the difference of two clamped frames can reach 4e9, which does not
  // fit in an int.
  const int64_t lineCount = (static_cast<int64_t>(lastFrame) - firstFrame) / q + 1;
  const bool framesFit = std::abs(static_cast<double>(firstFrame)) < kLargestGridFrame &&
                         std::abs(static_cast<double>(lastFrame)) < kLargestGridFrame;
  // When the range is too large the vertical lines are left out altogether; the horizontal ones
  // are still built.
  if (framesFit && lineCount <= kMaxGridLines) {
    for (int64_t f = firstFrame; f <= lastFrame; f += q) {
      const float x = static_cast<float>(f) / m_fps;
      // The frames are multiples of q, so one line in five is major and gets a label: with a step
      // of 50, frames 0 and 50 are major and 10 to 40 are minor.
      const bool major = f % frameStep == 0;
      m_verticalLines.push_back(
          {x, bottom, x, top, major ? FormatLabel("%.0f", static_cast<double>(f)) : wxString(), major});
    }
  }

  // Written as a negation so that NaN bounds also leave without horizontal lines.
  if (!(firstValue <= lastValue)) return;
  // Major values are recognised in thousandths with a small tolerance, because float multiples of
  // the minor step are rarely exact. For a step of 0.5, d is 500: the line at 1.5 gives 1500 and
  // is major, the one at 1.6 leaves 100 and is minor. The minimum of 1 keeps fmod from dividing by
  // zero.
  const double d = std::max(std::trunc(static_cast<double>(valueStep) * 1000.0 + 0.5), 1.0);
  const double tol = d * 0.001;
  const float minor = valueStep / 5.0f;
  const float left = m_viewCenterTime - m_viewHalfTime;
  const float right = m_viewCenterTime + m_viewHalfTime;
  // Each value is computed from the index rather than by repeated addition, so rounding errors do
  // not pile up. The cap also ends the loop when the minor step is too small to change a large
  // float value.
  for (int i = 0; i < kMaxGridLines; ++i) {
    const float y = firstValue + static_cast<float>(i) * minor;
    if (!(y <= lastValue)) break;
    const double thousandths = static_cast<double>(y) * 1000.0;
    const double r = std::abs(std::trunc(y > 0.0f ? thousandths + 0.5 : thousandths - 0.5));
    const bool major = std::fmod(r, d) < tol;
    m_horizontalLines.push_back({left, y, right, y, major ? FormatLabel("%0.2f", y) : wxString(), major});
  }
}

namespace {

// Moves the position to the nearer neighbouring line if that is closer than the threshold, which
// is in time or value units, not pixels. The lines must be in ascending order, as UpdateGrid
// builds them. Between lines at 10 and 20 with a threshold of 3, 12 becomes 10 while 15 stays.
void SnapToLines(float& position, float threshold, const std::vector<GridLine>& lines, bool vertical) {
  if (lines.size() < 2) return;
  float lower = -32767.0f;
  float upper = 32767.0f;
  for (size_t i = 1; i < lines.size(); ++i) {
    const float at = vertical ? lines[i].x0 : lines[i].y0;
    if (at > position) {
      upper = at;
      lower = vertical ? lines[i - 1].x0 : lines[i - 1].y0;
      break;
    }
  }
  const float du = upper - position;
  const float dl = position - lower;
  if (du > dl) {
    if (dl < threshold) position = lower;
  } else if (du < threshold) {
    position = upper;
  }
}

}  // namespace

void CurveEditorCanvas::SnapTimeToGrid(float& time, float threshold) const {
  SnapToLines(time, threshold, m_verticalLines, true);
}

void CurveEditorCanvas::SnapValueToGrid(float& value, float threshold) const {
  SnapToLines(value, threshold, m_horizontalLines, false);
}

// Turning the wheel back widens both spans by a fifth, turning it forward undoes that. The zoom
// keeps the view's centre, not the point under the pointer.
void CurveEditorCanvas::OnMouseWheel(wxMouseEvent& event) {
  if (event.GetWheelRotation() < 0)
    SetZoom(m_viewHalfTime * 1.2f, m_viewHalfValue * 1.2f);
  else
    SetZoom(m_viewHalfTime / 1.2f, m_viewHalfValue / 1.2f);
  UpdateGrid();
}

// Pan measures from this anchor, so it has to be set at the press; otherwise the first movement
// would make the view jump.
void CurveEditorCanvas::OnMiddleDown(wxMouseEvent& event) {
  m_panAnchorX = event.GetX();
  m_panAnchorY = event.GetY();
}

// Shifts the view so that the content follows the pointer. With a plot half width of 147.5 pixels
// and a half span of 5 seconds, a drag of 59 pixels to the right lowers the centre time by 0.4 * 5
// = 2. The value's sign is opposite because rows grow downwards.
void CurveEditorCanvas::Pan(wxMouseEvent& event) {
  if (!event.MiddleIsDown()) return;
  const float dt = static_cast<float>(event.GetX() - m_panAnchorX) / HalfWidth() * m_viewHalfTime;
  const float dv = static_cast<float>(event.GetY() - m_panAnchorY) / HalfHeight() * m_viewHalfValue;
  // The anchor moves along, so the next call adds only the movement since this one.
  m_panAnchorX = event.GetX();
  m_panAnchorY = event.GetY();
  const float centerTime = m_viewCenterTime - dt;
  const float centerValue = m_viewCenterValue + dv;
  if (std::isfinite(centerTime)) m_viewCenterTime = centerTime;
  if (std::isfinite(centerValue)) m_viewCenterValue = centerValue;
  UpdateGrid();
}

namespace {

const wxPen& GridPen(bool major) {
  static const wxPen majorPen(wxColour(171, 171, 171), 2);
  static const wxPen minorPen(wxColour(171, 171, 171), 1);
  return major ? majorPen : minorPen;
}

}  // namespace

// Draws from back to front, so the order decides what covers what: grid, curves, frame, time
// markers, shading, and the selection rectangle on top.
void CurveEditorCanvas::Paint(wxDC& dc) {
  dc.SetBackground(wxBrush(wxColour(197, 197, 197)));
  dc.Clear();
  const wxSize client = GetClientSize();
  // A window with no room for a plot shows only the background.
  if (client.x - m_marginLeft <= 0 || PlotBottom() <= 0) return;
  dc.SetFont(m_labelFont);
  DrawGrid(dc);
  for (CurveTrack* track : m_tracks)
    if (track) track->Draw(dc, *this, m_showValues, m_showDiscretization);
  DrawPlotFrame(dc);
  DrawTimeMarkers(dc);
  if (!m_tracks.empty()) {
    // The shading brush is translucent, which needs a graphics context. The wrapper owns the
    // context and finishes its drawing at the end of this block, before the selection rectangle is
    // drawn. Without a usable context the shading is skipped.
    wxGCDC shading(wxGraphicsContext::CreateFromUnknownDC(dc));
    if (shading.IsOk()) ShadeOutsideRange(shading);
  }
  if (m_mode == EDIT_SELECT && m_dragging) {
    dc.SetPen(wxPen(wxColour(99, 99, 99), 1, wxPENSTYLE_DOT));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // From the corner nearest the origin: a drag up or left gives negative
    // sizes, which the toolkit does not draw.
    dc.DrawRectangle(std::min(m_dragX, m_mouseX), std::min(m_dragY, m_mouseY), std::abs(m_mouseX - m_dragX),
                     std::abs(m_mouseY - m_dragY));
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
  }
}

// The lines are stored in time and value units and converted to pixels here, so resizing the
// window needs no new grid.
void CurveEditorCanvas::DrawGrid(wxDC& dc) {
  dc.SetTextForeground(*wxBLACK);
  const int bottom = PlotBottom();
  for (const GridLine& line : m_verticalLines) {
    dc.SetPen(GridPen(line.major));
    DrawCurveLine(dc, line.x0, line.y0, line.x1, line.y1);
    if (line.label.empty()) continue;
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(line.label, &tw, &th);
    dc.DrawText(line.label, TimeToPixelX(line.x0) - tw / 2, bottom);
  }
  for (const GridLine& line : m_horizontalLines) {
    dc.SetPen(GridPen(line.major));
    DrawCurveLine(dc, line.x0, line.y0, line.x1, line.y1);
    if (line.label.empty()) continue;
    wxCoord tw = 0, th = 0;
    dc.GetTextExtent(line.label, &tw, &th);
    // Labels are right-aligned against the value axis; one wider than the margin starts at the
    // window's edge and runs into the plot.
    dc.DrawText(line.label, std::max(0, m_marginLeft - tw), ValueToPixelY(line.y0) - th / 2);
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
}

void CurveEditorCanvas::DrawPlotFrame(wxDC& dc) {
  const int w = GetClientWidth();
  const int bottom = PlotBottom();
  dc.SetPen(wxPen(wxColour(31, 31, 31), 1));
  dc.DrawLine(m_marginLeft, 0, m_marginLeft, bottom);
  dc.DrawLine(m_marginLeft, bottom, w, bottom);
  dc.DrawLine(m_marginLeft, 0, w, 0);
  // The last column inside the client area is w - 1; a line at w would not be visible.
  dc.DrawLine(w - 1, 0, w - 1, bottom);
  dc.SetPen(*wxTRANSPARENT_PEN);
}

// Places a circle on each curve at the height the track evaluates to at its marker time. The pen
// left by DrawPlotFrame is transparent, so the circles have no outline.
void CurveEditorCanvas::DrawTimeMarkers(wxDC& dc) {
  for (CurveTrack* track : m_tracks)
    if (track) DrawCircleAt(dc, track->m_markerTime, track->Evaluate(track->m_markerTime, false), 5);
}

// Only the first track's range is shaded, whatever the other tracks hold.
void CurveEditorCanvas::ShadeOutsideRange(wxDC& dc) {
  if (m_tracks.empty() || m_tracks.front() == nullptr) return;
  const CurveTrack& track = *m_tracks.front();
  const int w = GetClientWidth();
  const int bottom = PlotBottom();
  dc.SetPen(wxPen(wxColour(49, 49, 49), 1, wxPENSTYLE_DOT));
  dc.SetBrush(wxBrush(wxColour(99, 70, 70, 100)));
  // A range edge beyond the plot shades the plot up to its edge and no
  // further: a rectangle of negative width would cover the value labels.
  const int minX = std::clamp(TimeToPixelX(track.m_rangeMin), m_marginLeft, std::max(w, m_marginLeft));
  // In a plot from pixel 25 to 320, a range end at pixel 400 becomes 320 and shades nothing, while
  // one at 200 shades 200 to 320.
  const int maxX = std::clamp(TimeToPixelX(track.m_rangeMax), m_marginLeft, std::max(w, m_marginLeft));
  if (minX > m_marginLeft) dc.DrawRectangle(m_marginLeft, 0, minX - m_marginLeft, bottom + 1);
  if (maxX < w) dc.DrawRectangle(maxX, 0, w - maxX, bottom);
  dc.SetPen(*wxTRANSPARENT_PEN);
}

// The order of the two contexts matters: the buffer is destroyed first and copies its picture to
// the window then, while the paint context still exists.
void CurveEditorCanvas::OnPaint(wxPaintEvent&) {
  wxPaintDC window(this);
  wxBufferedDC buffer(&window, GetClientSize());
  Paint(buffer);
}

// Asks for a repaint whenever the program goes idle, so changes to tracks or view show up without
// an explicit refresh by the code that made them. Skip lets other idle handling go on.
void CurveEditorCanvas::OnIdle(wxIdleEvent& event) {
  Refresh(false);
  event.Skip();
}
