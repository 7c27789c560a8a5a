// The "Curve Editor" pane: the curves of the selected objects in one editor.
// The panel holds the canvas that shows and edits the curves; the curves
// themselves belong to the properties of the objects being edited.
#pragma once

#include <vector>

#include <wx/panel.h>

#include "CurveEditor/CurveEditorCanvas.h"

class CurveTrack;
class CurveEditorToolsPanel;

class CurveEditorFrame : public wxPanel {
 public:
  CurveEditorFrame(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  ~CurveEditorFrame() override;

  CurveEditorCanvas* GetCanvas() { return m_canvas; }
  CurveEditorToolsPanel* GetToolsPanel() { return m_toolsPanel; }
  // Both go to the canvas; null is ignored and the curves are not owned.
  void ClearCurves() { m_canvas->ClearCurves(); }
  void AddCurve(CurveTrack* curve) { m_canvas->AddCurve(curve); }
  const std::vector<CurveTrack*>& GetCurves() const { return m_canvas->m_tracks; }

 private:
  CurveEditorCanvas* m_canvas;
  CurveEditorToolsPanel* m_toolsPanel;
};
