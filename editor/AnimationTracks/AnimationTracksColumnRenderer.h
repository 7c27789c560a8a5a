// The "Events" column of the timeline: the time scale (length, zoom, scroll,
// play cursor), the ruler of the header row, the event bars of the track rows,
// and the mouse editing of events in that column.
#pragma once

#include <cstdint>

#include <wx/dataview.h>
#include <wx/string.h>

class CAnimationTracksModel;
class CAnimationTracksViewCtrl;

// The record behind a row of the timeline control.
struct TTrackData {
  TTrackData() = default;
  explicit TTrackData(const wxString& rowName) : name(rowName), header(rowName == "Timeline") {}
  wxString name;
  bool header = false;
};

class CAnimationTracksColumnRenderer : public wxDataViewCustomRenderer {
 public:
  enum EMouseFlag : int {
    MOUSE_LEFT = 1,
    MOUSE_RIGHT = 2,
    MOUSE_MOVED = 4,
    MOUSE_START_EDGE = 8,
    MOUSE_END_EDGE = 16
  };
  static constexpr int kTickTime = 50;
  static constexpr int kMajorTicks = 20;
  static constexpr int kHeaderHeight = 40;
  static constexpr int kRowHeight = 20;
  // The inner margin of a cell.
  static constexpr int kCellMargin = 4;
  // Half the width of the zone around an edge of the edited event.
  static constexpr int kEdgeZone = 5;
  // Positions are kept within this many pixels either side of 0, far beyond
  // any window and far from integer overflow in the sums made with them.
  static constexpr int kMaxPixel = 1 << 28;

  explicit CAnimationTracksColumnRenderer(CAnimationTracksViewCtrl* control);
  // Its control's model is gone: the column draws and edits nothing.
  void ForgetModel() { m_model = nullptr; }

  // wxDataViewCustomRenderer
  bool SetValue(const wxVariant& value) override;
  bool GetValue(wxVariant& value) const override;
  bool Render(wxRect cell, wxDC* dc, int state) override;
  wxSize GetSize() const override;
  // A left press in a cell: the toolkit's list reports it only this way.
  bool ActivateCell(const wxRect& cell, wxDataViewModel* model, const wxDataViewItem& item, unsigned int column,
                    const wxMouseEvent* mouseEvent) override;

  void SetLength(int ms);
  void ResetLength(int ms);
  void FitZoom();
  bool SetCursorTime(int ms);
  int GetCursorTime() const { return m_cursorTime; }
  bool IsMouseBusy() const { return m_mouseFlags != 0; }
  void ResetEventEdit();
  void SyncEditFromModel();
  int GetContentWidth() const;
  void SetContentWidth(int width) { m_contentWidth = width; }
  bool OnWheel(const wxMouseEvent& event);
  bool OnMouseEvent(const wxMouseEvent& event);
  void BeginEventEdit(int event);
  bool EndEventEdit();

  // The time scale.
  int TimeToX(int64_t t) const;
  float XToTime(int x) const;
  float XToDuration(int dx) const;
  int ToCellX(int clientX) const;
  int GetVisibleWidth() const;
  void ClampScroll();
  void SetScroll(int scroll);
  int GetScroll() const { return m_scroll; }
  int GetZoom() const { return m_zoom; }
  void SetZoom(int zoom);
  int GetLength() const { return m_length; }
  int GetTickCount() const { return m_tickCount; }
  int GetMouseFlags() const { return m_mouseFlags; }
  bool IsEditing() const { return m_editing; }
  int GetWorkingStart() const { return m_workStart; }
  int GetWorkingEnd() const { return m_workEnd; }
  int GetCursorShape() const { return m_cursorShape; }
  // The label step of the ruler for a label of that width.
  int LabelStep(int labelWidth) const;

  // The face of the ruler's labels; the system's monospaced face stands in
  // when it is not installed.
  static wxFont RulerFont();

 private:
  void RenderRuler(const wxRect& cell, wxDC& dc);
  void RenderTrack(const wxRect& cell, wxDC& dc);
  void RenderCursor(const wxRect& cell, wxDC& dc);
  // The part of a cell, in cell x, that the control shows.
  void VisibleCellRange(int& left, int& right) const;
  bool ResetMouseState();
  bool SetCursorFromX(int x);
  bool IsOverEditedEvent(int x);
  int PickEvent(bool select);
  bool OnLeftDown(const wxPoint& position);
  bool OnLeftUp();
  bool OnRightDown(const wxPoint& position);
  bool OnRightUp();
  bool OnMotion(const wxMouseEvent& event);
  // Moves an edge (or the event) by the whole milliseconds of the
  // accumulator and keeps the remainder for the next motion.
  void MoveEdge(int64_t& accumulator);
  void CommitEventEdit();
  void OrderWorkingInterval();
  void ApplyCursorShape();
  // The model's selection equals the current row's address.
  bool IsSelectedRow(int index, int type, int parent, int subType);

  TTrackData m_row;
  int m_contentWidth = 0;
  bool m_editing = false;
  bool m_moveMode = false;
  int m_workStart = 0;
  int m_workEnd = 0;
  CAnimationTracksViewCtrl* m_control;
  int m_cursorShape = wxCURSOR_ARROW;
  CAnimationTracksModel* m_model;
  int m_minZoom = 2;
  int m_maxZoom = 200;
  int m_zoomStep = 2;
  int m_zoom = 50;
  int m_tickCount = 20;
  int m_scroll = 0;
  int m_length = 0;
  int m_cursorTime = 0;
  int m_pressX = 0;
  int m_lastX = 0;
  int m_mouseFlags = 0;
  int m_overlapCycle = -1;
  wxPoint m_pressPosition{0, 0};

  // Mouse movement not yet applied, in 1/zoom milliseconds: kept exactly, so
  // that no remainder is lost to rounding. Only one timeline is dragged at a
  // time.
  static int64_t sLeftDrag;
  static int64_t sRightDrag;
};
