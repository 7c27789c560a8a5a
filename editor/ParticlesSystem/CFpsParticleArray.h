// An emitter's pool of 500 particle records, allocated once, when first
// used (an effects file holds many emitters that never run); the first
// count of them are alive.
#pragma once

#include "ParticlesSystem/Particle.h"

namespace cindel {

class CFpsParticleArray {
 public:
  static constexpr int kCapacity = 500;

  CFpsParticleArray();
  // Clears, then frees the records (each releases its mesh node).
  ~CFpsParticleArray();
  CFpsParticleArray(const CFpsParticleArray&) = delete;
  CFpsParticleArray& operator=(const CFpsParticleArray&) = delete;

  int getCount() const { return m_count; }
  int getFreeCount() const { return kCapacity - m_count; }
  SParticle& operator[](int index) { return Items()[index]; }
  const SParticle& operator[](int index) const { return Items()[index]; }

  // The next free record, its old contents kept for the emission to fill.
  // A slot that last held a mesh particle gets a new node from its
  // emitter's "MeshFile". Null when the pool is full.
  SParticle* add();
  // Moves the last live record into the slot (order is not kept), detaching
  // a mesh particle's node first. An index outside the live records does
  // nothing.
  void remove(int index);
  void clear();

 private:
  SParticle* Items() const { return m_items != nullptr ? m_items : Allocate(); }
  SParticle* Allocate() const;

  mutable SParticle* m_items = nullptr;
  int m_count = 0;
};

}  // namespace cindel
