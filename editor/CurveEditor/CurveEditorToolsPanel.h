// The curve editor's tool bar: selecting or adding keys, deleting them,
// setting tangent types, fitting the view to the keys, the value labels and
// discretisation preview switches, and two fields for the discretisation
// interval of every track and the canvas's frames per second. It holds no
// curve data; every command acts on the canvas and the tracks it shows.
#pragma once

#include <string>

#include <wx/toolbar.h>

class CurveEditorCanvas;
class wxStaticText;
class wxTextCtrl;

// The engine folder named in the current user's registry, empty when the key
// or value is missing. What was read is kept until the registry changes (a
// value stored, the file rewritten, the configuration folder moved).
std::string GetEnginePath();
// Reads it afresh; says "Could not create the registry key." on standard
// output when the key cannot be opened.
std::string ReadEnginePathFromRegistry();

enum CurveEditorToolId {
  ID_CURVE_ADD_KEY = 6000,
  ID_CURVE_MOVE = 6001,
  ID_CURVE_DELETE_KEYS = 6002,
  ID_CURVE_LINEAR = 6003,
  ID_CURVE_STEP = 6004,
  ID_CURVE_BEZIER = 6005,
  ID_CURVE_ZOOM_HORIZONTAL = 6006,
  ID_CURVE_ZOOM_VERTICAL = 6007,
  ID_CURVE_ZOOM_AUTO = 6008,
  ID_CURVE_DISPLAY_VALUES = 6009,
  ID_CURVE_DISCRETIZATION = 6010,
  ID_CURVE_DISCRETIZATION_NON_UNIFORM = 6011,
  ID_CURVE_INTERVAL_LABEL = 6012,
};

class CurveEditorToolsPanel : public wxToolBar {
 public:
  // compact nonzero takes the 16-pixel bitmaps ("...16.bmp").
  CurveEditorToolsPanel(wxWindow* parent, CurveEditorCanvas* canvas, int compact);
  ~CurveEditorToolsPanel() override;

  void OnAddKeyTool(wxCommandEvent& event);
  void OnMoveTool(wxCommandEvent& event);
  void OnDeleteKeysTool(wxCommandEvent& event);
  void OnStepTangentTool(wxCommandEvent& event);
  void OnLinearTangentTool(wxCommandEvent& event);
  void OnBezierTangentTool(wxCommandEvent& event);
  void OnZoomHorizontalTool(wxCommandEvent& event);
  void OnZoomVerticalTool(wxCommandEvent& event);
  void OnZoomAutoTool(wxCommandEvent& event);
  void OnDisplayValuesTool(wxCommandEvent& event);
  void OnDiscretizationTool(wxCommandEvent& event);
  void OnDiscretizationNonUniformTool(wxCommandEvent& event);
  void OnMouseWheel(wxMouseEvent& event);
  void OnIntervalText(wxCommandEvent& event);
  void OnFpsText(wxCommandEvent& event);

  wxToolBarToolBase* m_addTool = nullptr;
  wxToolBarToolBase* m_moveTool = nullptr;
  wxToolBarToolBase* m_deleteTool = nullptr;
  wxToolBarToolBase* m_stepTool = nullptr;
  wxToolBarToolBase* m_linearTool = nullptr;
  wxToolBarToolBase* m_bezierTool = nullptr;
  wxToolBarToolBase* m_zoomHorizontalTool = nullptr;
  wxToolBarToolBase* m_zoomVerticalTool = nullptr;
  wxToolBarToolBase* m_zoomAutoTool = nullptr;
  wxToolBarToolBase* m_displayValuesTool = nullptr;
  wxToolBarToolBase* m_discretizationTool = nullptr;
  wxToolBarToolBase* m_discretizationNonUniformTool = nullptr;
  wxStaticText* m_intervalLabel = nullptr;
  wxTextCtrl* m_intervalText = nullptr;
  wxStaticText* m_fpsLabel = nullptr;
  wxTextCtrl* m_fpsText = nullptr;
  CurveEditorCanvas* m_canvas;
  int m_compact;

 private:
  enum class FitAxes { kTime, kValue, kBoth };
  void FitView(FitAxes axes);
  void SetTangentTypes(int type);
  // The whole text as a finite number above 0, or false.
  static bool ReadPositive(const wxTextCtrl* field, float& number);

  wxDECLARE_EVENT_TABLE();
};
