// An emitter as the editor makes one: a default box shape at the origin,
// unturned and unscaled.
#pragma once

#include "ParticlesSystem/EmitterInstance.h"

namespace emitter_test_support {

inline cindel::CEmitterInstancePtr MakeEditorEmitter() {
  const orvane::core::vector3df zero(0, 0, 0);
  return cindel::CEmitterInstancePtr(
      new cindel::CEmitterInstance(true, -1, zero, zero, orvane::core::vector3df(1, 1, 1)));
}

}  // namespace emitter_test_support
