// Animation events: what happens at given frames of an object's clips. Only
// the event interface and the effect event's fields are here so far; their
// reading from templates, their sets and tracks come with the events.
#pragma once

#include <wx/string.h>

class CLevelObject;

class IAnimEvent {
 public:
  virtual ~IAnimEvent() = default;
  IAnimEvent(const IAnimEvent&) = delete;
  IAnimEvent& operator=(const IAnimEvent&) = delete;

  virtual int GetStart() const { return m_start; }
  virtual int GetEnd() const { return m_end; }
  // 0 effect events, 1 slow-motion events.
  virtual int GetKind() const = 0;

  // The event's index in its set.
  int GetId() const { return m_id; }
  void SetId(int id) { m_id = id; }
  void SetStart(int start) { m_start = start; }
  void SetEnd(int end) { m_end = end; }

 protected:
  IAnimEvent() = default;

 private:
  int m_id = 0;
  int m_start = 0;
  int m_end = 0;
};

class CEffectEvent : public IAnimEvent {
 public:
  int GetKind() const override { return 0; }

  const wxString& GetEffectName() const { return m_effectName; }
  const wxString& GetEffectFile() const { return m_effectFile; }
  // A node of the owner's model to attach to; empty for the owner's node.
  const wxString& GetDummy() const { return m_dummy; }
  int GetStopWithAnimDelay() const { return m_stopWithAnimDelay; }
  bool IsStopWithAnim() const { return m_stopWithAnim; }
  // The effect is an engine effect file rather than a project effect.
  bool IsEngineEffect() const { return m_engineEffect; }

  void SetEffectName(const wxString& name) { m_effectName = name; }
  void SetEffectFile(const wxString& file) { m_effectFile = file; }
  void SetDummy(const wxString& dummy) { m_dummy = dummy; }
  void SetStopWithAnimDelay(int delay) { m_stopWithAnimDelay = delay; }
  void SetStopWithAnim(bool stop) { m_stopWithAnim = stop; }
  void SetEngineEffect(bool engine) { m_engineEffect = engine; }

 private:
  wxString m_effectName;
  wxString m_effectFile;
  wxString m_dummy;
  int m_stopWithAnimDelay = 0;
  bool m_stopWithAnim = true;
  bool m_engineEffect = false;
};
