// The effect parts of a level: the built-in effect ("BuiltinEffect"), which
// shows an effect permanently, optionally attached to another level object
// or to a named node of its model, and the attached effect, the running
// instance of an effect animation event on an object. Both hang their effect
// below an "empty" anchor node and make it from an effect of the open effects
// project, by name, or from an engine effect file.
#pragma once

#include <memory>

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "ParticlesSystem/EffectInterface.h"

class CEffectEvent;

// While one lives, an effect that cannot be made is not reported: for a
// build of an object's parts that is followed by a second one.
class CQuietEffectReports {
 public:
  CQuietEffectReports();
  ~CQuietEffectReports();
  CQuietEffectReports(const CQuietEffectReports&) = delete;
  CQuietEffectReports& operator=(const CQuietEffectReports&) = delete;

  static bool IsActive();
};

class CEffect : public IBuiltinObject {
 public:
  // The anchor with the owner's id, in the scene root; no effect yet.
  explicit CEffect(int ownerId);
  // Deletes the effect and takes the anchor out of the scene.
  ~CEffect() override;

  // "Effect", "EffectFile", "LinkTo" and "Dummy". "ScaleParticles" changes
  // nothing: particles take no scale from the node they hang under.
  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_anchor; }
  // Re-links from the owner's "LinkTo" and "Dummy"; the owner is not kept.
  void SetOwner(CLevelObject* owner) override;
  // The object the effect is attached to, looked up by its id, so an object
  // deleted since is never answered; null when none.
  virtual CLevelObject* GetLinkedObject() const;

  IEffectInterface* GetEffect() const { return m_effect.get(); }
  const wxString& GetEffectName() const { return m_effectName; }

 private:
  void Link(CLevelObject* target, const wxString& dummy);

  wxString m_effectName;
  orvane::scene::ISceneNodePtr m_anchor;
  int m_linkedObjectId;
  std::unique_ptr<IEffectInterface> m_effect;
};

class CEffectAttached {
 public:
  // The anchor with the owner's id, in the scene root.
  explicit CEffectAttached(int ownerId);
  // Deletes the effect and takes the anchor out of the scene.
  virtual ~CEffectAttached();
  CEffectAttached(const CEffectAttached&) = delete;
  CEffectAttached& operator=(const CEffectAttached&) = delete;

  // Makes the event's effect and hangs it below the owner's node (or the
  // node the event's dummy names); a null event does nothing.
  virtual void Start(CLevelObject* owner, const CEffectEvent* event);
  virtual orvane::scene::ISceneNodePtr GetSceneNode() const { return m_anchor; }
  virtual CLevelObject* GetOwner() const { return m_pOwner; }
  // Advances by the elapsed time; false once the effect is over.
  virtual bool Update(int elapsed);

  // -1 without an event.
  int GetEventId() const { return m_hasEvent ? m_eventId : -1; }
  // An effect was made and its starting event remembered.
  bool HasEvent() const { return m_hasEvent; }
  bool IsStopWithAnim() const { return m_stopWithAnim; }
  // Shortens the remaining time to the event's stop delay when the event
  // stops with its animation.
  void ClampToStopDelay();
  // -1: plays until the effect ends by itself.
  int GetRemainingTime() const { return m_remainingTime; }
  bool IsScaledTime() const { return m_scaledTime; }
  void SetScaledTime(bool scaled) { m_scaledTime = scaled; }
  IEffectInterface* GetEffect() const { return m_effect.get(); }

 private:
  orvane::scene::ISceneNodePtr m_anchor;
  CLevelObject* m_pOwner;
  std::unique_ptr<IEffectInterface> m_effect;
  // What the effect needs of its starting event, copied at the start: the
  // event belongs to a set that another object may rebuild while this effect
  // still plays.
  bool m_hasEvent;
  int m_eventId;
  bool m_stopWithAnim;
  int m_stopDelay;
  int m_remainingTime;
  bool m_scaledTime;
};
