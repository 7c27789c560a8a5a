// The window of the curve editor that shows curve tracks over a grid whose
// horizontal axis counts frames and whose vertical axis carries values: the
// view (pixel <-> curve mapping), the grid, zoom, pan and grid snapping, the
// primitives the curve model draws through, and the mouse and key gestures
// that pick, select, drag, add and delete keys, each edit announced to the
// parent windows with the curve editor's notifications.
#pragma once

#include <vector>

#include <wx/font.h>
#include <wx/string.h>
#include <wx/window.h>

class CurveTrack;
class CurveEditorFrame;
class CurveEditorToolsPanel;
class KeyEditorPopup;
class wxDC;
class wxCurveEditorEvent;
struct CurveKey;

enum EditMode {
  EDIT_SELECT = 0,
  EDIT_MOVE_KEYS = 1,
  EDIT_ADD_SELECT = 2,
  EDIT_MOVE_LEFT_TANGENT = 3,
  EDIT_MOVE_RIGHT_TANGENT = 4,
  EDIT_ADD_KEY = 5,
};

// One grid line between two points in curve coordinates (x is time, y is
// value); major lines are drawn wide and carry a label.
struct GridLine {
  float x0, y0, x1, y1;
  wxString label;
  bool major;
};

class CurveEditorCanvas : public wxWindow {
 public:
  // The half spans never go below this.
  static constexpr float kMinHalfSpan = 0.07f;
  // At most this many lines are built per axis, however wide the view.
  static constexpr int kMaxGridLines = 2000;
  // The widest half value span the view takes.
  static constexpr float kMaxHalfValue = 1.0e6f;

  CurveEditorCanvas(wxWindow* parent, int compact);
  ~CurveEditorCanvas() override;

  // Appends the track (not owned) and makes this canvas its notification owner.
  void AddCurve(CurveTrack* track);
  // Forgets every track without touching one (they may be gone); none is deleted.
  void ClearCurves();

  int TimeToPixelX(float time) const;
  int ValueToPixelY(float value) const;
  float PixelXToTime(int x) const;
  float PixelYToValue(int y) const;
  int GetMarginLeft() const { return m_marginLeft; }
  int GetClientWidth() const;

  // Drawing in curve coordinates with the dc's current pen, brush and font.
  void DrawCurveLine(wxDC& dc, float time0, float value0, float time1, float value1) const;
  // Drawn only when the point lies strictly right of the left margin and
  // strictly above the bottom margin.
  void DrawKeyBox(wxDC& dc, float time, float value, int size) const;
  void DrawCheckMarkAt(wxDC& dc, float time, float value, int size) const;
  void DrawCircleAt(wxDC& dc, float time, float value, int radius) const;
  // Top-left corner on the point; nothing left of the margin or when the
  // text would reach into the bottom margin.
  void DrawLabel(wxDC& dc, float time, float value, const wxString& text) const;

  void UpdateGrid();
  // Stores both half spans within [kMinHalfSpan, the widest the grid
  // allows], keeps the centre, rebuilds the grid.
  void SetZoom(float halfTime, float halfValue);
  // Only finite numbers above 0 are taken; the caller rebuilds the grid.
  void SetFps(float fps);
  void ChooseGridSteps(int& frameStep, float& valueStep) const;
  void ComputeGridRange(int& firstFrame, int& lastFrame, float& firstValue, float& lastValue, int frameStep,
                        float valueStep) const;
  void SnapTimeToGrid(float& time, float threshold) const;
  void SnapValueToGrid(float& value, float threshold) const;

  // Paints the whole canvas on the dc: background, grid, tracks, plot frame,
  // time markers, out-of-range shading and the rubber band. A plot area of
  // no size gets only the background.
  void Paint(wxDC& dc);
  void DrawGrid(wxDC& dc);
  void DrawPlotFrame(wxDC& dc);
  void DrawTimeMarkers(wxDC& dc);
  // Translucent, so the dc must honour alpha (a wxGCDC).
  void ShadeOutsideRange(wxDC& dc);
  void OnPaint(wxPaintEvent& event);
  // Asks for a repaint without erasing and lets others see the event.
  void OnIdle(wxIdleEvent& event);

  // The widest half time span at the current frame rate.
  float MaxHalfTime() const;

  // One step of zoom whatever the rotation: out when negative, else in.
  void OnMouseWheel(wxMouseEvent& event);
  void OnMiddleDown(wxMouseEvent& event);
  // Moves the view with the middle button held.
  void Pan(wxMouseEvent& event);
  // Drags keys or handles, or pans and follows the rubber band.
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  // Picks a key and opens the key editor beside it.
  void OnRightDown(wxMouseEvent& event);
  // Delete and keypad Delete delete the selected keys; always skipped.
  void OnKeyUp(wxKeyEvent& event);
  // Ends a drag at the border as a release there would.
  void OnLeaveWindow(wxMouseEvent& event);

  int m_mode = EDIT_SELECT;
  std::vector<CurveTrack*> m_tracks;
  float m_viewCenterTime = 0.5f;
  float m_viewCenterValue = 0.0f;
  float m_viewHalfTime = 1.5f;
  float m_viewHalfValue = 25.0f;
  bool m_showValues = false;
  bool m_showDiscretization = false;
  int m_panAnchorX = 0, m_panAnchorY = 0;
  int m_dragX = 0, m_dragY = 0, m_mouseX = 0, m_mouseY = 0, m_rightClickX = 0, m_rightClickY = 0;
  bool m_dragging = false;
  wxFont m_labelFont;
  int m_marginLeft = 33;
  int m_marginBottom = 16;
  std::vector<GridLine> m_verticalLines;
  std::vector<GridLine> m_horizontalLines;
  int m_snapDistance = 10;
  float m_fps = 30.0f;
  bool m_keyAdded = false;
  KeyEditorPopup* m_keyEditor = nullptr;  // owned

 private:
  // The tools panel of the frame the canvas sits in, or null.
  CurveEditorToolsPanel* ToolsPanel() const;
  // Sends the notification through this window's handler to its parents.
  void Notify(wxCurveEditorEvent& event, CurveTrack* track, CurveKey* key);
  template <class Event>
  void Notify(wxEventType type, CurveTrack* track, CurveKey* key);
  void ClearAllSelections();
  // Picks with the hit box of the point, track by track until one is hit.
  int Pick(int x, int y, CurveTrack*& hitTrack);
  int PickOn(CurveTrack* track, int x, int y);
  void AddKeysAt(int x, int y);
  // Sends the move-begin or move-end notifications of every selected key.
  void NotifyKeyMoves(bool begin);
  void DragKeys(int x, int y, bool snap);
  void ShowKeyEditor();
  void RefreshKeyEditor();
  // Half the plot area's width and height, at least half a pixel each.
  float HalfWidth() const;
  float HalfHeight() const;
  int PlotBottom() const;
};
