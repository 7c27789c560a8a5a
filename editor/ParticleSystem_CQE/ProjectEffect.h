// An instance of a named effect of the open effects project. Until the
// effects editor simulates particles, an instance only records what it is
// asked to do and reports the life state it was given, so the level's
// effect parts can be driven and checked without a particle system.
#pragma once

#include <string>
#include <vector>

#include "ParticlesSystem/EffectInterface.h"

class CProjectEffect : public IEffectInterface {
 public:
  explicit CProjectEffect(const std::string& name) : m_name(name) {}

  void SetVisible(bool visible) override;
  bool IsAlive() const override { return m_alive; }
  void Start(bool reset) override;
  void SetParentNode(orvane::scene::ISceneNode* parent) override;
  bool IsFinished() const override { return m_finished; }
  void SetEmitting(bool emitting) override;

  const std::string& GetName() const { return m_name; }
  orvane::scene::ISceneNode* GetParentNode() const { return m_parent; }
  bool IsVisible() const { return m_visible; }
  bool IsEmitting() const { return m_emitting; }
  // The calls received, in order ("SetParentNode", "SetVisible true", ...).
  const std::vector<std::string>& GetCalls() const { return m_calls; }
  // The life state a simulation would report.
  void SetAlive(bool alive) { m_alive = alive; }
  void SetFinished(bool finished) { m_finished = finished; }

 private:
  std::string m_name;
  orvane::scene::ISceneNode* m_parent = nullptr;
  bool m_visible = false;
  bool m_emitting = false;
  bool m_alive = false;
  bool m_finished = false;
  std::vector<std::string> m_calls;
};
