// Animation events: reading them from track properties, the event sets with
// their engine tracks, and the slow-motion controller.
#include "LevelManager/Animation/AnimEvent.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/AnimEventManager.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/BuiltinObjects/Effect.h"
#include "LevelManager/LevelObject.h"
#include "Memory/Memory.h"
#include "resAccess.h"

namespace {

// Turns the animation tracks of object templates into event sets, and runs the effects and time
// factors those events call for. The two set builders find the track arrays through configured
// names and pass them to CreateTrackEvents, which loads one event per array element and adds it to
// the set. The set owns its events, numbers them by position and groups them by start frame; from
// these groups BuildTrack lays out one arena block that refers to events by their number as text.
// The slow-motion controller is independent of the sets: Start gives it a target and phase
// lengths, and Advance moves it on.
const wxString& StateSetConfig(const wxChar* key) {
  static const wxString empty;
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  return manager ? manager->GetStateSetConfig(key) : empty;
}

const wxString& CinematicConfig(const wxChar* key) {
  static const wxString empty;
  const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  return manager ? manager->GetCinematicConfig(key) : empty;
}

// The value of a property of the kind `as` picks, with whether it is one.
template <typename Property, typename Value>
bool Read(const CBaseProperty* property, Property* (CBaseProperty::*as)(), Value& out) {
  // The As... conversions are non-const members, hence the cast; the property is only read. When
  // the property is of another kind, `out` is not touched, so a field loaded through this keeps
  // the value it had.
  Property* typed = (const_cast<CBaseProperty*>(property)->*as)();
  if (!typed) return false;
  out = typed->GetValue();
  return true;
}

bool ReadString(const CBaseProperty* property, wxString& out) {
  return Read(property, &CBaseProperty::AsString, out);
}
bool ReadBool(const CBaseProperty* property, bool& out) { return Read(property, &CBaseProperty::AsBool, out); }
bool ReadInt(const CBaseProperty* property, int32_t& out) { return Read(property, &CBaseProperty::AsInt, out); }
bool ReadFloat(const CBaseProperty* property, float& out) { return Read(property, &CBaseProperty::AsFloat, out); }

CArrayProperty* ElementArray(const CPropertiesContainer* element, const wxString& name) {
  // An empty name counts as absent. The configured names are empty when there is no objects
  // manager, and a null element is accepted too, so callers can pass on what they looked up
  // without testing it.
  return element && !name.empty() ? element->GetArrayProperty(name) : nullptr;
}

}  // namespace

// ---- Events ----

bool IAnimEvent::LoadFrame(const CBaseProperty* property, int frameOffset) {
  // The result says whether the name was one of the two frame names, not whether a value was
  // stored: a frame property that is no integer is still taken, and leaves the field as it was.
  // Frames are relative to their clip, so frame 12 in a clip that starts at 100 is stored as 112.
  const wxString& name = property->GetName();
  int32_t frame = 0;
  if (name == StateSetConfig(wxT("TrackEventStart"))) {
    if (ReadInt(property, frame)) m_start = frameOffset + frame;
    return true;
  }
  if (name == StateSetConfig(wxT("TrackEventEnd"))) {
    if (ReadInt(property, frame)) m_end = frameOffset + frame;
    return true;
  }
  return false;
}

void CEffectEvent::Load(const CPropertiesContainer* element, int frameOffset, int) {
  if (!element) return;
  for (const CBaseProperty* property : element->GetProperties()) {
    const wxString& name = property->GetName();
    if (name == wxT("Effect") || name == wxT("EffectFile")) {
      wxString& field = name == wxT("Effect") ? m_effectName : m_effectFile;
      // Both names set the same flag, so when an element has both properties, the one that comes
      // later in the list decides it. A property that is not a string leaves the flag alone.
      if (ReadString(property, field)) m_engineEffect = property->IsFile() && !field.empty();
    } else if (name == wxT("Dummy")) {
      ReadString(property, m_dummy);
    } else if (name == wxT("StopWithAnim")) {
      ReadBool(property, m_stopWithAnim);
    } else if (name == wxT("StopWithAnimDelay")) {
      ReadInt(property, m_stopWithAnimDelay);
    } else if (name == wxT("AutoStart")) {
      ReadBool(property, m_autoStart);
    } else if (name == wxT("RmOnLowDevice")) {
      ReadBool(property, m_removeOnLowDevice);
    }
    // This chain is separate from the one above, so a name handled there also gets to LoadFrame,
    // which ignores it unless it is one of the configured frame names.
    if (name == wxT("AllowMultiple"))
      ReadBool(property, m_allowMultiple);
    else
      LoadFrame(property, frameOffset);
  }
}

void CSlowMotionEvent::Load(const CPropertiesContainer* element, int frameOffset, int) {
  if (!element) return;
  for (const CBaseProperty* property : element->GetProperties()) {
    const wxString& name = property->GetName();
    if (name == wxT("StartFactor")) {
      ReadFloat(property, m_startFactor);
    } else if (name == wxT("Factor")) {
      ReadFloat(property, m_factor);
    } else if (name == wxT("Transition")) {
      // An enum is stored by its index rather than its value, which is why it does not go through
      // the Read helper.
      if (CEnumProperty* value = const_cast<CBaseProperty*>(property)->AsEnum()) m_transition = value->GetValueIndex();
    } else if (name == wxT("OnlyIfEnemy")) {
      ReadBool(property, m_onlyIfEnemy);
    } else if (name == wxT("ApplyOnEnemy")) {
      ReadBool(property, m_applyOnEnemy);
    } else {
      // Only names not matched above are offered as frame names, and an unknown property is
      // ignored there.
      LoadFrame(property, frameOffset);
    }
  }
}

void CEffectEvent::Trigger(CLevelObject* owner, bool scaledTime) {
  if (!owner || (m_effectName.empty() && m_effectFile.empty())) return;
  // The running effect is looked up by the event's id, the number AddEvent gave it, so the event
  // must be in a set before it is triggered. Without m_allowMultiple, a second trigger does
  // nothing while the owner still has that effect attached.
  if (!m_allowMultiple && owner->FindAttachedEffect(GetId())) return;
  CEffectAttached* effect = EDITOR_NEW CEffectAttached(owner->GetId());
  effect->SetScaledTime(scaledTime);
  // The effect is started before it is attached, so the owner does not list it until its start has
  // run.
  effect->Start(owner, this);
  owner->AddAttachedEffect(effect);
}

// ---- Tracks and sets ----

CAnimEventTrack::CAnimEventTrack(uint32_t size) : m_data(res::arena::instance().allocate(size)), m_size(size) {
  // The block may be null when the arena has no room; BuildTrack tests for that before it writes.
  if (m_data) std::memset(m_data, 0, size);
}

CAnimEventTrack::~CAnimEventTrack() {
  if (m_data) res::arena::instance().release(m_data);
}

CAnimEventSet::~CAnimEventSet() {
  // m_events is the owning list. The kind lists hold the same pointers and must not delete them.
  for (IAnimEvent* event : m_events) delete event;
}

int CAnimEventSet::AddEvent(IAnimEvent* event) {
  // The id is the event's index in m_events, which lets GetEvent find it without a search. This
  // holds as long as events are only appended.
  const int id = static_cast<int>(m_events.size());
  m_events.push_back(event);
  event->SetId(id);
  const int kind = event->GetKind();
  if (kind == IAnimEvent::KIND_EFFECT || kind == IAnimEvent::KIND_SLOW_MOTION) {
    EventList& list = m_kindLists[kind];
    // Keeps the list ordered by start frame. Events with an equal start are passed over, so a new
    // one goes behind them: into 10, 20, 30 a second 20 is inserted just before 30. The start is
    // read only here, so the event has to be loaded first; a later change would not move it.
    auto at = list.begin();
    while (at != list.end() && (*at)->GetStart() <= event->GetStart()) ++at;
    list.insert(at, event);
  }
  return id;
}

int CAnimEventSet::AddTrackEvent(IAnimEvent* event) {
  const int id = AddEvent(event);
  // Adds up the bytes BuildTrack needs for the id texts, each with its terminator: id 7 takes 2
  // and id 12 takes 3.
  m_textSize += static_cast<int32_t>(std::to_string(id).size() + 1);
  const float time = static_cast<float>(event->GetStart());
  for (size_t i = 0; i < m_times.size(); ++i)
    if (m_times[i] == time) {
      m_timeEvents[i].push_back(id);
      return id;
    }
  m_times.push_back(time);
  m_timeEvents.push_back({id});
  return id;
}

IAnimEvent* CAnimEventSet::GetEvent(int id) const {
  // The null result also covers negative ids, so an id parsed from elsewhere can be passed
  // straight in.
  return id >= 0 && id < GetEventCount() ? m_events[static_cast<size_t>(id)] : nullptr;
}

const CAnimEventSet::EventList* CAnimEventSet::GetKindList(int kind) const {
  // The test also guards the array access, since m_kindLists is indexed by the kind itself.
  return kind == IAnimEvent::KIND_EFFECT || kind == IAnimEvent::KIND_SLOW_MOTION ? &m_kindLists[kind] : nullptr;
}

// Sorts the start times and writes them into a single block: a 24-byte header, n entries of 8
// bytes, n times of 4, one 8-byte reference per event, then the id texts. Null when there are no
// times or no memory, in which case m_track is left as it was.
CAnimEventTrack* CAnimEventSet::BuildTrack() {
  if (m_times.empty()) return nullptr;
  // Neighbours swap only while the later time is smaller, so equal times keep
  // their order.
  for (size_t pass = 0; pass < m_times.size(); ++pass)
    for (size_t i = 1; i < m_times.size(); ++i)
      if (m_times[i] < m_times[i - 1]) {
        std::swap(m_times[i], m_times[i - 1]);
        // The id lists must move with their times, or the events would fire at each other's
        // frames.
        std::swap(m_timeEvents[i], m_timeEvents[i - 1]);
      }

  const uint32_t n = static_cast<uint32_t>(m_times.size());
  uint32_t a = 0;
  for (const auto& ids : m_timeEvents) a += static_cast<uint32_t>(ids.size());
  // For ids 0 and 1 at frame 10 and id 2 at frame 30, n is 2, a is 3 and the texts take 6 bytes: 6
  // + 24 + 24 + 24 = 78. The entries then start at 24, the times at 40, the references at 48 and
  // the texts at 72. This sum has to match the pointers set up below, or the writes run past the
  // block.
  const uint32_t size = static_cast<uint32_t>(m_textSize) + 8 * a + 12 * n + 24;
  CAnimEventTrackPtr track(new CAnimEventTrack(size));
  uint8_t* block = track->GetData();
  if (!block) return nullptr;

  res::arena& arena = res::arena::instance();
  res::write32(block + 0, 4);
  res::write32(block + 4, n);
  res::write32(block + 8, n);
  // The distance is counted from this word itself: 12 + 12 + 8 * n is where the times begin, which
  // is 40 for n = 2. The 4 at offset 20 leads to the entries at 24 in the same way.
  res::write32(block + 12, 12 + 8 * n);
  res::write32(block + 16, n);
  res::write32(block + 20, 4);
  uint8_t* entries = block + 24;
  uint8_t* times = entries + 8 * n;
  uint8_t* references = times + 4 * n;
  char* texts = reinterpret_cast<char*>(references + 8 * a);
  for (uint32_t i = 0; i < n; ++i) {
    uint8_t* entry = entries + 8 * i;
    res::write32(entry, static_cast<uint32_t>(m_timeEvents[i].size()));
    // Also relative to its own place. In the example the first entry's word lies at 28 and its
    // references at 48, so it holds 20; the second's lies at 36 with references at 64, and holds
    // 28.
    res::write32(entry + 4, static_cast<uint32_t>(references - (entry + 4)));
    // Goes through a signed integer because converting a negative float directly to an unsigned
    // type is undefined.
    res::write32(times + 4 * i, static_cast<uint32_t>(static_cast<int32_t>(m_times[i])));
    for (const int32_t id : m_timeEvents[i]) {
      const std::string text = std::to_string(id);
      // The extra byte copies the terminator, which the size sum above has counted.
      std::memcpy(texts, text.c_str(), text.size() + 1);
      // The first word is the text's arena offset; the second is never read.
      res::write32(references, arena.offsetOf(texts));
      res::write32(references + 4, 0);
      references += 8;
      texts += text.size() + 1;
    }
  }
  // The set keeps the track through m_track, and the caller gets a plain pointer that it must not
  // delete.
  m_track = track;
  return m_track.get();
}

// ---- Slow motion ----

void CSlowMotionController::Start(float target, float enter, float active, float exit, int enterKind,
                                  int exitKind) {
  if (target < 0.0f) target = 0.0f;
  // With no phase to run, the factor jumps to the target and stays there. A negative m_elapsed
  // means idle, and Advance then returns at once. A negative `active` together with a positive
  // `enter` or `exit` does not end here, but is run by Advance.
  if (enter <= 0.0f && active <= 0.0f && exit <= 0.0f) {
    m_factor = target;
    m_elapsed = -1.0f;
    return;
  }
  // Blending starts from the factor in force, so a motion begun in the middle of another one does
  // not jump back to normal speed first.
  m_from = m_factor;
  m_target = target;
  m_enter = enter;
  m_active = active;
  m_exit = exit;
  m_enterKind = enterKind;
  m_exitKind = exitKind;
  m_elapsed = 0.0f;
  // A coefficient kept from an earlier motion belongs to other end values and another duration.
  m_coefficient = kNoCoefficient;
}

void CSlowMotionController::Reset(float exit, int exitKind) {
  if (exit == 0.0f) {
    m_factor = 1.0f;
    m_elapsed = -1.0f;
  } else if (m_factor != 1.0f) {
    Start(1.0f, 0.0f, 0.0f, exit, 0, exitKind);
  }
}

void CSlowMotionController::Interpolate(float a, float b, float t, float duration, int kind) {
  switch (kind) {
    case LINEAR:
      // Advance calls this only with t above zero and at most `duration`, so the division is by a
      // positive number. From 1 to 0.2 over 10, t = 5 gives 0.6.
      m_factor = a + (b - a) * t / duration;
      break;
    case EXPONENTIAL:
      // The scale is computed once and kept until it is set back to kNoCoefficient. At t =
      // duration the exponential is e, which cancels the divisor, so the factor ends on b.
      if (m_coefficient == kNoCoefficient && duration > 0.0f) m_coefficient = (b - a) / std::exp(1.0f);
      m_factor = std::exp(t / duration) * m_coefficient + a;
      break;
    case LOGARITHMIC:
      // The added 1 makes the logarithm zero at t = 0, so the curve begins at a, and it reaches b
      // at t = duration.
      if (m_coefficient == kNoCoefficient && duration > 0.0f) m_coefficient = (b - a) / std::log(duration + 1.0f);
      m_factor = std::log(t + 1.0f) * m_coefficient + a;
      break;
    case STEP:
      // Switches at half time: with a duration of 10, t = 4.9 still gives a and t = 5 gives b.
      m_factor = t < duration * 0.5f ? a : b;
      break;
    default:
      // An unknown kind leaves the factor as it is.
      break;
  }
  // Negative factors (from negative event values) would run the animation
  // backwards through the catch-up: they stop it instead.
  if (m_factor < 0.0f) m_factor = 0.0f;
}

void CSlowMotionController::Advance(float dt) {
  if (m_elapsed < 0.0f || dt <= 0.0f) return;
  m_elapsed += dt;
  // Picks the phase from the total time since Start. With linear blends from 1 to 0.2 and phases
  // of 10, 20 and 10, an elapsed time of 5 gives 0.6, 25 gives 0.2, 35 gives 0.6 on the way back,
  // and 41 gives 1 and ends the motion.
  if (m_elapsed <= m_enter) {
    Interpolate(m_from, m_target, m_elapsed, m_enter, m_enterKind);
  } else if (m_active < 0.0f || m_elapsed <= m_enter + m_active) {
    m_factor = m_target;
    // A negative active length has no end: the factor rests on the target and the controller goes
    // idle, so the exit phase is not reached by advancing. Another Start or a Reset is needed to
    // change the factor.
    if (m_active < 0.0f) m_elapsed = -1.0f;
    m_coefficient = kNoCoefficient;
  } else if (m_elapsed <= m_enter + m_active + m_exit) {
    Interpolate(m_target, 1.0f, m_elapsed - m_enter - m_active, m_exit, m_exitKind);
  } else {
    m_factor = 1.0f;
    m_elapsed = -1.0f;
  }
}

// ---- Builders ----

void CreateTrackEvents(int kind, const CArrayProperty* tracks, const wxString& trackEventsName, CAnimEventSet* set,
                       int offset) {
  if (!tracks || !set) return;
  for (int i = 0; i < tracks->GetElementCount(); ++i) {
    const CArrayProperty* events = ElementArray(tracks->GetElement(i), trackEventsName);
    if (!events) continue;
    for (int j = 0; j < events->GetElementCount(); ++j) {
      const CPropertiesContainer* element = events->GetElement(j);
      if (!element) continue;
      // Any kind other than KIND_EFFECT produces a slow-motion event, so callers should pass just
      // these two.
      IAnimEvent* event = kind == IAnimEvent::KIND_EFFECT ? static_cast<IAnimEvent*>(new CEffectEvent)
                                                          : static_cast<IAnimEvent*>(new CSlowMotionEvent);
      // Loading comes before adding, because AddTrackEvent sorts and groups by the start frame
      // that Load sets. From then on the set owns the event.
      event->Load(element, offset, 0);
      set->AddTrackEvent(event);
    }
  }
}

namespace {

// The template's state array when the template qualifies as the owner of the
// state-set animations.
const CArrayProperty* QualifyingStates(const CGameObjectTemplate* tmpl, const wxString& animationName) {
  if (!tmpl) return nullptr;
  const wxString& component = StateSetConfig(wxT("StateSet"));
  if (!tmpl->FindComponent(component)) return nullptr;
  CBaseProperty* property = tmpl->FindProperty(StateSetConfig(wxT("StatesArray")), component);
  const CArrayProperty* states = property ? property->AsArrayProperty() : nullptr;
  // An empty state array disqualifies the template, so the search can go on to a child that has
  // states.
  if (!states || states->GetElementCount() < 1) return nullptr;
  // An empty animation name accepts a template of any name; otherwise the names must be equal.
  if (!animationName.empty() && tmpl->GetName() != animationName) return nullptr;
  return states;
}

}  // namespace

// Looks for the states in the template itself and then among its child templates, where the first
// that qualifies wins. `key` receives that template's name as soon as one is found, even when an
// existing set is returned, and is not changed when the result is null. A newly built set is not
// registered with the manager here; that is left to the caller, who has the key for it.
CAnimEventSet* BuildStateSetEventSet(CGameObjectTemplate* tmpl, const wxString& animationName, bool rebuild,
                                     IAnimatedObject* animated, wxString& key) {
  if (!animated || !tmpl) return nullptr;
  const CGameObjectTemplate* owner = tmpl;
  const CArrayProperty* states = QualifyingStates(tmpl, animationName);
  if (!states)
    for (CGameObjectTemplate* child : tmpl->GetChildTemplates())
      if ((states = QualifyingStates(child, animationName)) != nullptr) {
        owner = child;
        break;
      }
  if (!states) return nullptr;

  key = owner->GetName();
  CAnimEventManager* manager = CAnimEventManager::GetSingleton();
  if (CAnimEventSet* existing = manager ? manager->Find(key) : nullptr) {
    // Without `rebuild` the set already stored under the key is returned as it is, and the
    // template's tracks are not read again.
    if (!rebuild) return existing;
    manager->Remove(key);
  }

  const wxString prefix = StateSetConfig(wxT("TracksPrefix"));
  const wxString effectName = prefix + wxT("_Effect");
  const wxString slowMotionName = prefix + wxT("_SlowMotion");
  const wxString& trackEvents = StateSetConfig(wxT("TrackEvents"));
  const wxString& animationsName = StateSetConfig(wxT("Animations"));
  const wxString& clipName = StateSetConfig(wxT("Animation"));

  auto* set = new CAnimEventSet;
  for (int j = 0; j < states->GetElementCount(); ++j) {
    const CArrayProperty* animations = ElementArray(states->GetElement(j), animationsName);
    if (!animations) continue;
    for (int k = 0; k < animations->GetSize(); ++k) {
      const CPropertiesContainer* element = animations->GetElement(k);
      if (!element) continue;
      wxString name;
      const CBaseProperty* nameProperty = element->FindProperty(clipName);
      if (!nameProperty || !ReadString(nameProperty, name) || name.empty()) continue;
      const int clip = animated->GetAnimationIndex(name.utf8_str());
      // A clip the animated object does not know has no place on its timeline, so its tracks are
      // left out.
      if (clip < 0) continue;
      // The clips share one timeline, and this start is added to the frames of each event, so
      // equal frames in different clips stay apart.
      const int start = animated->GetClipStart(clip);
      if (const CArrayProperty* effects = ElementArray(element, effectName))
        CreateTrackEvents(IAnimEvent::KIND_EFFECT, effects, trackEvents, set, start);
      if (const CArrayProperty* slowMotion = ElementArray(element, slowMotionName))
        CreateTrackEvents(IAnimEvent::KIND_SLOW_MOTION, slowMotion, trackEvents, set, start);
    }
  }
  // The set may be empty when no track held an event; null is returned only when no template
  // qualified.
  return set;
}

CAnimEventSet* BuildCinematicEventSet(CGameObjectTemplate* tmpl) {
  if (!tmpl) return nullptr;
  const wxString& component = CinematicConfig(wxT("Cinematic"));
  if (!tmpl->FindComponent(component)) return nullptr;
  const wxString prefix = CinematicConfig(wxT("TracksPrefix"));
  CBaseProperty* property = tmpl->FindProperty(prefix + wxT("_AnimatedObject"), component);
  const CArrayProperty* objects = property ? property->AsArrayProperty() : nullptr;
  // Without the object array there is no set at all, whereas an array without tracks gives an
  // empty one.
  if (!objects) return nullptr;

  const wxString effectName = prefix + wxT("_Effect");
  const wxString slowMotionName = StateSetConfig(wxT("TracksPrefix")) + wxT("_SlowMotion");
  const wxString& trackEvents = CinematicConfig(wxT("TrackEvents"));
  auto* set = new CAnimEventSet;
  for (int i = 0; i < objects->GetElementCount(); ++i) {
    const CPropertiesContainer* element = objects->GetElement(i);
    // A null element is handled inside ElementArray. An element that has the effect array is not
    // searched for slow motion. The offset of 0 means the frames are taken as stored, not relative
    // to a clip.
    if (const CArrayProperty* effects = ElementArray(element, effectName))
      CreateTrackEvents(IAnimEvent::KIND_EFFECT, effects, trackEvents, set, 0);
    else if (const CArrayProperty* slowMotion = ElementArray(element, slowMotionName))
      CreateTrackEvents(IAnimEvent::KIND_SLOW_MOTION, slowMotion, trackEvents, set, 0);
  }
  return set;
}
