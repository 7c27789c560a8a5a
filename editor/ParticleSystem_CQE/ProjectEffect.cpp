// Recording instance of a project effect.
#include "ParticleSystem_CQE/ProjectEffect.h"

void CProjectEffect::SetVisible(bool visible) {
  m_visible = visible;
  m_calls.push_back(visible ? "SetVisible true" : "SetVisible false");
}

void CProjectEffect::Start(bool reset) {
  m_emitting = true;
  m_alive = true;
  m_finished = false;
  m_calls.push_back(reset ? "Start true" : "Start false");
}

void CProjectEffect::SetParentNode(orvane::scene::ISceneNode* parent) {
  m_parent = parent;
  m_calls.push_back("SetParentNode");
}

void CProjectEffect::SetEmitting(bool emitting) {
  m_emitting = emitting;
  m_calls.push_back(emitting ? "SetEmitting true" : "SetEmitting false");
}
