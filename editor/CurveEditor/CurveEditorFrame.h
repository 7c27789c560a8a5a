// The "Curve Editor" pane: the curves of the selected objects in one editor.
// The drawing canvas and its editing are not built yet: the pane says so and
// keeps the curves it is given, so the pane that feeds it can be wired now.
#pragma once

#include <vector>

#include "WxEx/PendingPanel.h"

class CurveTrack;

// The view settings of the curve canvas; it draws nothing yet.
class CurveEditorCanvas {
 public:
  void SetScale(float scale) { m_scale = scale; }
  float GetScale() const { return m_scale; }
  // Back to the whole curve range.
  void ResetView() { ++m_viewResets; }
  int GetViewResetCount() const { return m_viewResets; }

 private:
  float m_scale = 0.0f;
  int m_viewResets = 0;
};

class CurveEditorFrame : public CPendingPanel {
 public:
  CurveEditorFrame(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  CurveEditorCanvas* GetCanvas() { return &m_canvas; }
  void ClearCurves() { m_curves.clear(); }
  // Null is ignored; the curves are not owned.
  void AddCurve(CurveTrack* curve);
  const std::vector<CurveTrack*>& GetCurves() const { return m_curves; }

 private:
  CurveEditorCanvas m_canvas;
  std::vector<CurveTrack*> m_curves;
};
