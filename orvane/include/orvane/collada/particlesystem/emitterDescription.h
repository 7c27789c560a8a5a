// An emitter description of a collada archive (a particle-system library
// entry) copied into a particle system's numbered parameters, and the
// seeding of the system's generator from it.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "resAccess.h"

namespace orvane::collada::ps {

class CColladaParticleSystem;

struct SEmitterDescription {
  static constexpr u32 kName = 0;
  static constexpr u32 kNodeName = 8;
  static constexpr u32 kSeed = 60;
  static constexpr u32 kShapeKind = 64;
  static constexpr u32 kShapeValues = 68;  // self-relative reference, three floats
  static constexpr u32 kSystemType = 100;
  static constexpr u32 kSystemTypeData = 104;  // self-relative reference
  static constexpr u32 kText = 368;            // pointer to a text (parameter 39)
  static constexpr u32 kBatchingFlag = 376;
  static constexpr u32 kSize = 456;
};

// Copies every field of the description that the system has a parameter
// for. References are followed through the view: one that leads outside it
// leaves the parameters it fills at their defaults, with a warning naming
// the emitter. False when the description itself lies outside the view.
bool copyEmitterDescription(CColladaParticleSystem& system, const res::view& view, const u8* description);

// Stores the seed in the system (0 stays 0) and seeds its generator: a seed
// of 0 takes one more than the next rand() instead.
void seedParticleSystem(CColladaParticleSystem& system, u32 seed);

}  // namespace orvane::collada::ps
