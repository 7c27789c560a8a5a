// The curve editor's notifications to the window that embeds it: one event
// class and one event type for every kind of edit, all carrying the track and
// the key concerned.
#pragma once

#include <wx/event.h>

class CurveTrack;
struct CurveKey;

// Base of the curve editor's notifications. The sender fills in the track and
// the key after construction; a veto is never looked at by any sender.
class wxCurveEditorEvent : public wxNotifyEvent {
 public:
  wxCurveEditorEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
  wxEvent* Clone() const override { return new wxCurveEditorEvent(*this); }

  CurveTrack* m_track = nullptr;  // not owned
  CurveKey* m_key = nullptr;      // not owned; null when no single key is concerned

 private:
  wxDECLARE_DYNAMIC_CLASS(wxCurveEditorEvent);
};

// The nineteen notification classes add no data: their class tells a handler
// bound to the base which edit it sees.
#define LANTHORN_CURVE_EDITOR_EVENT_CLASS(name)                                       \
  class name : public wxCurveEditorEvent {                                            \
   public:                                                                            \
    name(wxEventType type = wxEVT_NULL, int id = 0) : wxCurveEditorEvent(type, id) {} \
    wxEvent* Clone() const override { return new name(*this); }                       \
                                                                                      \
   private:                                                                           \
    wxDECLARE_DYNAMIC_CLASS(name);                                                    \
  };

LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorBeginAddKeyEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorEndAddKeyEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorBeginDelKeyEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorEndDelKeyEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorKeyMoveBeginEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorKeyMoveEndEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorKeyMoveEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorLeftTangentMoveBeginEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorLeftTangentMoveEndEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorLeftTangentMoveEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorLeftTangentTypeBeginChangeEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorLeftTangentTypeEndChangeEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorRightTangentMoveBeginEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorRightTangentMoveEndEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorRightTangentMoveEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorRightTangentTypeBeginChangeEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorRightTangentTypeEndChangeEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorModifBeginEvent)
LANTHORN_CURVE_EDITOR_EVENT_CLASS(wxCurveEditorModifEndEvent)

#undef LANTHORN_CURVE_EDITOR_EVENT_CLASS

wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_BEGIN_ADD_KEY, wxCurveEditorBeginAddKeyEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_END_ADD_KEY, wxCurveEditorEndAddKeyEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY, wxCurveEditorBeginDelKeyEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_END_DEL_KEY, wxCurveEditorEndDelKeyEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN, wxCurveEditorKeyMoveBeginEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_KEY_MOVE_END, wxCurveEditorKeyMoveEndEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_KEY_MOVE, wxCurveEditorKeyMoveEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_BEGIN, wxCurveEditorLeftTangentMoveBeginEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_END, wxCurveEditorLeftTangentMoveEndEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE, wxCurveEditorLeftTangentMoveEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_BEGIN_CHANGE,
                wxCurveEditorLeftTangentTypeBeginChangeEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_LEFT_TANGENT_TYPE_END_CHANGE, wxCurveEditorLeftTangentTypeEndChangeEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_BEGIN, wxCurveEditorRightTangentMoveBeginEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_END, wxCurveEditorRightTangentMoveEndEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE, wxCurveEditorRightTangentMoveEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_BEGIN_CHANGE,
                wxCurveEditorRightTangentTypeBeginChangeEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_END_CHANGE,
                wxCurveEditorRightTangentTypeEndChangeEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_MODIF_BEGIN, wxCurveEditorModifBeginEvent);
wxDECLARE_EVENT(wxEVT_CURVE_EDITOR_MODIF_END, wxCurveEditorModifEndEvent);
