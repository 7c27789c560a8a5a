// The emitters the emitter benchmarks share: 20 emitters side by side, each
// with colour, size and direction tracks of five keys, a gravity and a spin
// field, and its pool full of 500 particles that outlive any run.
#pragma once

#include <vector>

#include "ParticlesSystem/EmitterInstance.h"
#include "orvane/scene/ISceneNode.h"

namespace emitter_bench {

constexpr int kEmitters = 20;
constexpr int kParticlesEach = 500;

inline cindel::CEmitterInstancePtr MakeFullEmitter(orvane::scene::ISceneNode& parent, int index) {
  using orvane::core::vector3df;
  const cindel::CEmitterInstancePtr emitter(new cindel::CEmitterInstance(
      true, -1, vector3df(12.0f * static_cast<float>(index % 5), 0.0f, 10.0f * static_cast<float>(index / 5)),
      vector3df(0.0f, 0.0f, 0.0f), vector3df(1.0f, 1.0f, 1.0f)));
  parent.addChild(emitter.get());
  emitter->setShape(cindel::IEmitterShapePtr(
      new cindel::CEmitter_Box(orvane::core::aabbox3df(-5.0f, 0.0f, -4.0f, 5.0f, 0.0f, 4.0f))));
  emitter->setMinLifeTime(100000000);
  emitter->setMaxLifeTime(100000000);
  emitter->setMinParticlesPerSecond(kParticlesEach);
  emitter->setMaxParticlesPerSecond(kParticlesEach);
  cindel::CPSAnim_Color* colours = emitter->createColorAnim();
  cindel::CPSAnim_Size* sizes = emitter->createSizeAnim();
  cindel::CPSAnim_Dir* directions = emitter->createDirAnim();
  colours->setNumKeyFrames(5);
  sizes->setNumKeyFrames(5);
  directions->setNumKeyFrames(5);
  for (int key = 0; key < 5; ++key) {
    const float time = 0.25f * static_cast<float>(key);
    colours->setKeyFrame(key, time, 50.0f * static_cast<float>(key), 255.0f, 10.0f, 255.0f);
    sizes->setKeyFrame(key, time, 0.2f + 0.05f * static_cast<float>(key), 0.3f);
    directions->setKeyFrame(key, time, 0.00001f, 0.0f, 0.000005f * static_cast<float>(key));
  }
  emitter->addForceField(emitter->createGravity(vector3df(0.0f, 0.0f, -0.00001f), 0.0f, 1.0f));
  emitter->addForceField(emitter->createSpin(0, 360, 0.0f, 1.0f));
  // The first step emits one at once, the second the other 499.
  emitter->onAnimate(1.0f);
  emitter->onAnimate(1000.0f);
  return emitter;
}

inline std::vector<cindel::CEmitterInstancePtr> MakeFullEmitters(orvane::scene::ISceneNode& parent) {
  std::vector<cindel::CEmitterInstancePtr> emitters;
  for (int i = 0; i < kEmitters; ++i) emitters.push_back(MakeFullEmitter(parent, i));
  return emitters;
}

}  // namespace emitter_bench
