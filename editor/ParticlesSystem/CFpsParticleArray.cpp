// The particle pool: adding, removing and clearing records.
#include "ParticlesSystem/CFpsParticleArray.h"

#include <string>

#include "Memory/Memory.h"
#include "Orvane/CustomColladaFactory.h"
#include "ParticlesSystem/EmitterView.h"

namespace cindel {

namespace {
// Takes the particle's mesh node out of its emitter's node. The record's own pointer stays set, so
// the node object lives on for as long as a record still refers to it.
void DetachMeshNode(SParticle& particle) {
  if (!particle.meshNode || !particle.emitter) return;
  if (orvane::scene::ISceneNode* node = particle.emitter->getEmitterNode()) node->removeChild(particle.meshNode.get());
}
}  // namespace

CFpsParticleArray::CFpsParticleArray() = default;

CFpsParticleArray::~CFpsParticleArray() {
  clear();
  delete[] m_items;
}

// Const because the const operator[] can also be the first use; m_items is mutable for that
// reason.
SParticle* CFpsParticleArray::Allocate() const {
  m_items = EDITOR_NEW SParticle[kCapacity];
  return m_items;
}

SParticle* CFpsParticleArray::add() {
  if (m_count >= kCapacity) return nullptr;
  // With 3 live records this hands out slot 3 and the count becomes 4.
  SParticle& particle = Items()[m_count++];
  if (particle.type == EPT_MESH && particle.emitter) {
    const std::string file = particle.emitter->getMeshFile();
    if (!file.empty()) {
      boost::intrusive_ptr<orvane::scene::ISceneNode> node(LoadColladaScene(file.c_str()).get());
      particle.meshNode = node;
      orvane::scene::ISceneNode* owner = particle.emitter->getEmitterNode();
      if (node && owner) owner->addChild(node.get());
    }
  }
  return &particle;
}

void CFpsParticleArray::remove(int index) {
  if (index < 0 || index >= m_count) return;
  SParticle& particle = m_items[index];
  if (particle.type == EPT_MESH) DetachMeshNode(particle);
  // With 5 live records, remove(1) copies record 4 into slot 1 and leaves 4 alive, so a loop that
  // removes as it walks forward must visit the same index again.
  particle = m_items[m_count - 1];
  --m_count;
}

void CFpsParticleArray::clear() {
  // Tests the pointer itself: going through Items() would allocate the records of a pool that was
  // never used.
  if (m_items != nullptr && m_items[0].type == EPT_MESH) {
    for (int i = 0; i < m_count; ++i) DetachMeshNode(m_items[i]);
  }
  // The records are not reset; add() still finds their old type and emitter.
  m_count = 0;
}

}  // namespace cindel
