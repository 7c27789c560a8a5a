// Recording instance of a project effect.
#include "ParticleSystem_CQE/ProjectEffect.h"

void CProjectEffect::SetVisible(bool visible) {
  m_visible = visible;
  m_calls.push_back(visible ? "SetVisible true" : "SetVisible false");
}

void CProjectEffect::SetPaused(bool paused) {
  m_paused = paused;
  m_calls.push_back(paused ? "SetPaused true" : "SetPaused false");
}

// A restart starts the cycle over: emitting, with particles to come.
void CProjectEffect::Restart(bool clearParticles) {
  m_emitting = true;
  m_hasParticles = true;
  m_finished = false;
  m_calls.push_back(clearParticles ? "Restart true" : "Restart false");
}

void CProjectEffect::SetParent(const orvane::scene::ISceneNodePtr& parent) {
  m_parent = parent;
  m_calls.push_back("SetParent");
}

void CProjectEffect::SetEmitting(bool emitting) {
  m_emitting = emitting;
  m_calls.push_back(emitting ? "SetEmitting true" : "SetEmitting false");
}
