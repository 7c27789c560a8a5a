// The mesh information window: measuring, painting and drag scrolling.
#include "MainWindow/MeshInfoWindow.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "ShortcutManager.h"

namespace {
// The "Mesh Info Window" command of the shortcut table.
constexpr int kMeshInfoCommand = 63;
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CMeshInfoWindow, wxFrame)
  EVT_KEY_DOWN(CMeshInfoWindow::OnKeyDown)
  EVT_PAINT(CMeshInfoWindow::OnPaint)
  EVT_SIZE(CMeshInfoWindow::OnSize)
  EVT_MOUSE_EVENTS(CMeshInfoWindow::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

CMeshInfoWindow::CMeshInfoWindow(wxWindow* parent)
    : wxFrame(parent, wxID_ANY, "MeshInfo", wxDefaultPosition, wxSize(500, 600),
              wxCAPTION | wxRESIZE_BORDER | wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE, "frame") {
  // The paint style leaves the background to OnPaint, which wxBufferedPaintDC needs to draw
  // without flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
}

void CMeshInfoWindow::SetText(const wxString& text) {
  CMeshInfoText::SetText(text);
  // A new text starts at its top. It is measured in the next paint, since the extent depends on a
  // device context.
  m_scrollOffset = 0;
  Refresh(false);
}

void CMeshInfoWindow::OnKeyDown(wxKeyEvent& event) {
  if (FindShortcutCommand(0, event) == kMeshInfoCommand) Hide();
}

void CMeshInfoWindow::OnPaint(wxPaintEvent&) {
  wxBufferedPaintDC dc(this);
  wxRect box = GetUpdateRegion().GetBox();
  // The whole client area whenever the window repaints itself.
  if (box.IsEmpty()) box = wxRect(GetClientSize());
  PaintInto(dc, box);
}

void CMeshInfoWindow::PaintInto(wxDC& dc, const wxRect& box) {
  dc.SetBackground(wxBrush(wxColour(255, 255, 230, 255), wxBRUSHSTYLE_SOLID));
  dc.Clear();
  // The frame style repaints the whole client area on a resize, so the box of that paint gives the
  // visible size.
  if (m_sizeChanged) m_visibleSize = box.GetSize();
  if (m_textChanged) {
    m_textExtent = dc.GetMultiLineTextExtent(m_text);
    ++m_measureCount;
  }
  if (m_sizeChanged || m_textChanged) {
    m_maxScrollOffset = std::max(0, m_textExtent.y - m_visibleSize.y);
    // A larger window or a shorter text can lower the maximum, so an old offset is pulled back
    // into range.
    m_scrollOffset = std::min(m_scrollOffset, m_maxScrollOffset);
    m_sizeChanged = false;
    m_textChanged = false;
  }
  m_indicator = wxRect();
  if (m_maxScrollOffset > 0) {
    // The visible share of the text scales both thumb height and position. With 1200 pixels of
    // text in a 600 pixel view the ratio is 0.5 and the thumb 300 high; at the maximum offset of
    // 600 its top is 300, so it ends at the bottom edge.
    const float ratio =
        static_cast<float>(static_cast<double>(m_visibleSize.y) / static_cast<double>(m_textExtent.y));
    const int thumbHeight = static_cast<int>(static_cast<float>(m_visibleSize.y) * ratio);
    const int thumbTop = static_cast<int>(static_cast<float>(m_scrollOffset) * ratio);
    m_indicator = wxRect(m_visibleSize.x - 4, thumbTop, 3, thumbHeight);
    dc.DrawRoundedRectangle(m_indicator, 3.0);
  }
  dc.DrawLabel(m_text, wxRect(box.x, box.y - m_scrollOffset, box.width, box.height),
               wxALIGN_LEFT | wxALIGN_TOP);
}

void CMeshInfoWindow::OnSize(wxSizeEvent& event) {
  m_sizeChanged = true;
  event.Skip();
}

void CMeshInfoWindow::OnMouse(wxMouseEvent& event) {
  if (event.LeftDown()) {
    m_lastMousePos = event.GetPosition();
  } else if (event.Dragging() && event.LeftIsDown()) {
    if (m_maxScrollOffset > 0) {
      // The text follows the pointer: dragging from y 100 up to 80 adds 20 to the offset.
      const int offset = m_scrollOffset + (m_lastMousePos.y - event.GetY());
      m_scrollOffset = std::clamp(offset, 0, m_maxScrollOffset);
      Refresh(false);
    }
    // Stored even when nothing scrolls, so the next step is measured from the latest position.
    m_lastMousePos = event.GetPosition();
  }
}
