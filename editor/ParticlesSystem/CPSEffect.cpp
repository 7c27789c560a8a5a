// The emitter effect: every effect operation applied to its emitters in order.
#include "ParticlesSystem/CPSEffect.h"

#include <algorithm>

CPSEffect::CPSEffect(const wxString& name) : m_name(name.utf8_string()) {}

CPSEffect::~CPSEffect() { DetachEmitters(); }

void CPSEffect::DetachEmitters() {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) emitter->remove();
}

void CPSEffect::UpdateTransformation(uint32_t unused) {
  (void)unused;
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) emitter->refreshAbsoluteTransformation(false, false);
}

void CPSEffect::SetVisible(bool visible) {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) emitter->setVisible(visible);
}

bool CPSEffect::IsVisible() const {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters)
    if (emitter->isTrulyVisible()) return true;
  return false;
}

bool CPSEffect::HasParticles() const {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters)
    if (emitter->getParticleCount() > 0) return true;
  return false;
}

void CPSEffect::SetPaused(bool paused) {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) emitter->setPaused(paused);
}

void CPSEffect::Restart(bool clearParticles) {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) emitter->restart(clearParticles);
}

void CPSEffect::SetParent(const orvane::scene::ISceneNodePtr& parent) {
  m_parent = parent;
  if (!m_parent) {
    DetachEmitters();
    return;
  }
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) m_parent->addChild(emitter.get());
}

bool CPSEffect::IsFinished() const {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters)
    if (!emitter->isFinished()) return false;
  return true;
}

bool CPSEffect::IsFinite() const {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters)
    if (!emitter->isFinite()) return false;
  return true;
}

void CPSEffect::SetEmitting(bool emitting) {
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) emitter->setEmitting(emitting);
}

CPSEffect* CPSEffect::Clone(bool linked) const {
  auto* copy = new CPSEffect(wxString::FromUTF8(m_name));
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) copy->m_emitters.push_back(emitter->clone(linked));
  return copy;
}

void CPSEffect::AddEmitter(const cindel::CEmitterInstancePtr& emitter) {
  if (!emitter) return;
  m_emitters.push_back(emitter);
  if (m_parent) m_parent->addChild(emitter.get());
}

void CPSEffect::RemoveEmitter(const cindel::CEmitterInstance* emitter) {
  const auto found = std::find_if(m_emitters.begin(), m_emitters.end(),
                                  [emitter](const cindel::CEmitterInstancePtr& own) { return own.get() == emitter; });
  if (found == m_emitters.end()) return;
  (*found)->remove();
  m_emitters.erase(found);
}
