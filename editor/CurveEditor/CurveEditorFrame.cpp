// The curve editor pane: the canvas and its tool bar, laid out by hand.
#include "CurveEditor/CurveEditorFrame.h"

#include <algorithm>

#include "CurveEditor/CurveEditorToolsPanel.h"

wxBEGIN_EVENT_TABLE(CurveEditorFrame, wxPanel)
  EVT_MENU(wxID_ABOUT, CurveEditorFrame::OnAbout)
  EVT_MENU(wxID_EXIT, CurveEditorFrame::OnQuit)
  EVT_MOUSEWHEEL(CurveEditorFrame::OnMouseWheel)
  EVT_SIZE(CurveEditorFrame::OnSize)
  EVT_KEY_UP(CurveEditorFrame::OnKeyUp)
wxEND_EVENT_TABLE()

CurveEditorFrame::CurveEditorFrame(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxPanel(parent, id, pos, size, style, "panel") {
  m_compact = 1;
  CreateControls();
}

CurveEditorFrame::~CurveEditorFrame() {
  delete m_canvas;
  m_canvas = nullptr;
  delete m_toolsPanel;
  m_toolsPanel = nullptr;
}

void CurveEditorFrame::CreateControls() {
  SetBackgroundColour(wxColour(197, 197, 197));
  m_canvas = new CurveEditorCanvas(this, m_compact);
  m_toolsPanel = new CurveEditorToolsPanel(this, m_canvas, m_compact);
  // The canvas sits just below the tool row; where the toolkit's tool bar is
  // taller than the row the canvas chose, it moves down below the bar.
  const int below = m_toolsPanel->GetPosition().y + m_toolsPanel->GetSize().GetHeight();
  if (m_canvas->GetPosition().y < below) m_canvas->Move(m_canvas->GetPosition().x, below);
}

void CurveEditorFrame::ClearCurves() {
  if (m_canvas) m_canvas->ClearCurves();
}

void CurveEditorFrame::AddCurve(CurveTrack* curve) {
  if (m_canvas) m_canvas->AddCurve(curve);
}

const std::vector<CurveTrack*>& CurveEditorFrame::GetCurves() const {
  static const std::vector<CurveTrack*> kNone;
  return m_canvas ? m_canvas->m_tracks : kNone;
}

// Nothing of the curve editor issues the command; a child that does is answered quietly.
void CurveEditorFrame::OnAbout(wxCommandEvent&) {}

void CurveEditorFrame::OnQuit(wxCommandEvent&) { Close(true); }

void CurveEditorFrame::OnMouseWheel(wxMouseEvent& event) {
  if (m_canvas) m_canvas->OnMouseWheel(event);
}

void CurveEditorFrame::OnSize(wxSizeEvent& event) {
  const wxSize size = event.GetSize();
  if (m_canvas && m_toolsPanel) {
    const int toolsHeight = m_toolsPanel->GetClientSize().GetHeight();
    m_canvas->SetSize(wxDefaultCoord, wxDefaultCoord, size.x, std::max(size.y - toolsHeight, 0),
                      wxSIZE_USE_EXISTING);
  }
  // The tool bar keeps its own height along the top edge and reaches to the
  // frame's right edge, so it never covers the canvas below.
  if (m_toolsPanel) {
    const wxPoint at = m_toolsPanel->GetPosition();
    m_toolsPanel->SetSize(wxDefaultCoord, wxDefaultCoord, std::max(size.x - at.x, 0), wxDefaultCoord,
                          wxSIZE_USE_EXISTING);
  }
  m_lastWidth = size.x;
  m_lastHeight = size.y;
}

void CurveEditorFrame::OnKeyUp(wxKeyEvent& event) {
  if (m_canvas) m_canvas->OnKeyUp(event);
}
