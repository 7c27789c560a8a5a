// The four-way splitter: layout of the panes from the sash fractions, hit
// testing, dragging with tracker lines or live update, painting through the
// native renderer, and the sash notifications.
#include "WxEx/wxFourWaySplitter.h"

#include <algorithm>
#include <cstdint>

#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/popupwin.h>
#include <wx/renderer.h>
#include <wx/toplevel.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxFourWaySplitterEvent, wxNotifyEvent);
wxIMPLEMENT_DYNAMIC_CLASS(wxFourWaySplitter, wxWindow);

wxDEFINE_EVENT(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED, wxFourWaySplitterEvent);
wxDEFINE_EVENT(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING, wxFourWaySplitterEvent);

// clang-format off
wxBEGIN_EVENT_TABLE(wxFourWaySplitter, wxWindow)
  EVT_PAINT(wxFourWaySplitter::OnPaint)
  EVT_MOTION(wxFourWaySplitter::OnMotion)
  EVT_LEFT_DOWN(wxFourWaySplitter::OnLeftDown)
  EVT_LEFT_UP(wxFourWaySplitter::OnLeftUp)
  EVT_SIZE(wxFourWaySplitter::OnSize)
  EVT_LEAVE_WINDOW(wxFourWaySplitter::OnLeave)
  EVT_ENTER_WINDOW(wxFourWaySplitter::OnEnter)
  EVT_MOUSE_CAPTURE_LOST(wxFourWaySplitter::OnCaptureLost)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {
  constexpr int kFractionUnits = 10000;
  // The sashes answer this many pixels beyond their bars on either side.
  constexpr int kHitMargin = 5;
  constexpr int kMoved = 1;
  constexpr int kDragging = 2;

  // Reports a failed condition through the toolkit's assertion handler with
  // the name of the event setter that found it.
  void CheckSashEventType(const wxEvent& event, const char* function) {
#if wxDEBUG_LEVEL
    const wxEventType type = event.GetEventType();
    if (type != EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED &&
        type != EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING)
      wxOnAssert(__FILE__, __LINE__, function,
                 "GetEventType() == EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED || "
                 "GetEventType() == EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING",
                 static_cast<const char*>(nullptr));
#else
    (void)event;
    (void)function;
#endif
  }

}  // namespace

// ---------------------------------------------------------------------------
// Event

wxFourWaySplitterEvent::wxFourWaySplitterEvent(wxEventType type, wxFourWaySplitter* splitter)
    : wxNotifyEvent(type, splitter ? splitter->GetId() : 0), m_sashPosition(0, 0), m_sashIdx(0) {
  if (splitter) SetEventObject(splitter);
}

void wxFourWaySplitterEvent::SetSashPosition(int x, int y) {
  CheckSashEventType(*this, "wxFourWaySplitterEvent::SetSashPosition");
  m_sashPosition = wxPoint(x, y);
}

void wxFourWaySplitterEvent::SetSashIdx(int idx) {
  CheckSashEventType(*this, "wxFourWaySplitterEvent::SetSashIdx");
  m_sashIdx = idx;
}

// ---------------------------------------------------------------------------
// Splitter

wxFourWaySplitter::wxFourWaySplitter() { Init(); }

wxFourWaySplitter::wxFourWaySplitter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style, const wxString& name)
    : wxWindow(parent, id, pos, size, style, name) {
  Init();
  LayoutPanes();
}

wxFourWaySplitter::~wxFourWaySplitter() { delete m_trackerPen; }

void wxFourWaySplitter::Init() {
  std::fill(std::begin(m_windows), std::end(m_windows), nullptr);
  m_cursorWE = wxCursor(wxCURSOR_SIZEWE);
  m_cursorNS = wxCursor(wxCURSOR_SIZENS);
  m_cursorBoth = wxCursor(wxCURSOR_SIZING);
  m_trackerPen = new wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID);
  m_isHot = false;
  m_sashPosition = wxPoint(0, 0);
  m_expanded = -1;
  m_fraction = wxPoint(kFractionUnits / 2, kFractionUnits / 2);
  m_dragFlags = 0;
  m_dragOffset = wxPoint(0, 0);
  m_sashMode = SASH_NONE;
  m_trackerLines[0] = m_trackerLines[1] = nullptr;
  m_trackerShown = false;
}

void wxFourWaySplitter::SetWindow(int index, wxWindow* window) {
  if (index < 0 || index > 3) return;
  m_windows[index] = window;
}

wxWindow* wxFourWaySplitter::GetWindow(int index) const {
  if (index < 0 || index > 3) return nullptr;
  return m_windows[index];
}

void wxFourWaySplitter::SetExpanded(int index) {
  if (index == m_expanded || index < -1 || index > 3) return;
  m_expanded = index;
  LayoutPanes();
}

void wxFourWaySplitter::SetExpandedWindow(wxWindow* window) {
  if (!window) return SetExpanded(-1);
  for (int i = 0; i < 4; ++i) {
    if (m_windows[i] == window) return SetExpanded(i);
  }
}

int wxFourWaySplitter::GetSashSize() const {
  if (HasFlag(wxSP_NOSASH)) return 0;
  return wxRendererNative::Get().GetSplitterParams(this).widthSash;
}

int wxFourWaySplitter::GetBorderSize() const {
  return wxRendererNative::Get().GetSplitterParams(this).border;
}

void wxFourWaySplitter::SashFromFractions(int& spaceWidth, int& spaceHeight) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  const int gap = GetSashSize() + 2 * GetBorderSize();
  // A window narrower than the gap leaves no room for the panes, never a
  // negative size.
  spaceWidth = std::max(0, w - gap);
  spaceHeight = std::max(0, h - gap);
  m_sashPosition.x = static_cast<int>(int64_t{m_fraction.x} * spaceWidth / kFractionUnits);
  m_sashPosition.y = static_cast<int>(int64_t{m_fraction.y} * spaceHeight / kFractionUnits);
}

void wxFourWaySplitter::GetPaneSize(int index, int& width, int& height) {
  if (m_expanded != -1) {
    int w = 0, h = 0;
    GetClientSize(&w, &h);
    const int border = GetBorderSize();
    width = std::max(0, w - 2 * border);
    height = std::max(0, h - 2 * border);
    return;
  }
  int spaceWidth = 0, spaceHeight = 0;
  SashFromFractions(spaceWidth, spaceHeight);
  if (index < 0 || index > 3) return;
  width = index % 2 == 0 ? m_sashPosition.x : spaceWidth - m_sashPosition.x;
  height = index < 2 ? m_sashPosition.y : spaceHeight - m_sashPosition.y;
}

void wxFourWaySplitter::LayoutPanes() {
  if (m_expanded != -1) {
    for (int i = 0; i < 4; ++i) {
      if (m_windows[i] && i != m_expanded) m_windows[i]->Hide();
    }
    if (wxWindow* pane = m_windows[m_expanded]) {
      int width = 0, height = 0;
      GetPaneSize(m_expanded, width, height);
      pane->SetSize(0, 0, width, height);
      pane->Show();
    }
    return;
  }
  int spaceWidth = 0, spaceHeight = 0;
  SashFromFractions(spaceWidth, spaceHeight);
  const int gap = GetSashSize() + 2 * GetBorderSize();
  const int x = m_sashPosition.x;
  const int y = m_sashPosition.y;
  const wxRect places[4] = {
      wxRect(0, 0, x, y),
      wxRect(x + gap, 0, spaceWidth - x, y),
      wxRect(0, y + gap, x, spaceHeight - y),
      wxRect(x + gap, y + gap, spaceWidth - x, spaceHeight - y),
  };
  for (int i = 0; i < 4; ++i) {
    if (!m_windows[i]) continue;
    m_windows[i]->SetSize(places[i].x, places[i].y, places[i].width, places[i].height, wxSIZE_AUTO);
    m_windows[i]->Show();
  }
}

void wxFourWaySplitter::HitTestSashes(const wxPoint& point) {
  const int sash = GetSashSize();
  m_sashMode = SASH_BOTH;
  if (point.x < m_sashPosition.x - kHitMargin || point.x >= m_sashPosition.x + sash + kHitMargin)
    m_sashMode &= ~SASH_VERTICAL;
  if (point.y < m_sashPosition.y - kHitMargin || point.y >= m_sashPosition.y + sash + kHitMargin)
    m_sashMode &= ~SASH_HORIZONTAL;
}

void wxFourWaySplitter::MoveSashes(int x, int y) {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  const int sash = GetSashSize();
  // The borders are not taken off here: the fractions settle that.
  x = std::min(std::max(x, 0), w - sash);
  y = std::min(std::max(y, 0), h - sash);
  m_sashPosition = wxPoint(x, y);
}

void wxFourWaySplitter::UpdateFractions() {
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  const int sash = GetSashSize();
  // Rounded up, so that the truncating layout puts the sash back on the
  // pixel it was dropped on.
  const auto fraction = [](int position, int extent) {
    return extent > 0 ? static_cast<int>((int64_t{position} * kFractionUnits + extent - 1) / extent) : 0;
  };
  m_fraction.x = fraction(m_sashPosition.x, w - sash);
  m_fraction.y = fraction(m_sashPosition.y, h - sash);
  LayoutPanes();
}

// The lines stand for the sashes while they are dragged without live update.
// Inverted drawing on the screen is not to be had on GTK 3, and a drawing on
// the splitter would lie under the panes, so each line is a small borderless
// popup over them. As inverted lines would, drawing the lines where they are
// shown takes them away again, so that old and new places can be given in
// turn.
void wxFourWaySplitter::DrawTrackerLines(const wxPoint& position) {
  if (m_trackerShown && m_trackerAt == position) {
    for (wxPopupWindow* line : m_trackerLines) line->Hide();
    m_trackerShown = false;
    return;
  }
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  const int thickness = std::max(1, m_trackerPen->GetWidth());
  const int x = std::min(std::max(position.x, 0), w);
  const int y = std::min(std::max(position.y, 0), h);
  // Client rectangles of the vertical and the horizontal line, centred on
  // the pen's path from (x, 2) to (x, h - 2) and from (2, y) to (w - 2, y).
  const wxRect places[2] = {wxRect(x - thickness / 2, 2, thickness, std::max(1, h - 4)),
                            wxRect(2, y - thickness / 2, std::max(1, w - 4), thickness)};
  const int modes[2] = {SASH_VERTICAL, SASH_HORIZONTAL};
  for (int i = 0; i < 2; ++i) {
    if (!m_trackerLines[i]) {
      m_trackerLines[i] = new wxPopupWindow(this, wxBORDER_NONE);
      m_trackerLines[i]->SetBackgroundColour(m_trackerPen->GetColour());
    }
    wxPopupWindow* line = m_trackerLines[i];
    if (!(m_sashMode & modes[i])) {
      line->Hide();
      continue;
    }
    line->SetSize(wxRect(ClientToScreen(places[i].GetPosition()), places[i].GetSize()));
    line->Show();
  }
  m_trackerShown = true;
  m_trackerAt = position;
}

void wxFourWaySplitter::DrawSashes(wxDC& dc) {
  if (m_expanded != -1) return;
  const wxColour background = GetBackgroundColour();
  dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
  dc.SetPen(wxPen(background, 1, wxPENSTYLE_SOLID));
  dc.Clear();
  const wxSize size = GetClientSize();
  wxRendererNative& renderer = wxRendererNative::Get();
  if (HasFlag(wxSP_3DBORDER)) renderer.DrawSplitterBorder(this, dc, wxRect(size), 0);
  if (HasFlag(wxSP_NOSASH)) return;
  const int flags = m_isHot ? static_cast<int>(wxCONTROL_CURRENT) : 0;
  renderer.DrawSplitterSash(this, dc, size, m_sashPosition.x, wxVERTICAL, flags);
  renderer.DrawSplitterSash(this, dc, size, m_sashPosition.y, wxHORIZONTAL, flags);
}

void wxFourWaySplitter::SetHot(bool hot) {
  if (!wxRendererNative::Get().GetSplitterParams(this).isHotSensitive) return;
  if (m_isHot == hot) return;
  m_isHot = hot;
  // The sashes are drawn again by the next paint, in their own strips: drawn
  // at once on the window, their background would cover the panes, whose
  // tool bars and frames share the window's surface (only the canvases have
  // windows of their own), and nothing would draw those again.
  if (m_expanded != -1 || HasFlag(wxSP_NOSASH)) return;
  int w = 0, h = 0;
  GetClientSize(&w, &h);
  const int gap = GetSashSize() + 2 * GetBorderSize();
  RefreshRect(wxRect(m_sashPosition.x, 0, gap, h), false);
  RefreshRect(wxRect(0, m_sashPosition.y, w, gap), false);
}

void wxFourWaySplitter::SendSashEvent(wxFourWaySplitterEvent& event) {
  event.SetSashIdx(m_sashMode);
  event.SetSashPosition(m_sashPosition.x, m_sashPosition.y);
  GetEventHandler()->ProcessEvent(event);
}

void wxFourWaySplitter::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  DrawSashes(dc);
}

void wxFourWaySplitter::OnLeftDown(wxMouseEvent& event) {
  if (!IsEnabled()) return;
  // Captured whether or not a sash is hit; a second press while captured
  // (a button pressed during a drag) keeps the one capture.
  if (!HasCapture()) CaptureMouse();
  HitTestSashes(event.GetPosition());
  if (m_sashMode == SASH_NONE) return;
  m_dragOffset = event.GetPosition() - m_sashPosition;
  if (!HasFlag(wxSP_LIVE_UPDATE)) {
    wxClientDC dc(this);
    DrawSashes(dc);
    DrawTrackerLines(m_sashPosition);
  }
  m_dragFlags |= kDragging;
}

void wxFourWaySplitter::OnMotion(wxMouseEvent& event) {
  if (m_expanded != -1 || HasFlag(wxSP_NOSASH)) return;
  const wxPoint mouse = event.GetPosition();
  if (m_dragFlags & kDragging) {
    const wxPoint old = m_sashPosition;
    if (m_sashMode == SASH_BOTH)
      MoveSashes(mouse.x - m_dragOffset.x, mouse.y - m_dragOffset.y);
    else if (m_sashMode == SASH_VERTICAL)
      MoveSashes(mouse.x - m_dragOffset.x, m_sashPosition.y);
    else if (m_sashMode == SASH_HORIZONTAL)
      MoveSashes(m_sashPosition.x, mouse.y - m_dragOffset.y);
    wxFourWaySplitterEvent changing(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING, this);
    SendSashEvent(changing);
    if (!changing.IsAllowed()) {
      m_sashPosition = old;
      return;
    }
    if (m_sashPosition != old) {
      if (HasFlag(wxSP_LIVE_UPDATE)) {
        UpdateFractions();
      } else {
        DrawTrackerLines(old);
        DrawTrackerLines(m_sashPosition);
      }
      m_dragFlags |= kMoved;
    }
  }
  // Also during a drag: dragging one sash into the other's band drags both.
  // A drag never lets go of a sash it holds, though: clamped at an edge, the
  // sash would leave the mouse's band and stop following it back.
  const int held = (m_dragFlags & kDragging) ? m_sashMode : SASH_NONE;
  HitTestSashes(mouse);
  m_sashMode |= held;
  switch (m_sashMode) {
    case SASH_BOTH:
      SetCursor(m_cursorBoth);
      break;
    case SASH_VERTICAL:
      SetCursor(m_cursorWE);
      break;
    case SASH_HORIZONTAL:
      SetCursor(m_cursorNS);
      break;
    default:
      SetCursor(*wxSTANDARD_CURSOR);
      break;
  }
  event.Skip();
}

void wxFourWaySplitter::OnLeftUp(wxMouseEvent&) {
  if (!IsEnabled()) return;
  if (HasCapture()) ReleaseMouse();
  const bool dragging = (m_dragFlags & kDragging) != 0;
  const bool moved = (m_dragFlags & kMoved) != 0;
  m_dragFlags &= ~(kDragging | kMoved);
  if (dragging) {
    if (!HasFlag(wxSP_LIVE_UPDATE)) {
      DrawTrackerLines(m_sashPosition);
      wxClientDC dc(this);
      DrawSashes(dc);
    }
    UpdateFractions();
    // With a border the sash settles off the pixel it was dropped on.
    Refresh();
    if (moved) {
      wxFourWaySplitterEvent changed(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED, this);
      SendSashEvent(changed);
    }
  }
  m_sashMode = SASH_NONE;
}

// Another window took the mouse during a drag: the drag ends where it began,
// as the fractions still say, and no notification goes out.
void wxFourWaySplitter::OnCaptureLost(wxMouseCaptureLostEvent&) {
  if (m_dragFlags & kDragging) {
    if (m_trackerShown) DrawTrackerLines(m_trackerAt);
    LayoutPanes();
    Refresh();
  }
  m_dragFlags &= ~(kDragging | kMoved);
  m_sashMode = SASH_NONE;
}

void wxFourWaySplitter::OnSize(wxSizeEvent& event) {
  // A minimised main window reports sizes that would squeeze the fractions.
  const auto* top = wxDynamicCast(wxGetTopLevelParent(this), wxTopLevelWindow);
  if (top && top->IsIconized()) {
    event.Skip();
    return;
  }
  LayoutPanes();
  Refresh(true);
}

void wxFourWaySplitter::OnEnter(wxMouseEvent&) { SetHot(true); }

void wxFourWaySplitter::OnLeave(wxMouseEvent&) {
  SetCursor(*wxSTANDARD_CURSOR);
  SetHot(false);
}
