// An instance of a named effect of the open effects project. Until the
// effects editor hands out emitter effects, an instance only records what it
// is asked to do and reports the life state it was given, so the level's
// effect parts can be driven and checked without a particle system.
#pragma once

#include <string>
#include <vector>

#include "ParticlesSystem/EffectInterface.h"

class CProjectEffect : public IEffectInterface {
 public:
  explicit CProjectEffect(const std::string& name) : m_name(name) {}

  void SetVisible(bool visible) override;
  bool IsVisible() const override { return m_visible; }
  bool HasParticles() const override { return m_hasParticles; }
  void SetPaused(bool paused) override;
  void Restart(bool clearParticles) override;
  void SetParent(const orvane::scene::ISceneNodePtr& parent) override;
  bool IsFinished() const override { return m_finished; }
  bool IsFinite() const override { return m_finite; }
  void SetEmitting(bool emitting) override;

  const std::string& GetName() const { return m_name; }
  orvane::scene::ISceneNode* GetParentNode() const { return m_parent.get(); }
  bool IsEmitting() const { return m_emitting; }
  bool IsPaused() const { return m_paused; }
  // The calls received, in order ("SetParent", "SetVisible true", ...).
  const std::vector<std::string>& GetCalls() const { return m_calls; }
  // The life state a simulation would report.
  void SetHasParticles(bool hasParticles) { m_hasParticles = hasParticles; }
  void SetFinished(bool finished) { m_finished = finished; }
  void SetFinite(bool finite) { m_finite = finite; }

 private:
  std::string m_name;
  orvane::scene::ISceneNodePtr m_parent;
  bool m_visible = false;
  bool m_emitting = false;
  bool m_paused = false;
  bool m_hasParticles = false;
  bool m_finished = false;
  bool m_finite = false;
  std::vector<std::string> m_calls;
};
