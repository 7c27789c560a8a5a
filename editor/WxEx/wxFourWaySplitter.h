// A window that holds four panes two by two, divided by a vertical and a
// horizontal sash that the user drags alone or together at their crossing;
// one pane can fill the window. The level window's four viewports live in it.
#pragma once

#include <wx/cursor.h>
#include <wx/event.h>
#include <wx/splitter.h>
#include <wx/window.h>

class wxDC;
class wxPen;
class wxPopupWindow;
class wxFourWaySplitter;

// Sent by the splitter while a sash is dragged (changing, may be vetoed) and
// when a drag that moved it ends (changed).
class wxFourWaySplitterEvent : public wxNotifyEvent {
 public:
  wxFourWaySplitterEvent(wxEventType type = wxEVT_NULL, wxFourWaySplitter* splitter = nullptr);
  wxEvent* Clone() const override { return new wxFourWaySplitterEvent(*this); }

  // Both report an assertion on an event of another type, and store anyway.
  void SetSashPosition(int x, int y);
  void SetSashIdx(int idx);
  wxPoint GetSashPosition() const { return m_sashPosition; }
  int GetSashIdx() const { return m_sashIdx; }

 private:
  wxPoint m_sashPosition;  // pixels, as the splitter's own
  int m_sashIdx;           // the splitter's sash mode: 4, 8, 12 or 0

  wxDECLARE_DYNAMIC_CLASS(wxFourWaySplitterEvent);
};

wxDECLARE_EVENT(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED, wxFourWaySplitterEvent);
wxDECLARE_EVENT(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING, wxFourWaySplitterEvent);

typedef void (wxEvtHandler::*wxFourWaySplitterEventFunction)(wxFourWaySplitterEvent&);
#define wxFourWaySplitterEventHandler(func) wxEVENT_HANDLER_CAST(wxFourWaySplitterEventFunction, func)
#define EVT_FOURWAYSPLITTER_SASH_POINT_CHANGED(id, fn) \
  wx__DECLARE_EVT1(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGED, id, wxFourWaySplitterEventHandler(fn))
#define EVT_FOURWAYSPLITTER_SASH_POINT_CHANGING(id, fn) \
  wx__DECLARE_EVT1(EVT_COMMAND_FOURWAYSPLITTER_SASH_POINT_CHANGING, id, wxFourWaySplitterEventHandler(fn))

class wxFourWaySplitter : public wxWindow {
 public:
  // Sash modes: which sashes the mouse is over or drags.
  enum { SASH_NONE = 0, SASH_HORIZONTAL = wxHORIZONTAL, SASH_VERTICAL = wxVERTICAL, SASH_BOTH = wxBOTH };

  wxFourWaySplitter();
  wxFourWaySplitter(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                    const wxString& name);
  ~wxFourWaySplitter() override;

  // Panes 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right: child
  // windows of the splitter, placed at the next layout.
  void SetWindow(int index, wxWindow* window);
  wxWindow* GetWindow(int index) const;
  // -1 shows all four panes; 0 to 3 lets that pane fill the window.
  void SetExpanded(int index);
  void SetExpandedWindow(wxWindow* window);
  int GetExpanded() const { return m_expanded; }
  // The size the pane has in the current layout; nothing is moved.
  void GetPaneSize(int index, int& width, int& height);
  int GetSashSize() const;
  int GetBorderSize() const;

 private:
  void Init();
  void LayoutPanes();
  // The sash position in pixels from the fractions, and the space the panes
  // share: stored in m_sashPosition, answered through the arguments.
  void SashFromFractions(int& spaceWidth, int& spaceHeight);
  void HitTestSashes(const wxPoint& point);
  void MoveSashes(int x, int y);
  void UpdateFractions();
  void DrawTrackerLines(const wxPoint& position);
  void DrawSashes(wxDC& dc);
  void SetHot(bool hot);
  void SendSashEvent(wxFourWaySplitterEvent& event);

  void OnPaint(wxPaintEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);

  wxWindow* m_windows[4];  // not owned: child windows
  wxCursor m_cursorWE;
  wxCursor m_cursorNS;
  wxCursor m_cursorBoth;
  wxPen* m_trackerPen;  // owned
  bool m_isHot;
  wxPoint m_sashPosition;  // x: left edge of the vertical sash; y: top edge of the horizontal one
  int m_expanded;
  wxPoint m_fraction;  // sash positions in 1/10000 of the space the panes share
  int m_dragFlags;     // bit 0: the sash moved in this drag; bit 1: a drag is under way
  wxPoint m_dragOffset;
  int m_sashMode;
  // The tracker lines: a vertical and a horizontal strip in the tracker
  // pen's colour and width, floating over the panes; made at the first drag,
  // shown at m_trackerAt while m_trackerShown.
  wxPopupWindow* m_trackerLines[2];
  bool m_trackerShown;
  wxPoint m_trackerAt;

  wxDECLARE_DYNAMIC_CLASS(wxFourWaySplitter);
  wxDECLARE_EVENT_TABLE();
};
