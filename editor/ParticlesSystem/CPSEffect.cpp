// The emitter effect: every effect operation applied to its emitters in order.
#include "ParticlesSystem/CPSEffect.h"

#include <algorithm>

#include "IO/MemoryStream.h"
#include "orvane/os.h"

// An unnamed effect (one about to be read) converts nothing: the conversion
// takes a buffer of its own even for no text.
CPSEffect::CPSEffect(const wxString& name) : m_name(name.empty() ? std::string() : name.utf8_string()) {}

CPSEffect::~CPSEffect() { DetachEmitters(); }

// Only the scene link is cut: m_emitters and m_parent stay as they are. Deserialize therefore
// empties the list itself, and SetParent can attach the same emitters again later.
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

// One visible emitter is enough, so an effect without emitters counts as not visible.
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
  // Kept as well as applied, because AddEmitter and Deserialize attach later emitters to it.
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

// A single endless emitter makes the whole effect endless. Without emitters the effect counts as
// finite.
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
  // The copy has no parent yet, so its emitters go straight into the list; they enter a scene once
  // SetParent is called on the copy.
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) copy->m_emitters.push_back(emitter->clone(linked));
  return copy;
}

void CPSEffect::AddEmitter(const cindel::CEmitterInstancePtr& emitter) {
  // Keeps null out of the list, since the loops over it dereference each entry without a test.
  if (!emitter) return;
  m_emitters.push_back(emitter);
  if (m_parent) m_parent->addChild(emitter.get());
}

void CPSEffect::Serialize(CMemoryStream& out, const std::string& rootFolder) const {
  // Name, count, records: Deserialize reads them back in this same order, so a change here needs
  // the matching one there.
  out.WriteString(m_name);
  out.WriteInt(static_cast<int32_t>(m_emitters.size()));
  for (const cindel::CEmitterInstancePtr& emitter : m_emitters) emitter->serialize(out, rootFolder);
}

bool CPSEffect::Deserialize(CMemoryStream& in, orvane::collada::CColladaFactory* factory) {
  in.ReadString(m_name);
  // The old emitters leave the scene before the count is checked, so a body refused for its count
  // leaves the effect with no emitters and with the name just read.
  DetachEmitters();
  m_emitters.clear();
  const int32_t count = in.ReadInt();
  // An emitter record takes far more than four bytes.
  const int64_t left = static_cast<int64_t>(in.GetSize()) - in.GetPosition();
  // The product is taken in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // pass. With 30 bytes left a count of 10 is refused, as 40 > 30. The check also bounds the
  // reserve below.
  if (in.HasError() || count < 0 || static_cast<int64_t>(count) * 4 > left) {
    orvane::os::logf(orvane::ELL_ERROR, "Effect '%s': emitter count %d past the data", m_name.c_str(), count);
    return false;
  }
  const orvane::core::vector3df zero(0.0f, 0.0f, 0.0f);
  m_emitters.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // The record names the emitter's shape: none is made before it is read.
    // The list's reference is the only one taken here.
    m_emitters.emplace_back(
        new cindel::CEmitterInstance(false, -1, zero, zero, orvane::core::vector3df(1.0f, 1.0f, 1.0f)));
    // A plain pointer is enough here because the list already holds the reference.
    cindel::CEmitterInstance* emitter = m_emitters.back().get();
    // The emitter is in the list and under the parent before its record is read, so one whose
    // record fails stays in both.
    if (m_parent) m_parent->addChild(emitter);
    emitter->createRenderData();
    if (!emitter->deserialize(in, factory)) {
      // A record refused before its shape leaves the shape new emitters have.
      if (!emitter->getShapePtr()) emitter->setDefaultShape();
      // Leaves before setVisible(true), and the remaining records are not read. The caller decides
      // what becomes of the partly filled effect; CEffectsManager::Import throws it away.
      return false;
    }
    emitter->setVisible(true);
  }
  return true;
}

void CPSEffect::RemoveEmitter(const cindel::CEmitterInstance* emitter) {
  // Compares addresses only, so a null pointer or an emitter of another effect is simply not
  // found.
  const auto found = std::find_if(m_emitters.begin(), m_emitters.end(),
                                  [emitter](const cindel::CEmitterInstancePtr& own) { return own.get() == emitter; });
  if (found == m_emitters.end()) return;
  (*found)->remove();
  // Comes after remove(), because erasing drops the list's reference, which may be the last one.
  // The caller's pointer may be dangling from here on.
  m_emitters.erase(found);
}
