// The curve editor canvas's gestures: picking and selecting keys and
// handles, the rubber band, key and handle drags with grid snapping, adding
// and deleting keys, and the key editor popup; with the notifications sent
// around each edit.
#include <algorithm>
#include <cmath>
#include <vector>

#include <wx/display.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "CurveEditor/CurveEditorToolsPanel.h"
#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/KeyEditorPopup.h"
#include "CurveEditor/wxCurveEditorEvent.h"

namespace {

// Half the side of the square a click picks in, in pixels.
constexpr int kHitBoxHalf = 5;
// A release at most this far from the press, each way, is a click.
constexpr float kClickSlack = 1.1f;
// The key codes of Delete and keypad Delete as the canvas has always
// known them; the toolkit's own codes are taken too.
constexpr int kDeleteKey = 127;
constexpr int kKeypadDeleteKey = 385;
// Where the key editor opens, from the pointer.
constexpr int kKeyEditorOffset = 16;

}  // namespace

// The cast lets the canvas sit under a parent other than the curve editor frame; the result is
// then null, so callers have to test it, as the release of an added key does.
CurveEditorToolsPanel* CurveEditorCanvas::ToolsPanel() const {
  auto* frame = dynamic_cast<CurveEditorFrame*>(GetParent());
  return frame ? frame->GetToolsPanel() : nullptr;
}

// ProcessEvent runs the handlers before it returns, so a begin notification is fully handled
// before the edit that follows it, and an end notification goes out once the edit is done.
void CurveEditorCanvas::Notify(wxCurveEditorEvent& event, CurveTrack* track, CurveKey* key) {
  event.SetEventObject(this);
  event.m_track = track;
  event.m_key = key;
  GetEventHandler()->ProcessEvent(event);
}

// The event class and the type have to belong together; nothing here checks the pair, and a
// listener bound to the type receives whatever class was built.
template <class Event>
void CurveEditorCanvas::Notify(wxEventType type, CurveTrack* track, CurveKey* key) {
  Event event(type, 0);
  Notify(event, track, key);
}

void CurveEditorCanvas::ClearAllSelections() {
  for (CurveTrack* track : m_tracks)
    if (track) track->ClearSelection();
}

// Pixel y grows downwards while values grow upwards, so the first corner is the earlier time with
// the higher value. A click at (100, 60) tests the box from (95, 55) to (105, 65). The track also
// updates its selection here, which is why some callers pick again and ignore the result.
int CurveEditorCanvas::PickOn(CurveTrack* track, int x, int y) {
  return track->PickInRect(PixelXToTime(x - kHitBoxHalf), PixelYToValue(y - kHitBoxHalf),
                           PixelXToTime(x + kHitBoxHalf), PixelYToValue(y + kHitBoxHalf));
}

// Tracks are asked in list order and the first hit ends the search, so where keys of two curves
// overlap the track added earlier wins. hitTrack is null exactly when HIT_NONE is returned.
int CurveEditorCanvas::Pick(int x, int y, CurveTrack*& hitTrack) {
  hitTrack = nullptr;
  for (CurveTrack* track : m_tracks) {
    if (track == nullptr) continue;
    const int hit = PickOn(track, x, y);
    if (hit != HIT_NONE) {
      hitTrack = track;
      return hit;
    }
  }
  return HIT_NONE;
}

void CurveEditorCanvas::RefreshKeyEditor() {
  if (m_keyEditor) m_keyEditor->Update();
}

// Adds a key to each curve that passes close to the pointer, so one press can edit several tracks.
// The modif pair encloses all the additions together, while begin-add is sent per track just
// before its key goes in.
void CurveEditorCanvas::AddKeysAt(int x, int y) {
  m_keyAdded = false;
  const float t = PixelXToTime(x);
  const float v = PixelYToValue(y);
  // The tolerance follows the vertical zoom: with a half span of 25 and a height of 500 pixels it
  // is 25 / 500 * 5 = 0.25, which is about two and a half pixels on screen.
  const float tolerance = m_viewHalfValue / static_cast<float>(std::max(GetClientSize().GetHeight(), 1)) * 5.0f;
  // Copies of the list: a listener may clear the curves under a loop.
  for (CurveTrack* track : std::vector<CurveTrack*>(m_tracks)) {
    if (track == nullptr) continue;
    const float e = track->Evaluate(t, false);
    // Written as a negated comparison so that a curve evaluating to NaN is skipped as well.
    if (!(std::fabs(v - e) < tolerance)) continue;
    // m_keyAdded is still false only before the first key, so the begin goes out once, and not at
    // all when no curve is near enough.
    if (!m_keyAdded) Notify<wxCurveEditorModifBeginEvent>(wxEVT_CURVE_EDITOR_MODIF_BEGIN, track, nullptr);
    Notify<wxCurveEditorBeginAddKeyEvent>(wxEVT_CURVE_EDITOR_BEGIN_ADD_KEY, track, nullptr);
    // The key takes the value under the pointer, not the curve's own value there, so the curve can
    // shift by up to the tolerance.
    track->AddKey(new CurveKey(t, v, TANGENT_BEZIER, TANGENT_BEZIER));
    m_keyAdded = true;
  }
  if (m_keyAdded)
    Notify<wxCurveEditorModifEndEvent>(wxEVT_CURVE_EDITOR_MODIF_END, m_tracks.empty() ? nullptr : m_tracks.front(),
                                       nullptr);
  // Set even when no key was added. In add mode this flag is what lets OnMouseMove drag, and
  // OnLeftUp clears it.
  m_dragging = true;
}

void CurveEditorCanvas::NotifyKeyMoves(bool begin) {
  // Stays null when no track has a selected key; the modif notification is then sent without a
  // track.
  CurveTrack* first = nullptr;
  for (CurveTrack* track : m_tracks)
    if (track && !track->m_selection.empty()) {
      first = track;
      break;
    }
  if (begin)
    Notify<wxCurveEditorModifBeginEvent>(wxEVT_CURVE_EDITOR_MODIF_BEGIN, first, nullptr);
  else
    Notify<wxCurveEditorModifEndEvent>(wxEVT_CURVE_EDITOR_MODIF_END, first, nullptr);
  for (CurveTrack* track : std::vector<CurveTrack*>(m_tracks)) {
    if (track == nullptr) continue;
    // A copy: a listener may not change the selection under the loop.
    for (CurveKey* key : std::vector<CurveKey*>(track->m_selection)) {
      if (begin)
        Notify<wxCurveEditorKeyMoveBeginEvent>(wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN, track, key);
      else
        Notify<wxCurveEditorKeyMoveEndEvent>(wxEVT_CURVE_EDITOR_KEY_MOVE_END, track, key);
    }
  }
}

// The press settles the mode, and OnMouseMove and OnLeftUp then act on that mode alone. A hit on a
// key or handle starts a drag, while a press on an empty spot starts the rubber band.
void CurveEditorCanvas::OnLeftDown(wxMouseEvent& event) {
  SetFocus();
  const int x = event.GetX();
  const int y = event.GetY();
  m_mouseX = m_dragX = x;
  m_mouseY = m_dragY = y;
  // Tested before the add mode, so a press with Ctrl held adds no key even while the add tool is
  // active.
  if (event.ControlDown()) m_mode = EDIT_ADD_SELECT;
  // Has to come before the pick: the key just added then lies under the pointer, gets selected
  // below, and the same gesture can drag it.
  if (m_mode == EDIT_ADD_KEY) AddKeysAt(x, y);

  CurveTrack* hitTrack = nullptr;
  const int hit = m_tracks.empty() ? HIT_NONE : Pick(x, y, hitTrack);
  switch (hit) {
    case HIT_KEY:
      if (m_mode != EDIT_ADD_SELECT) ClearAllSelections();
      // Clearing also dropped what the first pick had selected, so the key is picked again to
      // become the selection. Without this the drag would have nothing to move.
      PickOn(hitTrack, x, y);
      if (m_mode == EDIT_ADD_KEY) return;
      Notify<wxCurveEditorModifBeginEvent>(wxEVT_CURVE_EDITOR_MODIF_BEGIN, hitTrack, nullptr);
      Notify<wxCurveEditorKeyMoveBeginEvent>(
          wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN, hitTrack,
          hitTrack->m_selection.empty() ? nullptr : hitTrack->m_selection.front());
      m_mode = EDIT_MOVE_KEYS;
      return;
    // The selection is left as it is, so pressing one of several selected keys drags the whole
    // group, and each of its keys is announced.
    case HIT_KEY_ALREADY_SELECTED:
      if (m_mode == EDIT_ADD_KEY) return;
      m_mode = EDIT_MOVE_KEYS;
      NotifyKeyMoves(true);
      return;
    case HIT_LEFT_TANGENT:
    case HIT_RIGHT_TANGENT: {
      // Only the picked handle's key may stay selected, because a handle drag calls
      // MoveSelectedTangent on each track.
      ClearAllSelections();
      PickOn(hitTrack, x, y);
      if (m_mode == EDIT_ADD_KEY) return;
      CurveKey* key = hitTrack->m_selection.empty() ? nullptr : hitTrack->m_selection.front();
      if (hit == HIT_LEFT_TANGENT) {
        m_mode = EDIT_MOVE_LEFT_TANGENT;
        Notify<wxCurveEditorLeftTangentMoveBeginEvent>(wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_BEGIN, hitTrack, key);
      } else {
        m_mode = EDIT_MOVE_RIGHT_TANGENT;
        Notify<wxCurveEditorRightTangentMoveBeginEvent>(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_BEGIN, hitTrack,
                                                        key);
      }
      return;
    }
    default:
      break;
  }
  // With Ctrl the earlier selection survives, so the band adds to it.
  if (m_mode != EDIT_ADD_SELECT) ClearAllSelections();
  m_mouseX = m_dragX;
  m_mouseY = m_dragY;
  m_dragging = true;
}

// Works in steps: m_dragX and m_dragY hold where the previous step ended, and the keys move by the
// difference from there to the pointer.
void CurveEditorCanvas::DragKeys(int x, int y, bool snap) {
  const float tp = PixelXToTime(m_dragX);
  const float vp = PixelYToValue(m_dragY);
  float t = PixelXToTime(x);
  float v = PixelYToValue(y);
  const float dt = t - tp;
  const float dv = v - vp;
  // The snap distance is turned from pixels into curve units, so it feels the same at each zoom.
  // With 10 pixels, a half width of 300 and a half span of 1.5 the reach is 10 / 300 * 1.5 = 0.05.
  const float st = static_cast<float>(m_snapDistance) / HalfWidth() * m_viewHalfTime;
  const float sv = static_cast<float>(m_snapDistance) / HalfHeight() * m_viewHalfValue;
  CurveTrack* single = nullptr;
  int singles = 0;
  for (CurveTrack* track : m_tracks)
    if (track && track->m_selection.size() == 1) {
      single = track;
      ++singles;
    }
  // Snapping puts a key at an absolute position, which would pile up several keys on one point, so
  // it needs exactly one track with a single selected key.
  if (singles == 1 && snap) {
    SnapTimeToGrid(t, st);
    SnapValueToGrid(v, sv);
    single->SetSelectedKeysPosition(t, v);
  } else {
    for (CurveTrack* track : m_tracks)
      if (track) track->MoveSelectedKeys(dt, dv);
  }
  RefreshKeyEditor();
  // After a snap the anchor is the snapped point, not the pointer, so the next difference is
  // measured from where the key really is.
  m_dragX = TimeToPixelX(t);
  m_dragY = ValueToPixelY(v);
}

void CurveEditorCanvas::OnMouseMove(wxMouseEvent& event) {
  const int x = event.GetX();
  const int y = event.GetY();
  if (m_mode == EDIT_MOVE_KEYS || (m_mode == EDIT_ADD_KEY && m_dragging)) {
    DragKeys(x, y, event.AltDown());
    return;
  }
  if (m_mode == EDIT_MOVE_LEFT_TANGENT || m_mode == EDIT_MOVE_RIGHT_TANGENT) {
    const float dx = static_cast<float>(x - m_dragX) / HalfWidth() * m_viewHalfTime;
    // Negated because pixel y grows downwards: moving up 20 pixels with a half height of 200 and a
    // half span of 25 gives 20 / 200 * 25 = +2.5.
    const float dy = -static_cast<float>(y - m_dragY) / HalfHeight() * m_viewHalfValue;
    for (CurveTrack* track : m_tracks)
      if (track) track->MoveSelectedTangent(dx, dy);
    RefreshKeyEditor();
    // The anchor follows the pointer, so the next event passes on only the new movement.
    m_dragX = x;
    m_dragY = y;
    return;
  }
  Pan(event);
  // m_mouseX and m_mouseY are the band's moving corner; the press point in m_dragX and m_dragY
  // stays fixed.
  if (event.LeftIsDown()) {
    m_mouseX = x;
    m_mouseY = y;
  }
}

void CurveEditorCanvas::OnLeftUp(wxMouseEvent& event) {
  m_dragging = false;
  switch (m_mode) {
    case EDIT_SELECT:
      // A plain selection replaces the old one; the add-select case enters below this line and so
      // keeps it.
      ClearAllSelections();
      [[fallthrough]];
    case EDIT_ADD_SELECT: {
      m_mouseX = event.GetX();
      m_mouseY = event.GetY();
      // The differences are whole pixels, so 0 and 1 pass and 2 does not.
      const bool click = std::abs(static_cast<float>(m_dragX - m_mouseX)) <= kClickSlack &&
                         std::abs(static_cast<float>(m_dragY - m_mouseY)) <= kClickSlack;
      // A click has next to no area, so it is widened to the hit box: a press at 100 and a release
      // at 101 select from 95 to 106. A real band is taken exactly as drawn.
      const int slack = click ? kHitBoxHalf : 0;
      const float t0 = PixelXToTime(m_dragX - slack);
      const float v0 = PixelYToValue(m_dragY - slack);
      const float t1 = PixelXToTime(m_mouseX + slack);
      const float v1 = PixelYToValue(m_mouseY + slack);
      for (CurveTrack* track : m_tracks)
        if (track) track->SelectInRect(t0, v0, t1, v1);
      break;
    }
    case EDIT_MOVE_KEYS:
      NotifyKeyMoves(false);
      m_mode = EDIT_SELECT;
      break;
    case EDIT_MOVE_LEFT_TANGENT:
    case EDIT_MOVE_RIGHT_TANGENT: {
      // The press cleared the other selections, so the track found is the one being dragged. If
      // the curves were cleared during the drag there is none, and no end is sent.
      CurveTrack* last = nullptr;
      for (CurveTrack* track : m_tracks)
        if (track && !track->m_selection.empty()) last = track;
      if (last != nullptr) {
        CurveKey* key = last->m_selection.front();
        if (m_mode == EDIT_MOVE_LEFT_TANGENT)
          Notify<wxCurveEditorLeftTangentMoveEndEvent>(wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE_END, last, key);
        else
          Notify<wxCurveEditorRightTangentMoveEndEvent>(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE_END, last, key);
      }
      // Reset only now, since the mode decides above which handle's end is announced.
      m_mode = EDIT_SELECT;
      break;
    }
    case EDIT_ADD_KEY:
      for (CurveTrack* track : std::vector<CurveTrack*>(m_tracks)) {
        if (track == nullptr) continue;
        track->ClearSelection();
        Notify<wxCurveEditorEndAddKeyEvent>(wxEVT_CURVE_EDITOR_END_ADD_KEY, track, nullptr);
      }
      // A press that added nothing leaves the add tool active for another try.
      if (m_keyAdded) {
        if (CurveEditorToolsPanel* tools = ToolsPanel()) {
          tools->ToggleTool(ID_CURVE_ADD_KEY, false);
          tools->ToggleTool(ID_CURVE_MOVE, true);
          // ToggleTool changes the buttons without sending a command, so the handler is called
          // directly. It ignores its argument, so an empty event will do.
          wxCommandEvent none;
          tools->OnMoveTool(none);
        } else {
          // Without a tools panel the canvas goes back to selecting itself.
          ClearAllSelections();
          m_mode = EDIT_SELECT;
        }
        m_keyAdded = false;
      }
      m_dragging = false;
      break;
    default:
      break;
  }
  RefreshKeyEditor();
}

// The selecting modes are left out, so a rubber band stays open when the pointer leaves.
void CurveEditorCanvas::OnLeaveWindow(wxMouseEvent& event) {
  if (m_mode == EDIT_MOVE_KEYS || m_mode == EDIT_MOVE_LEFT_TANGENT || m_mode == EDIT_MOVE_RIGHT_TANGENT ||
      m_mode == EDIT_ADD_KEY)
    OnLeftUp(event);
}

void CurveEditorCanvas::ShowKeyEditor() {
  if (m_keyEditor == nullptr) return;
  if (m_keyEditor->IsShown()) {
    m_keyEditor->SetFocus();
    return;
  }
  // Beside the pointer, in screen coordinates, and whole on the screen that
  // holds the pointer.
  const wxPoint pointer = ClientToScreen(wxPoint(m_rightClickX, m_rightClickY));
  wxPoint at(pointer.x + kKeyEditorOffset, pointer.y + kKeyEditorOffset);
  const int display = wxDisplay::GetFromPoint(pointer);
  if (display != wxNOT_FOUND) {
    const wxRect screen = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    const wxSize size = m_keyEditor->GetSize();
    // GetRight is the last column inside, hence the + 1. On a screen from 0 to 1919 a 300 pixel
    // wide editor wanted at 1816 moves to 1620. The outer max wins if the editor is wider than the
    // screen, keeping its left edge visible.
    at.x = std::max(screen.x, std::min(at.x, screen.GetRight() + 1 - size.x));
    at.y = std::max(screen.y, std::min(at.y, screen.GetBottom() + 1 - size.y));
  }
  m_keyEditor->SetSize(at.x, at.y, -1, -1);
  m_keyEditor->Show(true);
}

void CurveEditorCanvas::OnRightDown(wxMouseEvent& event) {
  SetFocus();
  m_mouseX = m_rightClickX = event.GetX();
  m_mouseY = m_rightClickY = event.GetY();
  if (!m_tracks.empty()) {
    CurveTrack* hitTrack = nullptr;
    const int hit = Pick(m_rightClickX, m_rightClickY, hitTrack);
    // An unselected key becomes the only selection before the editor opens; a key already selected
    // keeps its group. Handles and empty spots open nothing.
    if (hit == HIT_KEY) {
      ClearAllSelections();
      PickOn(hitTrack, m_rightClickX, m_rightClickY);
      ShowKeyEditor();
    } else if (hit == HIT_KEY_ALREADY_SELECTED) {
      ShowKeyEditor();
    }
  }
  RefreshKeyEditor();
}

void CurveEditorCanvas::OnKeyUp(wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  if (code == kDeleteKey || code == kKeypadDeleteKey || code == WXK_DELETE || code == WXK_NUMPAD_DELETE) {
    for (CurveTrack* track : std::vector<CurveTrack*>(m_tracks)) {
      if (track == nullptr) continue;
      // Begin and end are sent for a track even if none of its keys is selected, so listeners get
      // them in pairs.
      Notify<wxCurveEditorBeginDelKeyEvent>(wxEVT_CURVE_EDITOR_BEGIN_DEL_KEY, track, nullptr);
      track->DeleteSelectedKeys();
      Notify<wxCurveEditorEndDelKeyEvent>(wxEVT_CURVE_EDITOR_END_DEL_KEY, track, nullptr);
    }
    RefreshKeyEditor();
  }
  event.Skip();
}
