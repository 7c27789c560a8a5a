// Edits of a curve track: adding, picking, selecting and deleting keys,
// tangent types, setting and moving keys with the rescaling of the handles
// around them, and dragging a handle. Each edit notifies the owner window.
#include <algorithm>
#include <cmath>

#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/wxCurveEditorEvent.h"

namespace {

bool Finite(float a, float b) { return std::isfinite(a) && std::isfinite(b); }

// Scales a handle's length by numerator / denominator, the ratio of a
// segment's new duration to its old one. Keys that share a time give a zero
// duration: such a handle keeps its length instead of becoming NaN.
void Rescale(CurveTangent& tangent, float numerator, float denominator) {
  if (denominator == 0.0f) return;
  const float factor = numerator / denominator;
  if (!std::isfinite(factor)) return;
  tangent.SetLength(std::hypot(tangent.m_dx, tangent.m_dy) * factor);
}

}  // namespace

// ---------------------------------------------------------------------------
// Keys

KeyHit CurveKey::HitTest(float x0, float y0, float x1, float y1) {
  const auto inside = [&](float x, float y) { return x0 < x && x < x1 && y0 < y && y < y1; };
  if (inside(m_time, m_value)) {
    if (m_selected != KEY_SEL_NONE) return HIT_KEY_ALREADY_SELECTED;
    m_selected = KEY_SEL_KEY;
    return HIT_KEY;
  }
  if (inside(m_time + m_left.m_dx, m_value + m_left.m_dy)) {
    m_selected = KEY_SEL_LEFT_TANGENT;
    return HIT_LEFT_TANGENT;
  }
  if (inside(m_time + m_right.m_dx, m_value + m_right.m_dy)) {
    m_selected = KEY_SEL_RIGHT_TANGENT;
    return HIT_RIGHT_TANGENT;
  }
  return HIT_NONE;
}

void CurveKey::DragTangent(float dx, float dy) {
  if (!Finite(dx, dy)) return;
  if (m_selected == KEY_SEL_LEFT_TANGENT) {
    const float d = m_left.m_dx + dx;
    if (!(d < 0.0f)) return;
    m_left.m_dx = d;
    m_left.m_dy += dy;
    if (m_left.m_dx == 0.0f) {
      m_right.m_dx = 0.0f;
      m_right.m_dy = 1000.0f;
    } else {
      m_right.m_dy = m_right.m_dx * m_left.m_dy / m_left.m_dx;
    }
  } else if (m_selected == KEY_SEL_RIGHT_TANGENT) {
    const float d = m_right.m_dx + dx;
    if (!(d > 0.0f)) return;
    m_right.m_dx = d;
    m_right.m_dy += dy;
    m_left.AlignWith(m_right);
  }
}

// ---------------------------------------------------------------------------
// Adding and deleting

void CurveTrack::AddKey(CurveKey* key) {
  if (!key || IndexOf(key) >= 0) return;
  m_keys.push_back(key);
  SortKeys();
  const int i = IndexOf(key);
  if (i > 0 && i + 1 < GetKeyCount()) {
    CurveKey* previous = m_keys[i - 1];
    CurveKey* next = m_keys[i + 1];
    // Half the way to each neighbour. Written as the half difference, a key
    // on top of a neighbour gets a handle of length 0 instead of NaN.
    const CurveTangent left{0.5f * (previous->m_time - key->m_time),
                            0.5f * (previous->m_value - key->m_value), key->m_left.m_type};
    const CurveTangent right{0.5f * (next->m_time - key->m_time), 0.5f * (next->m_value - key->m_value),
                             key->m_right.m_type};
    if (Finite(left.m_dx, left.m_dy) && Finite(right.m_dx, right.m_dy)) {
      key->m_left = left;
      key->m_right = right;
      previous->m_right.m_dx = -left.m_dx;
      previous->m_right.m_dy = -left.m_dy;
      next->m_left.m_dx = -right.m_dx;
      next->m_left.m_dy = -right.m_dy;
    }
  }
  Update();
  m_leadIn->m_next[0] = m_keys.front();
}

void CurveTrack::DeleteSelectedKeys() {
  if (!m_keys.empty()) {
    const CurveKey* first = m_keys.front();
    const CurveKey* last = m_keys.back();
    for (CurveKey* key : m_selection) {
      // The ends bound the curve and stay; they leave the selection
      // unmarked, so that nothing still shows selected after the delete.
      if (key == first || key == last) {
        key->m_selected = KEY_SEL_NONE;
        continue;
      }
      // A key picked twice stands twice in the selection: free it once.
      const auto at = std::find(m_keys.begin(), m_keys.end(), key);
      if (at == m_keys.end()) continue;
      m_keys.erase(at);
      delete key;
    }
  }
  m_selection.clear();
  SortKeys();
  Update();
}

void CurveTrack::DeleteAllKeys() {
  for (CurveKey* key : m_keys) delete key;
  m_keys.clear();
  FreeDiscreteKeys();
  m_selection.clear();
  m_leadIn->m_next[0] = nullptr;
  m_leadOut->m_key = nullptr;
}

// ---------------------------------------------------------------------------
// Selection

KeyHit CurveTrack::SelectInRect(float x0, float y0, float x1, float y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  KeyHit result = HIT_NONE;
  for (CurveKey* key : m_keys) {
    result = key->HitTest(x0, y0, x1, y1);
    if (result == HIT_KEY) m_selection.push_back(key);
  }
  return result;
}

KeyHit CurveTrack::PickInRect(float x0, float y0, float x1, float y1) {
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  for (CurveKey* key : m_keys) {
    const KeyHit hit = key->HitTest(x0, y0, x1, y1);
    if (hit == HIT_NONE) continue;
    if (hit != HIT_KEY_ALREADY_SELECTED) m_selection.push_back(key);
    return hit;
  }
  return HIT_NONE;
}

void CurveTrack::ClearSelection() {
  for (CurveKey* key : m_keys) key->m_selected = KEY_SEL_NONE;
  m_selection.clear();
}

// ---------------------------------------------------------------------------
// Tangent types

void CurveTrack::SetLeftTangentType(CurveKey* key, int type) {
  const int i = IndexOf(key);
  if (i >= 0) {
    if (key->m_left.m_type != type) key->SetLeftType(type);
    if (i > 0) {
      CurveKey* previous = m_keys[i - 1];
      if (type != TANGENT_STEP && previous->m_right.m_type == TANGENT_STEP)
        previous->SetRightType(type);
      else if (type == TANGENT_STEP && previous->m_right.m_type != TANGENT_STEP)
        previous->SetRightType(TANGENT_STEP);
    }
  }
  Update();
}

void CurveTrack::SetRightTangentType(CurveKey* key, int type) {
  const int i = IndexOf(key);
  if (i >= 0) {
    key->SetRightType(type);
    if (i + 1 < GetKeyCount()) {
      CurveKey* next = m_keys[i + 1];
      if (type != TANGENT_STEP && next->m_left.m_type == TANGENT_STEP)
        next->SetLeftType(type);
      else if (type == TANGENT_STEP && next->m_left.m_type != TANGENT_STEP)
        next->SetLeftType(TANGENT_STEP);
    }
  }
  Update();
}

void CurveTrack::SetSelectedTangentTypes(int type) {
  // Both sides change, yet only the right-side pair of notifications goes
  // out: that is what the windows embedding the editor have always seen.
  wxCurveEditorRightTangentTypeBeginChangeEvent begin(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_BEGIN_CHANGE);
  Notify(begin, nullptr);
  for (CurveKey* key : std::vector<CurveKey*>(m_selection)) {
    SetLeftTangentType(key, type);
    SetRightTangentType(key, type);
  }
  wxCurveEditorRightTangentTypeEndChangeEvent end(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_TYPE_END_CHANGE);
  Notify(end, nullptr);
}

// ---------------------------------------------------------------------------
// Setting and moving keys

void CurveTrack::SetSelectedKeysValue(float value) {
  if (!std::isfinite(value)) return;
  for (CurveKey* key : m_selection) {
    key->m_value = value;
    wxCurveEditorKeyMoveEvent moved(wxEVT_CURVE_EDITOR_KEY_MOVE);
    Notify(moved, key);
  }
  SortKeys();
  Update();
}

void CurveTrack::SetSelectedKeysPosition(float time, float value) {
  if (!Finite(time, value)) return;
  for (CurveKey* key : m_selection) {
    key->m_time = std::max(time, 0.0f);
    key->m_value = value;
    wxCurveEditorKeyMoveEvent moved(wxEVT_CURVE_EDITOR_KEY_MOVE);
    Notify(moved, key);
  }
  SortKeys();
  Update();
}

void CurveTrack::MoveSelectedKeys(float dt, float dv) {
  if (m_selection.empty() || !Finite(dt, dv)) return;
  for (CurveKey* key : std::vector<CurveKey*>(m_selection)) {
    const int i = IndexOf(key);
    if (i < 0) continue;
    const int last = GetKeyCount() - 1;
    if (i == 0) {
      MoveFirstKey(dt, dv);
    } else if (i == last) {
      MoveLastKey(dt, dv);
    } else {
      const float t1 = key->m_time + dt;
      const size_t at = static_cast<size_t>(i);
      if (t1 < m_keys.front()->m_time || t1 > m_keys.back()->m_time) {
        // An inner key stays between the first and the last key.
      } else if (t1 > m_keys[at + 1]->m_time) {
        MoveKeyPastNext(at, dt, dv);
      } else if (t1 < m_keys[at - 1]->m_time) {
        MoveKeyPastPrevious(at, dt, dv);
      } else {
        MoveInnerKey(at, dt, dv);
      }
    }
    wxCurveEditorKeyMoveEvent moved(wxEVT_CURVE_EDITOR_KEY_MOVE);
    Notify(moved, key);
  }
  Update();
}

void CurveTrack::MoveKey(CurveKey* key, float dt, float dv) {
  key->m_time = std::max(key->m_time + dt, 0.0f);
  key->m_value += dv;
  SortKeys();
}

void CurveTrack::MoveFirstKey(float dt, float dv) {
  if (m_keys.empty() || !Finite(dt, dv)) return;
  CurveKey* first = m_keys.front();
  // A lone key has no segment whose handles could change.
  if (m_keys.size() == 1) return MoveKey(first, dt, dv);
  CurveKey* second = m_keys[1];
  if (second->m_time < first->m_time + dt) return;
  const float t0 = first->m_time;
  MoveKey(first, dt, dv);
  const float t1 = first->m_time;
  const float ts = second->m_time;
  Rescale(first->m_right, ts - t1, ts - t0);
  Rescale(second->m_left, ts - t1, ts - t0);
}

void CurveTrack::MoveLastKey(float dt, float dv) {
  if (m_keys.empty() || !Finite(dt, dv)) return;
  CurveKey* last = m_keys.back();
  if (m_keys.size() == 1) return MoveKey(last, dt, dv);
  CurveKey* previous = m_keys[m_keys.size() - 2];
  if (previous->m_time > last->m_time + dt) return;
  const float t0 = last->m_time;
  MoveKey(last, dt, dv);
  const float t1 = last->m_time;
  const float tp = previous->m_time;
  Rescale(last->m_left, t1 - tp, t0 - tp);
  Rescale(previous->m_right, t1 - tp, t0 - tp);
}

void CurveTrack::MoveInnerKey(size_t index, float dt, float dv) {
  if (index == 0 || index + 1 >= m_keys.size() || !Finite(dt, dv)) return;
  CurveKey* key = m_keys[index];
  CurveKey* previous = m_keys[index - 1];
  CurveKey* next = m_keys[index + 1];
  const float t0 = key->m_time;
  MoveKey(key, dt, dv);
  const float t1 = key->m_time;
  const float tp = previous->m_time;
  const float tn = next->m_time;
  Rescale(key->m_right, tn - t1, tn - t0);
  Rescale(next->m_left, tn - t1, tn - t0);
  Rescale(key->m_left, t1 - tp, t0 - tp);
  Rescale(previous->m_right, t1 - tp, t0 - tp);
}

// The key passes its next key a: the segments p-key, key-a and a-b become
// p-a, a-key and key-b. The passed key's left handle keeps its shape through
// a factor of its own, not a plain duration ratio.
void CurveTrack::MoveKeyPastNext(size_t index, float dt, float dv) {
  if (index == 0 || index + 2 >= m_keys.size() || !Finite(dt, dv)) return;
  CurveKey* key = m_keys[index];
  CurveKey* previous = m_keys[index - 1];
  CurveKey* a = m_keys[index + 1];
  CurveKey* b = m_keys[index + 2];
  const float t0 = key->m_time;
  MoveKey(key, dt, dv);
  const float t1 = key->m_time;
  const float tp = previous->m_time;
  const float ta = a->m_time;
  const float tb = b->m_time;
  Rescale(key->m_right, tb - t1, ta - t0);
  Rescale(key->m_left, t1 - ta, t0 - tp);
  Rescale(b->m_left, tb - t1, tb - ta);
  Rescale(a->m_right, t1 - ta, tb - ta);
  Rescale(a->m_left, (ta - tp) * (ta - tp), (ta - t0) * (ta - tp + dt));
}

// The mirror of MoveKeyPastNext: the key passes its previous key a.
void CurveTrack::MoveKeyPastPrevious(size_t index, float dt, float dv) {
  if (index < 2 || index + 1 >= m_keys.size() || !Finite(dt, dv)) return;
  CurveKey* key = m_keys[index];
  CurveKey* next = m_keys[index + 1];
  CurveKey* a = m_keys[index - 1];
  CurveKey* b = m_keys[index - 2];
  const float t0 = key->m_time;
  MoveKey(key, dt, dv);
  const float t1 = key->m_time;
  const float tn = next->m_time;
  const float ta = a->m_time;
  const float tb = b->m_time;
  Rescale(key->m_left, t1 - tb, t0 - ta);
  Rescale(key->m_right, ta - t1, tn - t0);
  Rescale(a->m_left, ta - t1, ta - tb);
  Rescale(b->m_right, t1 - tb, ta - tb);
  Rescale(a->m_right, (tn - ta) * (tn - ta), (t0 - ta) * (tn - ta - dt));
}

void CurveTrack::MoveSelectedTangent(float dx, float dy) {
  if (m_selection.empty() || !Finite(dx, dy)) return;
  CurveKey* key = m_selection.front();
  key->DragTangent(dx, dy);
  Update();
  if (key->m_selected == KEY_SEL_LEFT_TANGENT) {
    wxCurveEditorLeftTangentMoveEvent moved(wxEVT_CURVE_EDITOR_LEFT_TANGENT_MOVE);
    Notify(moved, key);
  } else if (key->m_selected == KEY_SEL_RIGHT_TANGENT) {
    wxCurveEditorRightTangentMoveEvent moved(wxEVT_CURVE_EDITOR_RIGHT_TANGENT_MOVE);
    Notify(moved, key);
  }
}
