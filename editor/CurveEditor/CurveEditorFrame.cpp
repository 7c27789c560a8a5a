// The curve editor pane: creates its canvas and fills itself with it.
#include "CurveEditor/CurveEditorFrame.h"

#include <wx/sizer.h>

CurveEditorFrame::CurveEditorFrame(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxPanel(parent, id, pos, size, style, "Curve Editor") {
  m_canvas = new CurveEditorCanvas(this, 1);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_canvas, 1, wxEXPAND);
  SetSizer(sizer);
}

CurveEditorFrame::~CurveEditorFrame() {
  // The canvas goes first, while the panel it lives in is whole.
  delete m_canvas;
}
