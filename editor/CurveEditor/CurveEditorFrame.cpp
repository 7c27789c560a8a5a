// The curve editor pane: creates its canvas with the tool bar below it.
#include "CurveEditor/CurveEditorFrame.h"

#include <wx/sizer.h>

#include "CurveEditor/CurveEditorToolsPanel.h"

CurveEditorFrame::CurveEditorFrame(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxPanel(parent, id, pos, size, style, "Curve Editor") {
  m_canvas = new CurveEditorCanvas(this, 1);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_toolsPanel = new CurveEditorToolsPanel(this, m_canvas, 1);
  sizer->Add(m_canvas, 1, wxEXPAND);
  sizer->Add(m_toolsPanel, 0, wxEXPAND);
  SetSizer(sizer);
}

CurveEditorFrame::~CurveEditorFrame() {
  // The canvas goes first, while the panel it lives in is whole.
  delete m_canvas;
}
