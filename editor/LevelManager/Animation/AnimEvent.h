// Animation events of level objects: effect and slow-motion events read from a
// template's track properties, the sets that hold them with the engine event
// track built from them, and the slow-motion controller that scales an
// object's animation time.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>
#include <wx/string.h>

#include "orvane/IReferenceCounted.h"

class CArrayProperty;
class CBaseProperty;
class CGameObjectTemplate;
class CLevelObject;
class CPropertiesContainer;
class IAnimatedObject;

class IAnimEvent {
 public:
  static constexpr int KIND_EFFECT = 0;
  static constexpr int KIND_SLOW_MOTION = 1;

  IAnimEvent() : m_id(0), m_start(0), m_end(0) {}
  virtual ~IAnimEvent() = default;
  IAnimEvent(const IAnimEvent&) = delete;
  IAnimEvent& operator=(const IAnimEvent&) = delete;

  virtual void Trigger(CLevelObject* owner, bool scaledTime) {
    (void)owner;
    (void)scaledTime;
  }
  // Reads the event's fields from its event element; frames are moved by
  // frameOffset. clipEnd is not read.
  virtual void Load(const CPropertiesContainer* element, int frameOffset, int clipEnd) {
    (void)element;
    (void)frameOffset;
    (void)clipEnd;
  }
  virtual int GetStart() const { return m_start; }
  virtual int GetEnd() const { return m_end; }
  virtual int GetKind() const = 0;

  int GetId() const { return m_id; }
  void SetId(int id) { m_id = id; }
  void SetRange(int start, int end) {
    m_start = start;
    m_end = end;
  }

 protected:
  // Start and end from the state-set configuration's frame names; false for
  // another property.
  bool LoadFrame(const CBaseProperty* property, int frameOffset);

  wxString m_name;  // never set by the editor
  int m_id;
  int m_start;
  int m_end;
};

class CEffectEvent : public IAnimEvent {
 public:
  void Trigger(CLevelObject* owner, bool scaledTime) override;
  void Load(const CPropertiesContainer* element, int frameOffset, int clipEnd) override;
  int GetKind() const override { return KIND_EFFECT; }

  const wxString& GetEffectName() const { return m_effectName; }
  const wxString& GetEffectFile() const { return m_effectFile; }
  const wxString& GetDummy() const { return m_dummy; }
  int GetStopWithAnimDelay() const { return m_stopWithAnimDelay; }
  bool IsStopWithAnim() const { return m_stopWithAnim; }
  bool IsAutoStart() const { return m_autoStart; }
  bool IsRemoveOnLowDevice() const { return m_removeOnLowDevice; }
  bool IsAllowMultiple() const { return m_allowMultiple; }
  bool IsEngineEffect() const { return m_engineEffect; }

 private:
  wxString m_effectName;
  wxString m_effectFile;
  wxString m_dummy;
  int32_t m_stopWithAnimDelay = 0;
  bool m_stopWithAnim = true;
  bool m_autoStart = true;
  bool m_removeOnLowDevice = false;
  bool m_allowMultiple = false;
  bool m_engineEffect = false;
};

class CSlowMotionEvent : public IAnimEvent {
 public:
  // Slow motion acts through the owner's controller, not here.
  void Load(const CPropertiesContainer* element, int frameOffset, int clipEnd) override;
  int GetKind() const override { return KIND_SLOW_MOTION; }

  float GetStartFactor() const { return m_startFactor; }
  float GetFactor() const { return m_factor; }
  void SetFactors(float startFactor, float factor) {
    m_startFactor = startFactor;
    m_factor = factor;
  }
  int GetTransition() const { return m_transition; }
  bool IsOnlyIfEnemy() const { return m_onlyIfEnemy; }
  bool IsApplyOnEnemy() const { return m_applyOnEnemy; }

 private:
  float m_startFactor = 1.0f;
  float m_factor = 1.0f;
  int32_t m_transition = 0;
  bool m_onlyIfEnemy = false;
  bool m_applyOnEnemy = false;
};

// One events track block (kind 4, the layout the engine's events manager
// reads) in the resource arena, its texts referenced by 32-bit arena offsets.
// Reference counted: every events manager reading it holds a reference, so a
// set that is replaced or rebuilt never frees a track still in use.
class CAnimEventTrack : public orvane::IReferenceCounted {
 public:
  // Null data when the arena has no room.
  explicit CAnimEventTrack(uint32_t size);
  ~CAnimEventTrack() override;

  uint8_t* GetData() const { return m_data; }
  uint32_t GetSize() const { return m_size; }

 private:
  uint8_t* m_data;
  uint32_t m_size;
};

using CAnimEventTrackPtr = boost::intrusive_ptr<CAnimEventTrack>;

class CAnimEventSet {
 public:
  using EventList = std::vector<IAnimEvent*>;

  CAnimEventSet() = default;
  // Deletes the events; the track goes when its last reader lets it go.
  ~CAnimEventSet();
  CAnimEventSet(const CAnimEventSet&) = delete;
  CAnimEventSet& operator=(const CAnimEventSet&) = delete;

  // Takes the event; returns its id (its index).
  int AddEvent(IAnimEvent* event);
  // AddEvent, then places the id under the event's start time; its text
  // joins the track.
  int AddTrackEvent(IAnimEvent* event);
  IAnimEvent* GetEvent(int id) const;
  // Kind 0 effect events, 1 slow-motion events, by start; null otherwise.
  const EventList* GetKindList(int kind) const;
  // Null when no event has a time (or the arena is full).
  CAnimEventTrack* BuildTrack();
  CAnimEventTrack* GetTrack() const { return m_track.get(); }
  int GetEventCount() const { return static_cast<int>(m_events.size()); }
  int32_t GetTextSize() const { return m_textSize; }

 private:
  int32_t m_textSize = 0;
  std::vector<float> m_times;
  std::vector<std::vector<int32_t>> m_timeEvents;
  EventList m_events;
  CAnimEventTrackPtr m_track;
  EventList m_kindLists[2];
};

// Scales an object's animation time: a transition from the current factor to
// a target over an enter time, held for an active time (negative: forever),
// and back to 1 over an exit time. Factors never go below 0.
class CSlowMotionController {
 public:
  static constexpr float kNoCoefficient = -99999.0f;
  // Interpolation kinds.
  static constexpr int LINEAR = 0;
  static constexpr int EXPONENTIAL = 1;
  static constexpr int LOGARITHMIC = 2;
  static constexpr int STEP = 3;

  void Start(float target, float enter, float active, float exit, int enterKind, int exitKind);
  void Reset(float exit, int exitKind);
  void Advance(float dt);
  float GetFactor() const { return m_factor; }
  float GetElapsed() const { return m_elapsed; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }

 private:
  void Interpolate(float a, float b, float t, float duration, int kind);

  float m_factor = 1.0f;
  float m_from = 1.0f;
  float m_target = 1.0f;
  float m_coefficient = kNoCoefficient;
  float m_elapsed = -1.0f;
  float m_enter = 0.0f;
  float m_active = 0.0f;
  float m_exit = 0.0f;
  int32_t m_enterKind = 0;
  int32_t m_exitKind = 0;
  bool m_enabled = false;
};

// ---- Builders over a template's track properties ----
// The shared set of a template's state-set animations; key receives the name
// of the template that owns them. Null without an animated object or states.
CAnimEventSet* BuildStateSetEventSet(CGameObjectTemplate* tmpl, const wxString& animationName, bool rebuild,
                                     IAnimatedObject* animated, wxString& key);
// Null without a cinematic component or its animated-object array.
CAnimEventSet* BuildCinematicEventSet(CGameObjectTemplate* tmpl);
// Every event element of every track element of the array, as events of the
// kind, their frames moved by offset.
// trackEventsName names the event array of a track element.
void CreateTrackEvents(int kind, const CArrayProperty* tracks, const wxString& trackEventsName, CAnimEventSet* set,
                       int offset);
