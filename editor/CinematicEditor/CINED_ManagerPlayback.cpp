// Cinematic playback: the time advances with the speed and loops over the
// length; every frame the animated objects take the animations their events
// name and the position, rotation and scale their key frames give, and the
// editor camera follows the camera path. Edits of the objects and of the
// camera are recorded back into the selected event while key frames are
// edited. Playback records no undo and sends no notification.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "Camera/EditorCamera.h"
#include "CinematicEditor/CINED_Manager.h"
#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/StringManager.h"
#include "Components/TextProperties.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelObject.h"
#include "UndoRedo/UndoManager.h"
#include "orvane/core/matrix4.h"
#include "orvane/scene/CCameraSceneNode.h"

namespace {

// One component that is NaN or infinite rejects the whole vector. The evaluators and UpdateCamera
// test their results with this, so a bad key value leaves the object or camera as it is rather
// than giving it a broken transform.
bool IsFiniteVector(const orvane::core::vector3df& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

bool IsFiniteRotation(const orvane::core::quaternion& q) {
  return std::isfinite(q.X) && std::isfinite(q.Y) && std::isfinite(q.Z) && std::isfinite(q.W);
}

// The angles go through a matrix, and DegreesFromRotation comes back the same way, so keys are
// written and read with the matrix's own convention for angles.
orvane::core::quaternion RotationFromDegrees(const orvane::core::vector3df& degrees) {
  orvane::core::matrix4 matrix;
  matrix.setRotationDegrees(degrees);
  return orvane::core::quaternion(matrix);
}

// Angles do not name a rotation uniquely: a key typed as 370 degrees and one recorded as 10
// describe the same rotation. A recorded key may therefore show other numbers than were typed.
orvane::core::vector3df DegreesFromRotation(const orvane::core::quaternion& rotation) {
  return rotation.getMatrix().getRotationDegrees();
}

// The fraction of [ta, tb] that t reaches, t held inside; 0 for ta = tb.
float KeyFraction(int t, int ta, int tb) {
  // Previous and next are the same event when the time hits a key exactly or lies past the last
  // one. Both ends then hold the same value, and 0 avoids dividing by zero.
  if (ta == tb) return 0.0f;
  // With ta = 1000 and tb = 3000, t = 1500 gives 500 / 2000 = 0.25 and t = 4000 is held at 3000,
  // giving 1. The limits are ordered first because std::clamp needs low <= high, and ta is above
  // tb when the implied start at 0 meets a key at a negative time. The wider types keep the
  // differences of two ints from overflowing.
  const int64_t clamped = std::clamp<int64_t>(t, std::min(ta, tb), std::max(ta, tb));
  return static_cast<float>(static_cast<double>(clamped - ta) / (static_cast<double>(tb) - ta));
}

// s is used as given: a value outside 0 to 1 continues the line past its ends. KeyFraction holds
// its result inside that range.
orvane::core::vector3df Lerp(const orvane::core::vector3df& a, const orvane::core::vector3df& b, float s) {
  return a + (b - a) * s;
}

// The property of that name among an event's properties: first at `at`,
// where the event before had it, else the first of that name (whose place
// `at` then takes); null when there is none or no id.
CBaseProperty* FindNamedFrom(const std::vector<CBaseProperty*>* properties, StringId id, size_t& at) {
  if (properties == nullptr || id == kNoStringId) return nullptr;
  // The hint is tried before the scan, so with two properties of the same name the one at `at`
  // wins even if another stands before it. ReadKeyTable keeps two start lists because of this.
  if (at < properties->size() && (*properties)[at]->GetNameId() == id) return (*properties)[at];
  for (size_t p = 0; p < properties->size(); ++p)
    if ((*properties)[p]->GetNameId() == id) {
      at = p;
      return (*properties)[p];
    }
  return nullptr;
}

}  // namespace

// While there is a window its time counts, so moving the timeline there moves the cinematic;
// m_time serves only without a window. Advance writes both.
int CCINED_Manager::GetTime() { return m_window ? m_window->GetTime() : m_time; }

// One frame: find the new time, apply animations, key frames and camera for it, then record the
// camera. Recording comes last so that it reads the camera after UpdateCamera has placed it.
void CCINED_Manager::Advance(int elapsedMilliseconds) {
  if (!GetCinematicObject() || !m_component) return;
  int t = GetTime();
  // Paused, or with the timeline busy, the time stands still but the frame is still applied below,
  // so edits and a time set by hand show up at once.
  if (!m_paused && !(m_window && m_window->IsTimelineBusy())) {
    // A speed that is not a number, or a step that would leave the 32-bit
    // times, advances nothing.
    const double step = std::trunc(static_cast<double>(elapsedMilliseconds) * static_cast<double>(m_speed));
    // Fractions are cut toward zero: 33 ms at speed 0.5 is 16.5 and adds 16; at speed -0.5 it
    // takes 16 away. The sum is made in double so that it cannot overflow before the range test.
    const double next = static_cast<double>(t) + step;
    if (std::isfinite(step) && next >= std::numeric_limits<int>::min() && next <= std::numeric_limits<int>::max())
      t = static_cast<int>(next);
  }
  // The cinematic loops, backwards too; however long the frame was, one
  // remainder does what subtracting the length lap by lap would.
  if (m_length > 0) {
    // The remainder keeps the sign of t, hence the second step. With a length of 5000, 12300
    // becomes 2300, -300 becomes 4700, and 5000 itself becomes 0, so the time stays below the
    // length.
    t %= m_length;
    if (t < 0) t += m_length;
  }
  m_time = t;
  if (m_window) m_window->SetTime(t);
  ApplyObjectAnimations(t);
  ApplyKeyFrames(t);
  UpdateCamera(t);
  // Set only after the frame is applied, because ApplyObjectAnimations and ApplyKeyFrames still
  // need the time of the frame before to know the span they cover.
  m_lastAppliedTime = t;
  RecordCameraKey(t);
}

// Picks, among the events that have started by the time, the one with the latest key as computed
// below. The list need not be sorted. Returns -1 without a track or before the first start;
// ApplyObjectAnimations then turns to FindFirstEvent.
int CCINED_Manager::FindEventAt(int track, int type, int parent, int subType, int time) {
  const CArrayProperty* events = GetTrackEvents(track, type, parent, subType);
  if (!events) return -1;
  // The names are looked up once a scan, not once an event.
  const StringId startId = RoleNameId(wxT("TrackEventStart"));
  const StringId endId = RoleNameId(wxT("TrackEventEnd"));
  int found = -1;
  int64_t best = std::numeric_limits<int64_t>::min();
  for (int e = 0; e < events->GetElementCount(); ++e) {
    const int start = GetEventIntById(e, events, startId);
    if (start > time) continue;
    const int end = GetEventIntById(e, events, endId);
    // A finished event counts from its end, a running one from its start.
    const int64_t key = end <= time ? end : start;
    // At time 100 an event over 0 to 90 has key 90 and one over 50 to 200 has key 50, so the
    // finished one is found. Equal keys go to the event later in the list.
    if (key >= best) {
      best = key;
      found = e;
    }
  }
  return found;
}

int CCINED_Manager::FindFirstEvent(int track, int type, int parent, int subType) {
  const CArrayProperty* events = GetTrackEvents(track, type, parent, subType);
  if (!events) return -1;
  const StringId startId = RoleNameId(wxT("TrackEventStart"));
  int found = -1;
  int best = 0;
  for (int e = 0; e < events->GetElementCount(); ++e) {
    const int start = GetEventIntById(e, events, startId);
    // The first event is taken whatever its start, so the initial 0 in best is never compared. The
    // strict comparison leaves ties with the event earlier in the list.
    if (found < 0 || start < best) {
      best = start;
      found = e;
    }
  }
  return found;
}

// Sets each object's clip to an absolute time worked out from its event, instead of adding up
// steps. Jumping about the timeline therefore gives the same clip time as playing to that point.
void CCINED_Manager::ApplyObjectAnimations(int time) {
  const CArrayProperty* tracks = Tracks(m_animatedObjectType);
  const size_t resolved = ResolveFrameTracked(tracks);
  for (int i = 0; tracks && i < tracks->GetElementCount(); ++i) {
    // The resolved pointers serve while the tables hold; otherwise the object is looked up by the
    // track's reference. Either way a null means the track has no object at present, and it is
    // skipped.
    CCINED_TrackedObject* tracked = FrameTablesHold(i, resolved) ? m_frameTracked[static_cast<size_t>(i)]
                                                                 : FindTrackedObject(GetTrackReference(i, tracks));
    CLevelObject* object = tracked ? tracked->GetObject() : nullptr;
    if (!object) continue;
    IAnimatedObject* player = object->GetAnimatedObject();
    // An object without an animation player still has its attached effects moved on by the time
    // passed.
    if (!player) {
      object->UpdateAttachedEffects(time - m_lastAppliedTime);
      continue;
    }
    int e = FindEventAt(i, m_animatedObjectType, -1, -1, time);
    // Before any event has started, the object takes the earliest event, so it already stands in
    // that animation at its offset.
    if (e < 0) e = FindFirstEvent(i, m_animatedObjectType, -1, -1);
    if (e < 0) continue;
    const CArrayProperty* events = GetTrackEvents(i, m_animatedObjectType, -1, -1);
    const wxString& name = GetEventString(e, events, wxT("AnimationName"));
    // An event without an animation name leaves the player as it is; the attached effects are not
    // updated for this object either.
    if (name.empty()) continue;
    const int start = GetEventStart(e, events);
    const int end = GetEventEnd(e, events);
    const float speed = GetEventFloat(e, events, wxT("AnimationSpeed"));
    const int offset = GetEventInt(e, events, wxT("AnimationOffset"));
    object->PlayAnimation(player->GetAnimationIndex(name.utf8_str()), std::isfinite(speed) ? speed : 1.0f, true);
    int64_t clipTime = offset;
    // Inside the event the time since its start is added to the offset: offset 200, start 1000 and
    // time 1500 give 700. Before the start only the offset counts. The player's speed then scales
    // it, so a speed of 2 makes 1400.
    if (start <= time && time <= end) clipTime += static_cast<int64_t>(time) - start;
    const double scaled = std::trunc(static_cast<double>(clipTime) * player->GetSpeed());
    // A double outside the range of the integer type must not be cast, so the value is clamped
    // first, and a product that is not finite counts as 0.
    clipTime = std::isfinite(scaled) ? static_cast<int64_t>(std::clamp(scaled, -2147483648.0, 2147483647.0)) : 0;
    if (time > end) clipTime = static_cast<int64_t>(end) - start;
    player->SetElapsed(static_cast<int>(std::clamp<int64_t>(clipTime, INT_MIN, INT_MAX)));
    // The step is zero because SetElapsed has just placed the clip at its time.
    player->Advance(0);
    object->UpdateAttachedEffects(time - m_lastAppliedTime);
  }
}

void CCINED_Manager::ApplyKeyFrames(int time) {
  const CArrayProperty* tracks = Tracks(m_animatedObjectType);
  // Applying a pose may report the object as moved, rotated or scaled. While this flag is set
  // OnObjectMoved, OnObjectRotated and OnObjectScaled return at once; without it playback would
  // overwrite the keys or the base transforms it reads from.
  m_applyingKeyFrames = true;
  CUndoManager* undo = CUndoManager::GetSingleton();
  const size_t resolved = ResolveFrameTracked(tracks);
  for (int i = 0; tracks && i < tracks->GetElementCount(); ++i) {
    const size_t at = static_cast<size_t>(i);
    // An edit made while the frame is applied (by a notification) sends the
    // rest of the frame the way that reads the properties.
    const bool tables = FrameTablesHold(i, resolved);
    CCINED_TrackedObject* tracked = tables ? m_frameTracked[at] : FindTrackedObject(GetTrackReference(i, tracks));
    CLevelObject* object = tracked ? tracked->GetObject() : nullptr;
    if (!object) continue;
    const CPropertiesContainer* track = tracks->GetElement(i);
    // The former recording state is kept and put back after the object is evaluated, so a caller
    // that had already switched recording off finds it still off.
    const bool recording = undo ? undo->SetRecording(false) : false;
    // Both branches must give the same pose: the tables only save looking the properties up every
    // frame. A change to one evaluation has to be made in the other as well.
    if (tables) {
      EvaluateTables(time, m_keyTables.objects[at], *tracked);
    } else {
      EvaluatePosition(time, m_positionSubType, *tracked, track);
      EvaluateRotation(time, m_rotationSubType, *tracked, track);
      EvaluateScale(time, m_scaleSubType, *tracked, track);
    }
    if (undo) undo->SetRecording(recording);
    CCINED_TrackedObject::RefreshSelectedGizmo(object);
    // m_lastAppliedTime still holds the frame before, so the range runs from that frame to this
    // one.
    object->SetTimeRange(m_lastAppliedTime, time);
  }
  m_applyingKeyFrames = false;
}

// Looks up the configured name of the start and hands over to FindSurroundingKeysById. Loops over
// several lists call that one directly, to look the name up once.
void CCINED_Manager::FindSurroundingKeys(const CArrayProperty* events, int time, int& previous, int& next) const {
  previous = next = -1;
  if (!events) return;
  FindSurroundingKeysById(events, time, RoleNameId(wxT("TrackEventStart")), previous, next);
}

// Finds the latest start at or before the time and the earliest at or after it, in any list order.
// Starts 0, 1000 and 3000 give events 1 and 2 at time 1500, event 1 twice at 1000, and event 2
// twice at 4000. Of equal starts the first in the list is kept. Both results are -1 for an empty
// list.
void CCINED_Manager::FindSurroundingKeysById(const CArrayProperty* events, int time, StringId startId, int& previous,
                                             int& next) {
  previous = next = -1;
  if (!events) return;
  int previousStart = 0;
  int nextStart = 0;
  // The events of a list share their layout: the start is looked for where
  // the event before had it, then among all the event's properties.
  const std::vector<CPropertiesContainer*>& elements = events->GetElements();
  size_t at = 0;
  for (size_t e = 0; e < elements.size(); ++e) {
    const std::vector<CBaseProperty*>* properties = elements[e] ? &elements[e]->GetProperties() : nullptr;
    CBaseProperty* property = FindNamedFrom(properties, startId, at);
    // An event without an integer start is not skipped: it counts as a key at -1, which keeps the
    // indices equal to those of the list.
    const int start = property && property->IsInt() ? property->AsInt()->GetValue() : -1;
    if (start <= time && (previous < 0 || start > previousStart)) {
      previous = static_cast<int>(e);
      previousStart = start;
    }
    // Tested independently of the case above, since an event exactly at the time is both the
    // previous and the next key.
    if (start >= time && (next < 0 || start < nextStart)) {
      next = static_cast<int>(e);
      nextStart = start;
    }
  }
  // Past the last key the value is held: both ends are then the same event.
  if (next < 0) next = previous;
}

// Shared walk of the position, rotation and scale channels. For every sub-track with keys it
// passes the two surrounding values and the fraction between them to blend, which does the
// combining. It returns how many sub-tracks took part, and on 0 the callers leave the object
// untouched.
int CCINED_Manager::BlendSubTracks(const CArrayProperty* subTracks, int time, const wxString& key,
                                   const orvane::core::vector3df& origin, const KeyBlend& blend) {
  if (!subTracks || subTracks->GetElementCount() == 0) return 0;
  // The roles' names, looked up through the configuration once for all the
  // sub-tracks of the list.
  const StringId eventsId = RoleNameId(wxT("TrackEvents"));
  const StringId startId = RoleNameId(wxT("TrackEventStart"));
  const StringId valueId = RoleNameId(key);
  const auto vectorOf = [valueId](int event, const CArrayProperty* events, orvane::core::vector3df& out) {
    const CPropertiesContainer* element =
        events && event >= 0 && event < events->GetElementCount() ? events->GetElement(event) : nullptr;
    CBaseProperty* property = FindPropertyById(element, valueId);
    // Without a vector of that name the output keeps what the caller put in, which is the origin.
    if (property && property->IsVector3d()) out = property->AsVector3d()->GetValue();
  };
  int contributed = 0;
  for (int k = 0; k < subTracks->GetElementCount(); ++k) {
    CBaseProperty* list = FindPropertyById(subTracks->GetElement(k), eventsId);
    const CArrayProperty* events = list ? list->AsArrayProperty() : nullptr;
    int previous = -1;
    int next = -1;
    FindSurroundingKeysById(events, time, startId, previous, next);
    // Since next falls back to previous, it is negative only when the list has no events.
    if (next < 0) continue;
    // Without a key before the time the sub-track starts from the origin
    // at time 0.
    orvane::core::vector3df a = origin;
    orvane::core::vector3df b = origin;
    // A first key of 10 at time 2000 is approached from the start: at time 500 the fraction is 500
    // / 2000 = 0.25, so a position with origin 0 stands at 2.5.
    const int ta = previous >= 0 ? GetEventIntById(previous, events, startId) : 0;
    if (previous >= 0) vectorOf(previous, events, a);
    vectorOf(next, events, b);
    // The last argument marks the first sub-track that contributes, which need not be sub-track 0,
    // as those without keys are skipped.
    blend(a, b, KeyFraction(time, ta, GetEventIntById(next, events, startId)), contributed == 0);
    ++contributed;
  }
  return contributed;
}

// Averages the sub-tracks: with one at (10, 0, 0) and a second without keys the offset is (5, 0,
// 0). The result is an offset from the tracked object's base, not a place in the world.
void CCINED_Manager::EvaluatePosition(int time, int subType, CCINED_TrackedObject& tracked,
                                      const CPropertiesContainer* track) {
  const CArrayProperty* subTracks = SubTracks(subType, track);
  orvane::core::vector3df sum;
  const int contributed = BlendSubTracks(subTracks, time, wxT("KeyFramePosition"), orvane::core::vector3df(),
                                         [&](const orvane::core::vector3df& a, const orvane::core::vector3df& b,
                                             float s, bool) { sum += Lerp(a, b, s); });
  // Must come before the division below: a null or empty list also gives 0, and subTracks is
  // dereferenced there.
  if (contributed == 0) return;
  // Sub-tracks without keys count in the divisor.
  const orvane::core::vector3df offset = sum / static_cast<float>(subTracks->GetElementCount());
  if (IsFiniteVector(offset)) tracked.ApplyPositionOffset(offset);
}

// Blends between two keys as rotations, not angle by angle, so a key of 360 degrees after one of 0
// produces no turn between them.
void CCINED_Manager::EvaluateRotation(int time, int subType, CCINED_TrackedObject& tracked,
                                      const CPropertiesContainer* track) {
  orvane::core::quaternion rotation;
  const int contributed =
      BlendSubTracks(SubTracks(subType, track), time, wxT("KeyFrameRotation"), orvane::core::vector3df(),
                     [&](const orvane::core::vector3df& a, const orvane::core::vector3df& b, float s, bool first) {
                       const orvane::core::quaternion c =
                           orvane::core::quaternion::slerp(RotationFromDegrees(a), RotationFromDegrees(b), s);
                       // The order matters, as rotations do not commute: each later sub-track is
                       // multiplied on the left of what the earlier ones built up.
                       rotation = first ? c : c * rotation;
                     });
  if (contributed > 0 && IsFiniteRotation(rotation)) tracked.ApplyRotationDelta(rotation);
}

// Multiplies the sub-tracks, so factors 2 and 0.5 cancel out to 1. The origin is 1 rather than 0,
// meaning no scaling: before a first key of 3 at time 1000, time 500 gives 2.
void CCINED_Manager::EvaluateScale(int time, int subType, CCINED_TrackedObject& tracked,
                                   const CPropertiesContainer* track) {
  orvane::core::vector3df product(1.0f, 1.0f, 1.0f);
  const int contributed =
      BlendSubTracks(SubTracks(subType, track), time, wxT("KeyFrameScale"), orvane::core::vector3df(1.0f, 1.0f, 1.0f),
                     [&](const orvane::core::vector3df& a, const orvane::core::vector3df& b, float s, bool) {
                       const orvane::core::vector3df c = Lerp(a, b, s);
                       product = orvane::core::vector3df(product.X * c.X, product.Y * c.Y, product.Z * c.Z);
                     });
  if (contributed > 0 && IsFiniteVector(product)) tracked.ApplyScaleFactor(product);
}

// ---- Key tables ----

namespace {

// The roles whose configured names the key tables are read with.
const wxChar* const kKeyTableRoles[] = {wxT("TracksPrefix"),     wxT("TrackEvents"),      wxT("TrackEventStart"),
                                        wxT("KeyFramePosition"), wxT("KeyFrameRotation"), wxT("KeyFrameScale"),
                                        wxT("ReferenceId")};
// The order of the roles is the order of m_keyTables.names: the seven roles come first, then the
// names of the three sub-track types, ten entries in all.
constexpr size_t kKeyTableRoleCount = sizeof(kKeyTableRoles) / sizeof(kKeyTableRoles[0]);

}  // namespace

// Makes the tables fit the present tracks and reads them again only when something they depend on
// has changed. False means they cannot be used, and the frame is then evaluated from the
// properties.
bool CCINED_Manager::PrepareKeyTables(const CArrayProperty* tracks) {
  if (!tracks || !CStringManager::Exists()) return false;
  const int subTypes[3] = {m_positionSubType, m_rotationSubType, m_scaleSubType};
  const CEnumDefinition* subTypeNames = GetSubTrackTypes();
  static const wxString none;
  // The edit count is shared by all properties, so an edit anywhere makes the tables stale. The
  // size of names is tested here as well, because the loops below index it only while current is
  // true.
  bool current = m_keyTables.valid && m_keyTables.editCount == CBaseProperty::GetEditCount() &&
                 m_keyTables.tracks == tracks && m_keyTables.names.size() == kKeyTableRoleCount + 3;
  for (size_t r = 0; r < kKeyTableRoleCount; ++r) {
    const wxString& name = GetConfig(kKeyTableRoles[r]);
    if (name.empty()) return false;
    // The configured names are compared by value, which catches a changed configuration even if
    // the edit count stayed the same.
    current = current && m_keyTables.names[r] == name;
  }
  // A sub-track type outside the enumeration compares as an empty name, exactly as ReadKeyTables
  // stores it; otherwise the tables would be read again every frame.
  for (size_t c = 0; c < 3 && current; ++c) {
    const int subType = subTypes[c];
    const wxString& name =
        subTypeNames && subType >= 0 && subType < subTypeNames->GetValueCount() ? subTypeNames->GetValue(subType) : none;
    current = m_keyTables.subTypes[c] == subType && m_keyTables.names[kKeyTableRoleCount + c] == name;
  }
  if (!current) ReadKeyTables(tracks);
  return true;
}

// Copies the starts and values of every object track into plain arrays, indexed by track, channel
// and sub-track as in the properties. The caller must have checked that tracks is not null.
void CCINED_Manager::ReadKeyTables(const CArrayProperty* tracks) {
  // The count first: nothing read below is an edit, so the tables stay
  // current until something else changes.
  m_keyTables.editCount = CBaseProperty::GetEditCount();
  m_keyTables.tracks = tracks;
  const int subTypes[3] = {m_positionSubType, m_rotationSubType, m_scaleSubType};
  const CEnumDefinition* subTypeNames = GetSubTrackTypes();
  m_keyTables.names.clear();
  for (const wxChar* role : kKeyTableRoles) m_keyTables.names.push_back(GetConfig(role));
  for (size_t c = 0; c < 3; ++c) {
    const int subType = subTypes[c];
    m_keyTables.subTypes[c] = subType;
    m_keyTables.names.push_back(subTypeNames && subType >= 0 && subType < subTypeNames->GetValueCount()
                                    ? subTypeNames->GetValue(subType)
                                    : wxString());
  }
  const StringId eventsId = RoleNameId(wxT("TrackEvents"));
  const StringId startId = RoleNameId(wxT("TrackEventStart"));
  const StringId valueIds[3] = {RoleNameId(wxT("KeyFramePosition")), RoleNameId(wxT("KeyFrameRotation")),
                                RoleNameId(wxT("KeyFrameScale"))};
  m_keyTables.objects.assign(static_cast<size_t>(tracks->GetElementCount()), SObjectTrackKeys());
  for (int i = 0; i < tracks->GetElementCount(); ++i) {
    SObjectTrackKeys& keys = m_keyTables.objects[static_cast<size_t>(i)];
    // Kept so that ResolveFrameTracked can look up the objects of all tracks in one go; entry i
    // belongs to track i.
    keys.reference = GetTrackReference(i, tracks);
    const CPropertiesContainer* track = tracks->GetElement(i);
    for (size_t c = 0; c < 3; ++c) {
      const CArrayProperty* subTracks = SubTracks(subTypes[c], track);
      SChannelKeys& channel = keys.channels[c];
      channel.present = subTracks != nullptr;
      if (!subTracks) continue;
      channel.subTracks.resize(static_cast<size_t>(subTracks->GetElementCount()));
      for (int k = 0; k < subTracks->GetElementCount(); ++k) {
        CBaseProperty* list = FindPropertyById(subTracks->GetElement(k), eventsId);
        // A sub-track without an event list still gets its empty table, because EvaluateTables
        // divides the position by the number of sub-tracks.
        ReadKeyTable(list ? list->AsArrayProperty() : nullptr, startId, valueIds[c],
                     channel.subTracks[static_cast<size_t>(k)]);
      }
    }
  }
  m_keyTables.valid = true;
}

// Fills four parallel arrays with one entry per event, even for an event that lacks a start or
// value, so that one index serves them all.
void CCINED_Manager::ReadKeyTable(const CArrayProperty* events, StringId startId, StringId valueId,
                                  SKeyTable& table) {
  table = SKeyTable();
  if (!events) return;
  const std::vector<CPropertiesContainer*>& elements = events->GetElements();
  table.searchStarts.reserve(elements.size());
  table.starts.reserve(elements.size());
  table.values.reserve(elements.size());
  table.hasValue.reserve(elements.size());
  // The start as FindSurroundingKeysById finds it: where the event before
  // had it, else the first of the event's properties with its name.
  size_t at = 0;
  for (const CPropertiesContainer* element : elements) {
    const std::vector<CBaseProperty*>* properties = element ? &element->GetProperties() : nullptr;
    CBaseProperty* property = FindNamedFrom(properties, startId, at);
    table.searchStarts.push_back(property && property->IsInt() ? property->AsInt()->GetValue() : -1);
    CBaseProperty* start = FindPropertyById(element, startId);
    // The second start is found without the hint. The two differ only if an event has several
    // properties of that name: the first then selects the keys and the second gives the fraction,
    // as BlendSubTracks does.
    table.starts.push_back(start && start->IsInt() ? start->AsInt()->GetValue() : -1);
    CBaseProperty* value = FindPropertyById(element, valueId);
    const bool has = value && value->IsVector3d();
    table.values.push_back(has ? value->AsVector3d()->GetValue() : orvane::core::vector3df());
    // A missing value must stay apart from a zero one: it is replaced by the origin when blending,
    // and for a scale that is 1, while a stored zero would collapse the object.
    table.hasValue.push_back(has ? 1 : 0);
  }
}

// The counterpart of BlendSubTracks for the tables; it must choose the same keys, fractions and
// order of sub-tracks.
int CCINED_Manager::BlendKeyTables(const SChannelKeys& channel, int time, const orvane::core::vector3df& origin,
                                   const KeyBlend& blend) {
  int contributed = 0;
  for (const SKeyTable& table : channel.subTracks) {
    // FindSurroundingKeysById over the starts read.
    int previous = -1;
    int next = -1;
    int previousStart = 0;
    int nextStart = 0;
    const int count = static_cast<int>(table.searchStarts.size());
    const int* starts = table.searchStarts.data();
    for (int e = 0; e < count; ++e) {
      const int start = starts[e];
      if (start <= time && (previous < 0 || start > previousStart)) {
        previous = e;
        previousStart = start;
      }
      if (start >= time && (next < 0 || start < nextStart)) {
        next = e;
        nextStart = start;
      }
    }
    if (next < 0) next = previous;
    if (next < 0) continue;
    const size_t n = static_cast<size_t>(next);
    orvane::core::vector3df a = origin;
    orvane::core::vector3df b = origin;
    // As in BlendSubTracks, a sub-track whose first key lies ahead starts from the origin at time
    // 0.
    int ta = 0;
    if (previous >= 0) {
      const size_t p = static_cast<size_t>(previous);
      ta = table.starts[p];
      if (table.hasValue[p]) a = table.values[p];
    }
    if (table.hasValue[n]) b = table.values[n];
    blend(a, b, KeyFraction(time, ta, table.starts[n]), contributed == 0);
    ++contributed;
  }
  return contributed;
}

// Channels 0, 1 and 2 are position, rotation and scale, in the order ReadKeyTables fills them.
void CCINED_Manager::EvaluateTables(int time, const SObjectTrackKeys& keys, CCINED_TrackedObject& tracked) {
  // As EvaluatePosition, EvaluateRotation and EvaluateScale.
  const SChannelKeys& positions = keys.channels[0];
  if (positions.present && !positions.subTracks.empty()) {
    orvane::core::vector3df sum;
    const int contributed = BlendKeyTables(positions, time, orvane::core::vector3df(),
                                           [&](const orvane::core::vector3df& a, const orvane::core::vector3df& b,
                                               float s, bool) { sum += Lerp(a, b, s); });
    if (contributed > 0) {
      // The divisor is the number of sub-tracks, with or without keys, and not the number that
      // contributed.
      const orvane::core::vector3df offset = sum / static_cast<float>(positions.subTracks.size());
      if (IsFiniteVector(offset)) tracked.ApplyPositionOffset(offset);
    }
  }
  orvane::core::quaternion rotation;
  // A channel that is not present has no sub-tracks, so the blend returns 0 and nothing is
  // applied.
  const int rotations =
      BlendKeyTables(keys.channels[1], time, orvane::core::vector3df(),
                     [&](const orvane::core::vector3df& a, const orvane::core::vector3df& b, float s, bool first) {
                       const orvane::core::quaternion c =
                           orvane::core::quaternion::slerp(RotationFromDegrees(a), RotationFromDegrees(b), s);
                       rotation = first ? c : c * rotation;
                     });
  if (rotations > 0 && IsFiniteRotation(rotation)) tracked.ApplyRotationDelta(rotation);
  orvane::core::vector3df product(1.0f, 1.0f, 1.0f);
  const int scales =
      BlendKeyTables(keys.channels[2], time, orvane::core::vector3df(1.0f, 1.0f, 1.0f),
                     [&](const orvane::core::vector3df& a, const orvane::core::vector3df& b, float s, bool) {
                       const orvane::core::vector3df c = Lerp(a, b, s);
                       product = orvane::core::vector3df(product.X * c.X, product.Y * c.Y, product.Z * c.Z);
                     });
  if (scales > 0 && IsFiniteVector(product)) tracked.ApplyScaleFactor(product);
}

// Asked again for every track, since applying one object can cause an edit that makes the tables
// stale for the next. A resolved count of 0 always answers false.
bool CCINED_Manager::FrameTablesHold(int track, size_t resolved) const {
  return track >= 0 && static_cast<size_t>(track) < resolved && m_keyTables.editCount == CBaseProperty::GetEditCount();
}

// Prepares the tables and finds the object of each track, null where there is none. Returns the
// number of tracks covered, or 0 when the tables cannot be used. Each pass over the tracks calls
// it anew, so raw pointers are not carried from one pass to the next.
size_t CCINED_Manager::ResolveFrameTracked(const CArrayProperty* tracks) {
  m_frameTracked.clear();
  if (!PrepareKeyTables(tracks)) return 0;
  m_frameReferences.clear();
  for (const SObjectTrackKeys& keys : m_keyTables.objects) m_frameReferences.push_back(keys.reference);
  FindTrackedObjects(m_frameReferences, m_frameTracked);
  return m_frameTracked.size();
}

// Gives the same results and removals as one FindTrackedObject call per id, but scans and sorts
// the tracked objects once and then searches by halves.
void CCINED_Manager::FindTrackedObjects(const std::vector<int>& ids, std::vector<CCINED_TrackedObject*>& found) {
  found.assign(ids.size(), nullptr);
  // Called once an id, FindTrackedObject returns the first entry of the id
  // whose object is there, and drops the entries without one before it (all
  // of them for an id it does not find).
  m_liveTracked.clear();
  std::vector<uint8_t> gone(m_tracked.size(), 0);
  for (size_t j = 0; j < m_tracked.size(); ++j) {
    if (m_tracked[j]->GetObject())
      m_liveTracked.emplace_back(m_tracked[j]->GetObjectId(), j);
    else
      gone[j] = 1;
  }
  // The sort must be stable: entries with the same id stay in list order, so lower_bound lands on
  // the earliest of them.
  std::stable_sort(m_liveTracked.begin(), m_liveTracked.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t reach = 0;
  for (size_t q = 0; q < ids.size(); ++q) {
    // A negative reference finds nothing and also leaves reach alone, so it removes no entries.
    if (ids[q] < 0) continue;
    const auto it = std::lower_bound(m_liveTracked.begin(), m_liveTracked.end(), ids[q],
                                     [](const auto& entry, int id) { return entry.first < id; });
    if (it == m_liveTracked.end() || it->first != ids[q]) {
      reach = m_tracked.size();
      continue;
    }
    // The pointer stays good through the compaction below, which moves the owners within the
    // vector and not the objects they own.
    found[q] = m_tracked[it->second].get();
    reach = std::max(reach, it->second);
  }
  size_t kept = 0;
  for (size_t j = 0; j < m_tracked.size(); ++j) {
    // For the entries gone, A, gone, B, looking up A sets reach to 1 and drops only the first;
    // looking up B sets it to 3 and drops both gone ones.
    if (j < reach && gone[j]) continue;
    if (kept != j) m_tracked[kept] = std::move(m_tracked[j]);
    ++kept;
  }
  m_tracked.resize(kept);
}

// Gathers the camera keys of the current stretch: the last event that has started and those after
// it, as many as the trajectory needs, which is 3 for type 1, 4 for type 2 and otherwise 2.
bool CCINED_Manager::CollectCameraPoints(const CArrayProperty* events, int time, int trajectory,
                                         std::vector<SCameraPoint>& points) {
  points.clear();
  const size_t n = trajectory == 1 ? 3 : trajectory == 2 ? 4 : 2;
  const int count = events ? events->GetElementCount() : 0;
  const StringId startId = RoleNameId(wxT("TrackEventStart"));
  int k = 0;
  for (int e = 0; e < count; ++e) {
    // Stopping at the first later start relies on the events being in order of time. Before the
    // first start k stays 0.
    if (GetEventIntById(e, events, startId) > time) break;
    k = e;
  }
  for (int e = k; e < count && points.size() < n; ++e) {
    SCameraPoint point;
    GetEventVector(e, events, wxT("CameraPosition"), point.position);
    GetEventVector(e, events, wxT("CameraTarget"), point.target);
    point.time = GetEventStart(e, events);
    points.push_back(point);
  }
  // Near the end of the path the last key is repeated to fill the count. It is a copy because a
  // reference into the vector could dangle while the vector grows.
  const SCameraPoint last = points.empty() ? SCameraPoint() : points.back();
  while (points.size() < n) points.push_back(last);
  return true;
}

// Moves the editor camera either with the attached camera node or along the camera path; the node
// takes precedence. Nothing happens unless the cinematic camera is switched on and there is a
// window.
void CCINED_Manager::UpdateCamera(int time) {
  if (!m_cinematicCamera || !m_window) return;
  CEditorCamera* camera = m_window->GetEditorCamera();
  CLevelObject* cinematic = GetCinematicObject();
  if (!camera || !cinematic) return;
  if (m_cameraNode) {
    // Brought up to date before the absolute position is read, which would otherwise be that of an
    // earlier transform.
    m_cameraNode->refreshAbsoluteTransformation(true);
    if (auto* node = dynamic_cast<orvane::scene::ICameraSceneNode*>(m_cameraNode.get())) {
      camera->setFOV(node->getFOV());
      camera->setPosition(node->getAbsolutePosition());
      camera->setTarget(node->getTarget());
      camera->setUpVector(node->getUpVector());
      camera->refreshAbsoluteTransformation();
      camera->updateViewAndFrustum();
    }
    return;
  }
  CPropertiesContainer* track = TrackElement(m_cameraType, 0);
  if (!track) return;
  CBaseProperty* trajectoryProperty = FindConfiguredProperty(wxT("TrajectoryType"), track);
  // A missing property, one that is not an enumeration, or a negative index falls back to
  // trajectory 0, the straight line.
  const int trajectory =
      trajectoryProperty && trajectoryProperty->IsEnum() ? std::max(trajectoryProperty->AsEnum()->GetValueIndex(), 0) : 0;
  const CArrayProperty* events = FindConfiguredArray(wxT("TrackEvents"), track);
  std::vector<SCameraPoint> points;
  CollectCameraPoints(events, time, trajectory, points);
  if (points.empty()) return;
  const int t0 = points.front().time;
  const int tn = points.back().time;
  orvane::core::vector3df position = points.front().position;
  orvane::core::vector3df target = points.front().target;
  // Equal times mean a single key is left or the last one was repeated: the camera rests on the
  // first point, and the division below is avoided.
  if (t0 != tn) {
    const double s = (static_cast<double>(time) - t0) / (static_cast<double>(tn) - t0);
    if (points.size() == 2) {
      position = Lerp(points[0].position, points[1].position, static_cast<float>(s));
      target = Lerp(points[0].target, points[1].target, static_cast<float>(s));
    } else if (points.size() == 3) {
      // The curve's parameter whose time on the curve of the key times is t.
      const double u = 1.0 - s;
      // The middle key's time shapes the pace. Key times 0, 1000 and 4000 at time 2000 give s =
      // 0.5 and s2 = (0.5 * 1000 + 0.25 * 4000) / 4000 = 0.375. With the middle key halfway, s2
      // equals s.
      const double s2 = (u * u * t0 + 2.0 * s * u * points[1].time + s * s * points[2].time - t0) / (tn - t0);
      // The weights add up to 1. The curve starts at the first key and ends at the third, while
      // the middle one only pulls it and is generally not passed through.
      const float w0 = static_cast<float>((1.0 - s2) * (1.0 - s2));
      const float w1 = static_cast<float>(2.0 * s2 * (1.0 - s2));
      const float w2 = static_cast<float>(s2 * s2);
      position = points[0].position * w0 + points[1].position * w1 + points[2].position * w2;
      target = points[0].target * w0 + points[1].target * w1 + points[2].target * w2;
    } else {
      // Four keys: the cubic curve of the four, timed as the three-key curve
      // is.
      const double u = 1.0 - s;
      // Evenly spaced times leave the pace alone: 0, 1000, 2000 and 3000 at s = 0.5 give (375 +
      // 750 + 375) / 3000 = 0.5. Uneven inner times speed the camera up or slow it down.
      const double s3 = (u * u * u * t0 + 3.0 * s * u * u * points[1].time + 3.0 * s * s * u * points[2].time +
                         s * s * s * points[3].time - t0) /
                        (tn - t0);
      const double v = 1.0 - s3;
      // At s3 = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125. Only the first and fourth keys
      // are certain to lie on the curve.
      const float w0 = static_cast<float>(v * v * v);
      const float w1 = static_cast<float>(3.0 * s3 * v * v);
      const float w2 = static_cast<float>(3.0 * s3 * s3 * v);
      const float w3 = static_cast<float>(s3 * s3 * s3);
      position = points[0].position * w0 + points[1].position * w1 + points[2].position * w2 + points[3].position * w3;
      target = points[0].target * w0 + points[1].target * w1 + points[2].target * w2 + points[3].target * w3;
    }
  }
  const orvane::core::vector3df& base = cinematic->GetPosition();
  // The keys are stored relative to the cinematic object, so moving that object moves the whole
  // path. RecordCameraKey subtracts the same base.
  position += base;
  target += base;
  // A camera on its own target has no view direction: it keeps its view.
  if (!IsFiniteVector(position) || !IsFiniteVector(target) || position.equals(target)) return;
  camera->setPosition(position);
  camera->setTarget(target);
  camera->refreshAbsoluteTransformation();
  camera->updateViewAndFrustum();
}

// Writes the editor camera into the selected camera event while key frames are edited and the time
// lies inside that event. It runs every frame from Advance, so moving the camera is enough to
// change the key.
void CCINED_Manager::RecordCameraKey(int time) {
  if (m_selectedEvent < 0 || !m_editKeyFrames || m_cameraType < 0 || m_selectedType != m_cameraType || !m_window)
    return;
  CArrayProperty* events = GetSelectedEvents();
  if (!events) return;
  const int start = GetEventStart(m_selectedEvent, events);
  const int end = GetEventEnd(m_selectedEvent, events);
  // The end is exclusive, as in IsSelectedEventAtTime, so at a shared boundary only the event that
  // begins there is written.
  if (time < start || time >= end) return;
  CEditorCamera* camera = m_window->GetEditorCamera();
  CLevelObject* cinematic = GetCinematicObject();
  if (!camera || !cinematic) return;
  const orvane::core::vector3df& base = cinematic->GetPosition();
  SetEventVector(m_selectedEvent, events, wxT("CameraPosition"), camera->getPosition() - base);
  SetEventVector(m_selectedEvent, events, wxT("CameraTarget"), camera->getTarget() - base);
}

// ---- Key recording ----

bool CCINED_Manager::IsSelectedEventAtTime() {
  CArrayProperty* events = GetSelectedEvents();
  if (m_selectedEvent < 0 || !events) return false;
  const int time = GetTime();
  // Of events over 0 to 1000 and 1000 to 2000, only the second is at time 1000.
  return GetEventStart(m_selectedEvent, events) <= time && time < GetEventEnd(m_selectedEvent, events);
}

// Tells whether a change of the object belongs in the selected event. The output may be set even
// when the answer is false, so callers use it only after true.
bool CCINED_Manager::CanRecordInto(CLevelObject* object, bool force, CCINED_TrackedObject*& tracked) {
  tracked = nullptr;
  if (m_selectedParent < 0) return false;
  tracked = FindTrackedObject(GetTrackReference(m_selectedParent, Tracks(m_selectedType)));
  // Only the object of the selected track is recorded; a change to another object of the cinematic
  // leaves the event alone.
  if (!tracked || tracked->GetObject() != object) return false;
  // Force lifts only the test of the time; the track and the object must match in either case.
  return force || IsSelectedEventAtTime();
}

// A move means one of two things. With key frame editing off it gives the object a new base, from
// which the key frames' offsets are measured; with it on, the base stays and the distance from it
// becomes the selected event's position.
void CCINED_Manager::OnObjectMoved(CLevelObject* object, bool force) {
  if (m_closing || m_applyingKeyFrames || !object) return;
  if (!m_editKeyFrames) {
    // The loop does not stop at the first match, so every entry tracking this object gets the new
    // base.
    for (const auto& tracked : m_tracked)
      if (tracked->GetObjectId() == object->GetId()) tracked->SetBasePosition(object->GetPosition());
    return;
  }
  CCINED_TrackedObject* tracked = nullptr;
  if (!CanRecordInto(object, force, tracked)) return;
  SetEventVector(m_selectedEvent, GetSelectedEvents(), wxT("KeyFramePosition"), tracked->GetPositionOffset());
}

// Works as OnObjectMoved does. The recorded rotation is the turn relative to the base, stored in
// degrees, which RotationFromDegrees turns back into a rotation during playback.
void CCINED_Manager::OnObjectRotated(CLevelObject* object, bool force) {
  if (m_closing || m_applyingKeyFrames || !object) return;
  if (!m_editKeyFrames) {
    for (const auto& tracked : m_tracked)
      if (tracked->GetObjectId() == object->GetId()) tracked->SetBaseRotation(object->GetRotation());
    return;
  }
  CCINED_TrackedObject* tracked = nullptr;
  if (!CanRecordInto(object, force, tracked)) return;
  SetEventVector(m_selectedEvent, GetSelectedEvents(), wxT("KeyFrameRotation"),
                 DegreesFromRotation(tracked->GetRotationDelta()));
}

void CCINED_Manager::OnObjectScaled(CLevelObject* object, bool force) {
  if (m_closing || m_applyingKeyFrames || !object) return;
  if (!m_editKeyFrames) {
    for (const auto& tracked : m_tracked)
      if (tracked->GetObjectId() == object->GetId()) tracked->SetBaseScale(object->GetScale());
    return;
  }
  // A scale is recorded only into a selected event, forced or not.
  if (m_selectedEvent < 0) return;
  CCINED_TrackedObject* tracked = nullptr;
  if (!CanRecordInto(object, force, tracked)) return;
  // The factor relative to the base scale is recorded, not the object's own scale, matching what
  // ApplyScaleFactor receives in playback.
  SetEventVector(m_selectedEvent, GetSelectedEvents(), wxT("KeyFrameScale"), tracked->GetScaleFactor());
}
