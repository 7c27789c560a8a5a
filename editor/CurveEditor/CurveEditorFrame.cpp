// The curve editor pane's list of curves.
#include "CurveEditor/CurveEditorFrame.h"

CurveEditorFrame::CurveEditorFrame(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : CPendingPanel(parent, id, "Curve Editor", style) {
  SetPosition(pos);
  if (size != wxDefaultSize) SetSize(size);
}

void CurveEditorFrame::AddCurve(CurveTrack* curve) {
  if (curve) m_curves.push_back(curve);
}
