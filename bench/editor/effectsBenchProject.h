// The effects the effects-file benchmarks share: 200 effects of 5 emitters,
// each emitter with a mesh path shared by all, two tracks, two fields and a
// sound.
#pragma once

#include <string>

#include "ParticlesSystem/EmitterInstance.h"

namespace effects_bench {

constexpr int kEffects = 200;
constexpr int kEmittersEach = 5;

// An emitter with a mesh path shared by all, two tracks, two fields and a sound.
inline cindel::CEmitterInstancePtr MakeEmitter(int effect, int index) {
  using orvane::core::vector3df;
  const vector3df zero(0.0f, 0.0f, 0.0f);
  cindel::CEmitterInstancePtr emitter(new cindel::CEmitterInstance(true, -1, zero, zero, vector3df(1, 1, 1)));
  emitter->setName(("e" + std::to_string(effect) + "_" + std::to_string(index)).c_str());
  emitter->ParticlesType = 6;
  emitter->setMeshFile("meshes/spark.bdae");
  emitter->setTextureCoordinatesSets(4);
  cindel::CPSAnim_Color* colours = emitter->createColorAnim();
  colours->setNumKeyFrames(5);
  cindel::CPSAnim_Size* sizes = emitter->createSizeAnim();
  sizes->setNumKeyFrames(5);
  emitter->addForceField(emitter->createGravity(vector3df(0.0f, 0.0f, -0.5f), 0.0f, 1.0f));
  emitter->addForceField(emitter->createSpin(0, 360, 0.0f, 1.0f));
  emitter->addSound({"whoosh", true, 10, 0, 0, -1});
  return emitter;
}

}  // namespace effects_bench
