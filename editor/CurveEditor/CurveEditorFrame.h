// The "Curve Editor" pane: the curves of the selected objects in one editor,
// the tool bar along its top and the canvas below it. The curves themselves
// belong to the properties of the objects being edited.
#pragma once

#include <vector>

#include <wx/panel.h>

#include "CurveEditor/CurveEditorCanvas.h"

class CurveTrack;
class CurveEditorToolsPanel;

class CurveEditorFrame : public wxPanel {
 public:
  CurveEditorFrame(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0);
  ~CurveEditorFrame() override;

  // The canvas first: the tool bar drives it.
  void CreateControls();
  CurveEditorCanvas* GetCanvas() { return m_canvas; }
  CurveEditorToolsPanel* GetToolsPanel() { return m_toolsPanel; }
  // Both go to the canvas when there is one; null is ignored and the curves
  // are not owned.
  void ClearCurves();
  void AddCurve(CurveTrack* curve);
  const std::vector<CurveTrack*>& GetCurves() const;

  void OnAbout(wxCommandEvent& event);
  void OnQuit(wxCommandEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnKeyUp(wxKeyEvent& event);

  int m_lastWidth = 0;
  int m_lastHeight = 0;
  int m_compact = 1;

 protected:
  CurveEditorToolsPanel* m_toolsPanel = nullptr;
  CurveEditorCanvas* m_canvas = nullptr;

 private:
  wxDECLARE_EVENT_TABLE();
};
