// How the curve model draws itself on the curve editor canvas.
#include <algorithm>
#include <cmath>

#include <wx/dc.h>
#include <wx/pen.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveTrack.h"

namespace {

// The most lines one segment is drawn with, however long it is against the view.
constexpr float kMaxSegmentLines = 100000.0f;

// The pens in these helpers are function-local statics, so they are built at the first call and
// not at program load, when the toolkit's stock colours may not exist yet.
const wxPen& KeyPen(bool selected) {
  static const wxPen unselected(wxColour(85, 85, 85), 2);
  static const wxPen chosen(wxColour(255, 255, 255), 1);
  return selected ? chosen : unselected;
}
const wxPen& TangentLinePen() {
  static const wxPen pen(*wxBLACK, 1);
  return pen;
}
const wxPen& HandleBoxPen() {
  static const wxPen pen(*wxBLACK, 3);
  return pen;
}
const wxPen& DiscretePen() {
  static const wxPen pen(wxColour(255, 255, 255), 1);
  return pen;
}

// The member pointer picks the field, so times and values share one loop. With no keys the result
// stays (32767, -32767), a minimum above its maximum, so callers must expect an inverted pair.
std::pair<float, float> Bounds(const std::vector<CurveKey*>& keys, float CurveKey::*field) {
  std::pair<float, float> bounds(32767.0f, -32767.0f);
  for (const CurveKey* key : keys) {
    if (key->*field < bounds.first) bounds.first = key->*field;
    if (key->*field > bounds.second) bounds.second = key->*field;
  }
  return bounds;
}

}  // namespace

// Draws the segment from m_key to the key after it with whatever pen the caller has set. Without
// both ends there is nothing to draw.
void Curve::Draw(wxDC& dc, const CurveEditorCanvas& canvas) {
  const CurveKey* k = m_key;
  const CurveKey* n = Next();
  if (k == nullptr || n == nullptr) return;
  // Segments wholly to the right or left of the view are skipped. One that begins before the view
  // and ends after it passes both tests and is drawn.
  if (k->m_time > canvas.m_viewCenterTime + canvas.m_viewHalfTime) return;
  if (n->m_time < canvas.m_viewCenterTime - canvas.m_viewHalfTime) return;
  const float dt = n->m_time - k->m_time;
  // The line count grows with the square of the duration and with the zoom: a 2 second segment in
  // a view of half width 1 gets 4 / 1 * 50 = 200 lines, and 50 lines at half width 4.
  const float steps = std::fabs(dt * dt) / canvas.m_viewHalfTime * 0.5f * 100.0f;
  // NaN or huge counts (bad keys, narrow views) stay within the bound.
  m_steps = steps >= 1.0f ? static_cast<int>(std::min(steps, kMaxSegmentLines)) : 1;
  // A step on either side of the segment is enough: the value is held up to the next key's time,
  // then jumps vertically.
  if (n->m_left.m_type == TANGENT_STEP || k->m_right.m_type == TANGENT_STEP) {
    canvas.DrawCurveLine(dc, k->m_time, k->m_value, n->m_time, k->m_value);
    canvas.DrawCurveLine(dc, n->m_time, k->m_value, n->m_time, n->m_value);
    return;
  }
  // Both sides must be linear for a single line; with only one linear side the segment is sampled
  // below.
  if (n->m_left.m_type == TANGENT_LINEAR && k->m_right.m_type == TANGENT_LINEAR) {
    canvas.DrawCurveLine(dc, k->m_time, k->m_value, n->m_time, n->m_value);
    return;
  }
  const float h = dt / static_cast<float>(m_steps);
  const float g = 1.0f / static_cast<float>(m_steps);
  float x = k->m_time;
  float y = k->m_value;
  float u = 0.0f;
  for (int i = 1; i <= m_steps; ++i) {
    const float x1 = x + h;
    u += g;
    // The last line ends on the next key's own value, because the summed u may miss 1 by rounding
    // and would leave a gap at the key.
    const float y1 = i == m_steps ? n->m_value : EvaluateLocal(u);
    canvas.DrawCurveLine(dc, x, y, x1, y1);
    x = x1;
    y = y1;
  }
}

// Paints in layers: the flat extensions, the segments, then handles and key boxes on top of them,
// and last the discretized curve if asked for.
void CurveTrack::Draw(wxDC& dc, const CurveEditorCanvas& canvas, bool showValues, bool showDiscretization) {
  if (m_extensionPen) dc.SetPen(*m_extensionPen);
  if (m_hasRange && !m_keys.empty()) {
    const CurveKey* first = m_keys.front();
    const CurveKey* last = m_keys.back();
    if (!m_hideLeadIn && first->m_time > m_rangeMin) {
      // The flat line starts one pixel inside the plot or at the range's start, whichever is
      // later, so it does not cross the value labels.
      const float x0 = std::max(canvas.PixelXToTime(canvas.GetMarginLeft() + 1), m_rangeMin);
      canvas.DrawCurveLine(dc, x0, first->m_value, first->m_time, first->m_value);
    }
    if (!m_hideLeadOut && last->m_time < m_rangeMax) {
      const float x1 = std::min(canvas.PixelXToTime(canvas.GetClientWidth() - 1), m_rangeMax);
      canvas.DrawCurveLine(dc, last->m_time, last->m_value, x1, last->m_value);
    }
  }
  if (m_curvePen) dc.SetPen(*m_curvePen);
  for (CurveKey* key : m_keys)
    if (key->m_segment) key->m_segment->Draw(dc, canvas);
  for (size_t i = 0; i < m_keys.size(); ++i) {
    const CurveKey* key = m_keys[i];
    if (key->m_selected != 0) {
      // The first key has no segment on its left and the last none on its right, so those handles
      // are not shown even when their type is Bezier.
      const bool leftHandle = i != 0 && key->m_left.m_type == TANGENT_BEZIER;
      const bool rightHandle = i + 1 != m_keys.size() && key->m_right.m_type == TANGENT_BEZIER;
      const float lx = key->m_time + key->m_left.m_dx, ly = key->m_value + key->m_left.m_dy;
      const float rx = key->m_time + key->m_right.m_dx, ry = key->m_value + key->m_right.m_dy;
      dc.SetPen(TangentLinePen());
      if (leftHandle) canvas.DrawCurveLine(dc, key->m_time, key->m_value, lx, ly);
      if (rightHandle) canvas.DrawCurveLine(dc, key->m_time, key->m_value, rx, ry);
      dc.SetPen(HandleBoxPen());
      if (leftHandle) canvas.DrawKeyBox(dc, lx, ly, 3);
      if (rightHandle) canvas.DrawKeyBox(dc, rx, ry, 3);
    }
    dc.SetPen(KeyPen(key->m_selected != 0));
    canvas.DrawKeyBox(dc, key->m_time, key->m_value, 5);
    // Times are labelled in frames: a key at 1.5 seconds with value 2 reads "(45.00 , 2.00)" at 30
    // frames per second.
    if (showValues)
      canvas.DrawLabel(dc, key->m_time, key->m_value,
                       wxString::Format("(%.2f , %.2f)", key->m_time * canvas.m_fps, key->m_value));
  }
  if (showDiscretization) {
    dc.SetPen(DiscretePen());
    for (CurveKey* key : m_discreteKeys) {
      if (key->m_segment) key->m_segment->Draw(dc, canvas);
      canvas.DrawCheckMarkAt(dc, key->m_time, key->m_value, 5);
    }
  }
  dc.SetPen(*wxTRANSPARENT_PEN);
}

std::pair<float, float> CurveTrack::GetTimeBounds() const { return Bounds(m_keys, &CurveKey::m_time); }

std::pair<float, float> CurveTrack::GetValueBounds() const { return Bounds(m_keys, &CurveKey::m_value); }
