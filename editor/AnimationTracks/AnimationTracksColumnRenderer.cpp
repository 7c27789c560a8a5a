// The time scale, ruler, event bars and mouse editing of the timeline's
// "Events" column.
#include "AnimationTracks/AnimationTracksColumnRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <wx/dc.h>
#include <wx/fontenum.h>
#include <wx/sizer.h>

#include "AnimationTracks/AnimationTracksModel.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "Components/ArrayProperties.h"

int64_t CAnimationTracksColumnRenderer::sLeftDrag = 0;
int64_t CAnimationTracksColumnRenderer::sRightDrag = 0;

namespace {

int ClampToInt(int64_t value, int64_t low, int64_t high) {
  return static_cast<int>(std::clamp(value, low, high));
}

// Times stay within what an int holds whatever the drag adds.
int ClampTime(int64_t value) { return ClampToInt(value, INT_MIN, INT_MAX); }

const wxColour kRulerColour(255, 255, 184);
const wxColour kRulerOutline(40, 12, 12);
const wxColour kTickColour(90, 80, 60);
const wxColour kBandColour(220, 220, 220);
const wxColour kEventColour(80, 80, 80);
const wxColour kSelectedEventColour(255, 0, 0);
const wxColour kCursorColour(128, 10, 10);

}  // namespace

CAnimationTracksColumnRenderer::CAnimationTracksColumnRenderer(CAnimationTracksViewCtrl* control)
    : wxDataViewCustomRenderer("void*", wxDATAVIEW_CELL_ACTIVATABLE),
      m_control(control),
      m_model(control != nullptr ? control->GetModel() : nullptr) {}

bool CAnimationTracksColumnRenderer::SetValue(const wxVariant& value) {
  const TTrackData* data = value.GetType() == "void*" ? static_cast<TTrackData*>(value.GetVoidPtr()) : nullptr;
  m_row = data != nullptr ? *data : TTrackData();
  return true;
}

bool CAnimationTracksColumnRenderer::GetValue(wxVariant& value) const {
  (void)value;
  return false;
}

wxSize CAnimationTracksColumnRenderer::GetSize() const {
  return wxSize(m_contentWidth, m_row.header ? kHeaderHeight : kRowHeight);
}

bool CAnimationTracksColumnRenderer::ActivateCell(const wxRect& cell, wxDataViewModel* model,
                                                  const wxDataViewItem& item, unsigned int column,
                                                  const wxMouseEvent* mouseEvent) {
  (void)cell;
  (void)model;
  (void)item;
  (void)column;
  if (mouseEvent == nullptr || m_control == nullptr) return false;
  m_control->PressAtPointer(wxEVT_LEFT_DOWN);
  return true;
}

int CAnimationTracksColumnRenderer::TimeToX(int64_t t) const {
  return ClampToInt(t * m_zoom / kTickTime + m_scroll, -kMaxPixel, kMaxPixel);
}

float CAnimationTracksColumnRenderer::XToTime(int x) const {
  return static_cast<float>((static_cast<double>(x) - m_scroll) * kTickTime / m_zoom);
}

float CAnimationTracksColumnRenderer::XToDuration(int dx) const {
  return static_cast<float>(static_cast<double>(dx) * kTickTime / m_zoom);
}

int CAnimationTracksColumnRenderer::ToCellX(int clientX) const {
  if (m_control == nullptr) return clientX - kCellMargin;
  return clientX + m_control->GetHorizontalScrollPosition() - m_control->GetColumnZeroWidth() - kCellMargin;
}

int CAnimationTracksColumnRenderer::GetContentWidth() const {
  const int64_t firstTick = -static_cast<int64_t>(m_scroll) / m_zoom;
  return ClampToInt((m_tickCount - firstTick + 1) * m_zoom, 0, kMaxPixel);
}

int CAnimationTracksColumnRenderer::GetVisibleWidth() const {
  if (m_control == nullptr) return 0;
  wxSizer* sizer = m_model != nullptr ? m_model->GetTimelineSizer() : nullptr;
  const int width = sizer != nullptr ? sizer->GetSize().x : m_control->GetClientSize().x;
  return width - m_control->GetColumnZeroWidth();
}

void CAnimationTracksColumnRenderer::SetLength(int ms) {
  const bool changed = ms != m_length;
  m_length = ms;
  m_tickCount = ms / kTickTime;
  if (changed && m_control != nullptr) m_control->Refresh();
}

void CAnimationTracksColumnRenderer::ResetLength(int ms) {
  m_length = ms;
  m_tickCount = ms / kTickTime;
  m_zoomStep = 2;
  m_zoom = 50;
  m_scroll = 0;
  FitZoom();
}

void CAnimationTracksColumnRenderer::FitZoom() {
  if (m_length < 1) return;
  const int64_t zoom = static_cast<int64_t>(GetVisibleWidth()) * kTickTime / m_length;
  m_zoom = ClampToInt(zoom, m_minZoom, m_maxZoom);
  ClampScroll();
}

void CAnimationTracksColumnRenderer::SetZoom(int zoom) {
  m_zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
  ClampScroll();
}

bool CAnimationTracksColumnRenderer::SetCursorTime(int ms) {
  const int previous = m_cursorTime;
  m_cursorTime = ms;
  if (m_cursorTime < 0) m_cursorTime = 0;
  if (m_cursorTime >= m_length) m_cursorTime = m_length - 1;
  return m_cursorTime != previous;
}

void CAnimationTracksColumnRenderer::ClampScroll() {
  const int64_t visible = GetVisibleWidth();
  const int64_t total = static_cast<int64_t>(m_tickCount) * m_zoom;
  int64_t offset = 0;
  const int span = m_control != nullptr ? m_control->GetHorizontalScrollSpan() : 0;
  if (span > 0) offset = (total - visible) * m_control->GetHorizontalScrollPosition() / span;
  int64_t scroll = m_scroll;
  if (scroll < visible - 2 - total + offset) scroll = visible - 2 - total + offset;
  if (scroll > 0) scroll = 0;
  m_scroll = ClampToInt(scroll, -kMaxPixel, 0);
}

void CAnimationTracksColumnRenderer::SetScroll(int scroll) {
  m_scroll = scroll;
  ClampScroll();
}

int CAnimationTracksColumnRenderer::LabelStep(int labelWidth) const {
  int step = (labelWidth + 4) / m_zoom + 1;
  // A label wider than 20 ticks still gets one at every major tick.
  if (step >= kMajorTicks) return kMajorTicks;
  while (kMajorTicks % step != 0) ++step;
  return step;
}

wxFont CAnimationTracksColumnRenderer::RulerFont() {
  static const wxString face =
      wxFontEnumerator::IsValidFacename("Courier 10 Pitch") ? wxString("Courier 10 Pitch") : wxString();
  if (face.empty()) return wxFont(9, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
  return wxFont(9, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, face);
}

void CAnimationTracksColumnRenderer::VisibleCellRange(int& left, int& right) const {
  const int clientWidth = m_control != nullptr ? m_control->GetClientSize().x : 0;
  if (clientWidth <= 0) {
    left = 0;
    right = m_contentWidth;
    return;
  }
  left = ToCellX(0) - 2;
  right = ToCellX(clientWidth) + 2;
}

bool CAnimationTracksColumnRenderer::Render(wxRect cell, wxDC* dc, int state) {
  (void)state;
  if (dc == nullptr) return true;
  if (m_row.header)
    RenderRuler(cell, *dc);
  else
    RenderTrack(cell, *dc);
  RenderCursor(cell, *dc);
  return true;
}

void CAnimationTracksColumnRenderer::RenderRuler(const wxRect& cell, wxDC& dc) {
  const int x0 = cell.x;
  const int y0 = cell.y;
  const int h = cell.height;
  dc.SetFont(RulerFont());
  const wxSize label = dc.GetTextExtent("0000");
  const int step = LabelStep(label.x);
  int64_t first = -static_cast<int64_t>(m_scroll) / m_zoom;
  if (m_scroll % m_zoom != 0) ++first;

  int visibleLeft = 0;
  int visibleRight = 0;
  VisibleCellRange(visibleLeft, visibleRight);
  // The ruler's right outline lies beyond the visible part when the ruler does.
  const int64_t width = std::min<int64_t>((m_tickCount - first + 1) * m_zoom, std::max(visibleRight, 0) + 2);
  dc.SetPen(wxPen(kRulerOutline, 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(kRulerColour));
  if (width > 0) dc.DrawRectangle(x0, y0, static_cast<int>(width), h);

  dc.SetTextForeground(*wxBLACK);
  dc.SetPen(wxPen(kTickColour, 1, wxPENSTYLE_SOLID));
  // The first tick whose label can reach into the visible part.
  const int64_t firstVisible = (static_cast<int64_t>(visibleLeft) - label.x - 4 - m_scroll) / m_zoom;
  const int64_t end = static_cast<int64_t>(x0) + 1 + m_contentWidth;
  for (int64_t j = std::max(first, firstVisible); j <= m_tickCount; ++j) {
    const int64_t x = static_cast<int64_t>(x0) + 1 + TimeToX(kTickTime * j);
    if (x >= end || x > static_cast<int64_t>(x0) + visibleRight) break;
    const int xi = static_cast<int>(x);
    const bool major = j % kMajorTicks == 0;
    if (major) {
      if (xi >= 2) dc.DrawLine(xi - 1, y0 + 1, xi - 1, y0 + h / 2);
      if (xi + 1 < x0 + m_contentWidth - 1) dc.DrawLine(xi + 1, y0 + 1, xi + 1, y0 + h / 2);
      dc.DrawLine(xi, y0 + 1, xi, y0 + h / 2);
    } else {
      const bool longTick = step == 1 ? j % 2 == 0 : j % step == 0;
      dc.DrawLine(xi, y0 + 1, xi, y0 + (longTick ? 2 * h / 5 : h / 5));
    }
    if (major || step == 1 || j % step == 0) {
      const wxString text = wxString::Format("%lld", static_cast<long long>(kTickTime * j));
      dc.DrawText(text, xi + 1, y0 + h - dc.GetTextExtent(text).y - 1);
    }
  }
}

bool CAnimationTracksColumnRenderer::IsSelectedRow(int index, int type, int parent, int subType) {
  return m_model->GetSelectedTrack() == index && m_model->GetSelectedTrackType() == type &&
         m_model->GetSelectedParentTrack() == parent && m_model->GetSelectedSubTrackType() == subType;
}

void CAnimationTracksColumnRenderer::RenderTrack(const wxRect& cell, wxDC& dc) {
  const int x0 = cell.x;
  const int top = cell.y + 2;
  const int height = cell.height - 4;
  int visibleLeft = 0;
  int visibleRight = 0;
  VisibleCellRange(visibleLeft, visibleRight);
  const int64_t first = -static_cast<int64_t>(m_scroll) / m_zoom;
  const int64_t band = std::min<int64_t>((m_tickCount - first + 1) * m_zoom, std::max(visibleRight, 0));
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(kBandColour));
  if (band > 0) dc.DrawRectangle(x0, top, static_cast<int>(band), height);
  if (m_model == nullptr) return;

  int type = -1;
  int parent = -1;
  int subType = -1;
  const int index = m_model->FindTrackByName(m_row.name, type, parent, subType);
  if (index < 0) return;
  const CArrayProperty* events = m_model->GetTrackEvents(index, type, parent, subType);
  if (events == nullptr) return;
  const int selected = IsSelectedRow(index, type, parent, subType) ? m_model->GetSelectedEvent() : -1;
  const wxBrush normal(kEventColour);
  const wxBrush highlighted(kSelectedEventColour);
  const int count = events->GetElementCount();
  for (int i = 0; i < count; ++i) {
    const int x1 = TimeToX(m_model->GetEventStart(i, events));
    const int x2 = TimeToX(m_model->GetEventEnd(i, events));
    if (x2 < visibleLeft || x1 > visibleRight) continue;
    // Cut to the visible part: the pixels shown stay the same.
    const int left = std::max(x1, visibleLeft - 1);
    const int right = std::min(x2, visibleRight + 1);
    dc.SetBrush(i == selected ? highlighted : normal);
    dc.DrawRectangle(x0 + left, top, right - left + 1, height);
  }
}

void CAnimationTracksColumnRenderer::RenderCursor(const wxRect& cell, wxDC& dc) {
  const int x = TimeToX(m_cursorTime);
  if (x < 0 || x >= m_contentWidth - 1) return;
  dc.SetPen(wxPen(kCursorColour, 1, wxPENSTYLE_SOLID));
  dc.SetBrush(wxBrush(kCursorColour));
  dc.DrawRectangle(cell.x + 1 + x, cell.y - 1, 1, cell.height + 1);
}

bool CAnimationTracksColumnRenderer::OnWheel(const wxMouseEvent& event) {
  const int zoom = m_zoom;
  const int scroll = m_scroll;
  if (event.GetWheelRotation() < 0)
    m_zoom = std::max(m_minZoom, m_zoom - m_zoomStep);
  else
    m_zoom = std::min(m_maxZoom, m_zoom + m_zoomStep);
  if (m_zoom != zoom) ClampScroll();
  return m_zoom != zoom || m_scroll != scroll;
}

bool CAnimationTracksColumnRenderer::ResetMouseState() {
  m_mouseFlags = 0;
  m_moveMode = false;
  m_overlapCycle = -1;
  m_cursorShape = wxCURSOR_ARROW;
  ApplyCursorShape();
  return false;
}

void CAnimationTracksColumnRenderer::ApplyCursorShape() {
  if (m_control != nullptr) m_control->SetCursor(wxCursor(static_cast<wxStockCursor>(m_cursorShape)));
}

bool CAnimationTracksColumnRenderer::OnMouseEvent(const wxMouseEvent& event) {
  if (m_control == nullptr || m_model == nullptr) return false;
  const bool buttonHeld = event.LeftIsDown() || event.RightIsDown();
  wxPoint point = event.GetPosition();
  if (event.Dragging() && m_pressPosition.x != -1) point = m_pressPosition;
  wxDataViewItem item;
  wxDataViewColumn* column = nullptr;
  m_control->HitTest(point, item, column);
  if (column == nullptr || column->GetModelColumn() == 0) return ResetMouseState();
  const TTrackData* data = item.IsOk() ? m_control->GetRowData(item) : nullptr;
  if (data == nullptr) {
    m_pressPosition.x = -1;
    if (!buttonHeld) return false;
    const bool ended = EndEventEdit();
    ResetMouseState();
    return ended;
  }
  m_row = *data;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_LEFT_DOWN) return OnLeftDown(event.GetPosition());
  if (type == wxEVT_LEFT_UP) return OnLeftUp();
  if (type == wxEVT_RIGHT_DOWN) return OnRightDown(event.GetPosition());
  if (type == wxEVT_RIGHT_UP) return OnRightUp();
  if (type == wxEVT_MOTION) return OnMotion(event);
  if (type == wxEVT_LEAVE_WINDOW) return ResetMouseState();
  return false;
}

bool CAnimationTracksColumnRenderer::SetCursorFromX(int x) {
  const float time = XToTime(x);
  return SetCursorTime(static_cast<int>(std::clamp(time, static_cast<float>(INT_MIN), 2147483520.0f)));
}

bool CAnimationTracksColumnRenderer::IsOverEditedEvent(int x) {
  int type = -1;
  int parent = -1;
  int subType = -1;
  const int index = m_model->FindTrackByName(m_row.name, type, parent, subType);
  if (index < 0 || !IsSelectedRow(index, type, parent, subType)) return false;
  return TimeToX(m_workStart) <= x && x < TimeToX(m_workEnd);
}

bool CAnimationTracksColumnRenderer::OnLeftDown(const wxPoint& position) {
  m_mouseFlags |= MOUSE_LEFT;
  m_pressPosition = position;
  m_pressX = m_lastX = ToCellX(position.x);
  if (m_row.header) return SetCursorFromX(m_pressX);
  m_moveMode = IsOverEditedEvent(m_pressX);
  return false;
}

int CAnimationTracksColumnRenderer::PickEvent(bool select) {
  int type = -1;
  int parent = -1;
  int subType = -1;
  const int index = m_model->FindTrackByName(m_row.name, type, parent, subType);
  if (index < 0) return -1;
  if (select && !IsSelectedRow(index, type, parent, subType)) m_model->SetSelectedTrack(index, type, parent, subType);
  const CArrayProperty* events = m_model->GetTrackEvents(index, type, parent, subType);
  if (events == nullptr) return -1;
  std::vector<int> hits;
  const int count = events->GetElementCount();
  for (int i = 0; i < count; ++i) {
    if (TimeToX(m_model->GetEventStart(i, events)) <= m_lastX && m_lastX < TimeToX(m_model->GetEventEnd(i, events)))
      hits.push_back(i);
  }
  if (hits.empty()) return -1;
  m_overlapCycle = (m_overlapCycle + 1) % static_cast<int>(hits.size());
  if (m_overlapCycle < 0) m_overlapCycle = 0;
  return hits[static_cast<size_t>(m_overlapCycle)];
}

void CAnimationTracksColumnRenderer::BeginEventEdit(int event) {
  m_editing = true;
  m_workEnd = m_model->GetSelectedTrackEventEnd(event);
  m_workStart = m_model->GetSelectedTrackEventStart(event);
  m_model->SelectEvent(event);
}

bool CAnimationTracksColumnRenderer::EndEventEdit() {
  if (!m_editing) return false;
  m_cursorShape = wxCURSOR_ARROW;
  ApplyCursorShape();
  ResetEventEdit();
  return true;
}

void CAnimationTracksColumnRenderer::ResetEventEdit() {
  m_editing = false;
  m_moveMode = false;
  if (m_model != nullptr) m_model->SelectEvent(-1);
}

void CAnimationTracksColumnRenderer::SyncEditFromModel() {
  if (!m_editing || m_model == nullptr) return;
  const int event = m_model->GetSelectedEvent();
  const int start = m_model->GetSelectedTrackEventStart(event);
  const int end = m_model->GetSelectedTrackEventEnd(event);
  if (start == m_workStart && end == m_workEnd) return;
  m_workStart = start;
  m_workEnd = end;
  if (m_control != nullptr) m_control->Refresh();
}

void CAnimationTracksColumnRenderer::CommitEventEdit() {
  m_model->SetSelectedTrackEventStart(m_model->GetSelectedEvent(), m_workStart);
  // An ordered model may have moved the event; its selected event follows it.
  m_model->SetSelectedTrackEventEnd(m_model->GetSelectedEvent(), m_workEnd);
  m_model->ShowSelectedEventProperties();
}

void CAnimationTracksColumnRenderer::OrderWorkingInterval() {
  if (m_workEnd < m_workStart) std::swap(m_workStart, m_workEnd);
}

void CAnimationTracksColumnRenderer::MoveEdge(int64_t& accumulator) {
  const int64_t whole = accumulator / m_zoom;
  if (m_mouseFlags & MOUSE_START_EDGE) {
    m_workStart = ClampTime(std::max<int64_t>(0, m_workStart + whole));
    if (m_workStart > m_workEnd) {
      std::swap(m_workStart, m_workEnd);
      m_mouseFlags = (m_mouseFlags & ~MOUSE_START_EDGE) | MOUSE_END_EDGE;
    }
  } else if (m_mouseFlags & MOUSE_END_EDGE) {
    m_workEnd = ClampTime(std::min<int64_t>(m_length, m_workEnd + whole));
    if (m_workEnd < m_workStart) {
      std::swap(m_workStart, m_workEnd);
      m_mouseFlags = (m_mouseFlags & ~MOUSE_END_EDGE) | MOUSE_START_EDGE;
    }
  } else {
    int64_t start = m_workStart + whole;
    int64_t end = m_workEnd + whole;
    if (end > m_length) {
      start -= end - m_length;
      end = m_length;
    }
    if (start < 0) {
      end -= start;
      start = 0;
    }
    m_workStart = ClampTime(start);
    m_workEnd = ClampTime(end);
  }
  accumulator -= whole * m_zoom;
}

bool CAnimationTracksColumnRenderer::OnMotion(const wxMouseEvent& event) {
  const int x = ToCellX(event.GetX());
  const int dx = x - m_lastX;
  if (dx == 0) return false;
  const bool left = event.LeftIsDown();
  const bool right = event.RightIsDown();
  if (left) {
    if (m_row.header) {
      SetCursorFromX(x);
    } else if (m_editing) {
      sLeftDrag += static_cast<int64_t>(dx) * kTickTime;
      if ((m_mouseFlags & (MOUSE_START_EDGE | MOUSE_END_EDGE)) != 0 || m_moveMode) {
        MoveEdge(sLeftDrag);
        CommitEventEdit();
      }
    }
  } else if (right) {
    if (m_row.header) {
      SetScroll(m_scroll + dx);
    } else if (m_editing) {
      sRightDrag += static_cast<int64_t>(dx) * kTickTime;
      if ((m_mouseFlags & (MOUSE_START_EDGE | MOUSE_END_EDGE)) == 0) {
        const bool endAhead = (static_cast<int64_t>(m_workEnd) - m_workStart) * m_zoom + sRightDrag >= 0;
        m_mouseFlags |= endAhead ? MOUSE_END_EDGE : MOUSE_START_EDGE;
      }
      MoveEdge(sRightDrag);
      CommitEventEdit();
    }
  } else {
    m_cursorShape = wxCURSOR_ARROW;
    m_mouseFlags &= ~(MOUSE_START_EDGE | MOUSE_END_EDGE);
    if (!m_row.header && m_editing) {
      const int startX = TimeToX(m_workStart);
      const int endX = TimeToX(m_workEnd);
      if (startX - kEdgeZone < x && x < startX + kEdgeZone) m_mouseFlags |= MOUSE_START_EDGE;
      if (endX - kEdgeZone <= x && x < endX + kEdgeZone) m_mouseFlags |= MOUSE_END_EDGE;
      if (m_mouseFlags & (MOUSE_START_EDGE | MOUSE_END_EDGE)) m_cursorShape = wxCURSOR_SIZEWE;
    }
  }
  m_lastX = x;
  if (m_lastX != m_pressX && (m_mouseFlags & MOUSE_LEFT)) m_mouseFlags |= MOUSE_MOVED;
  ApplyCursorShape();
  if (!left) m_mouseFlags &= ~MOUSE_LEFT;
  if (!right) m_mouseFlags &= ~MOUSE_RIGHT;
  return left || right;
}

bool CAnimationTracksColumnRenderer::OnLeftUp() {
  bool result = false;
  if (!m_row.header) {
    if (m_editing) {
      OrderWorkingInterval();
      CommitEventEdit();
    }
    if ((m_mouseFlags & MOUSE_MOVED) == 0) {
      result = EndEventEdit();
      const int event = PickEvent(true);
      if (event >= 0) {
        BeginEventEdit(event);
        result = true;
      } else {
        m_overlapCycle = -1;
      }
    }
  }
  if (m_editing && (m_mouseFlags & MOUSE_MOVED) && (m_mouseFlags & MOUSE_LEFT)) m_model->OnEventsEdited();
  m_mouseFlags &= ~(MOUSE_LEFT | MOUSE_MOVED);
  m_moveMode = false;
  m_cursorShape = wxCURSOR_ARROW;
  ApplyCursorShape();
  return result;
}

bool CAnimationTracksColumnRenderer::OnRightDown(const wxPoint& position) {
  m_mouseFlags |= MOUSE_RIGHT;
  m_pressPosition = position;
  m_pressX = m_lastX = ToCellX(position.x);
  if (m_row.header) return false;
  EndEventEdit();
  const float time = std::clamp(XToTime(m_pressX), 0.0f, 2147483520.0f);
  const int t = std::min(static_cast<int>(time), INT_MAX - 1);
  m_model->SelectTrackByName(m_row.name, false);
  BeginEventEdit(m_model->AddEvent(t, t + 1));
  m_overlapCycle = 0;
  return true;
}

bool CAnimationTracksColumnRenderer::OnRightUp() {
  m_mouseFlags &= ~(MOUSE_RIGHT | MOUSE_MOVED);
  if (!m_row.header && m_editing) OrderWorkingInterval();
  return false;
}
