// The effects of the fixture project: emitters that set every value the
// effects files store, so that a round trip through a file shows each one.
#pragma once

#include <memory>
#include <string>

#include "ParticlesSystem/CPSEffect.h"
#include "ParticlesSystem/EmitterShape.h"
#include "emitterTestSupport.h"

namespace effects_fixture_project {

using orvane::core::vector3df;

// An effect with one emitter of every shape, every field kind, every track,
// two sounds and set values, so that a round trip shows every field.
inline std::unique_ptr<CPSEffect> RichEffect(const char* name, int firstShape) {
  auto effect = std::make_unique<CPSEffect>(wxString(name));
  // Each pass builds one complete emitter. Values that use i differ from one emitter to the next,
  // and the rest are the same in all five.
  for (int i = 0; i < 5; ++i) {
    cindel::CEmitterInstancePtr emitter = emitter_test_support::MakeEditorEmitter();
    // Five consecutive values modulo 5 give each shape once, in an order that firstShape rotates:
    // 3 gives kinds 3, 4, 0, 1, 2, so disc, cylinder, point, box, sphere. A negative start can
    // give a negative remainder, which lands in the default case.
    const int kind = (firstShape + i) % 5;
    // The x runs 0, 0.5, 1, 1.5, 2 over the emitters, which tells their shapes apart. The box
    // takes fixed corners and ignores it.
    const vector3df centre(0.5f * static_cast<float>(i), 1.0f, 2.0f);
    cindel::IEmitterShapePtr shape;
    switch (kind) {
      case 0:
        shape = new cindel::CEmitter_Point(centre);
        break;
      case 1:
        shape = new cindel::CEmitter_Box(orvane::core::aabbox3df(vector3df(-1, -2, -3), vector3df(1, 2, 3)));
        break;
      case 2:
        shape = new cindel::CEmitter_Sphere(centre);
        break;
      case 3:
        shape = new cindel::CEmitter_Disc(centre);
        break;
      default:
        shape = new cindel::CEmitter_Cylinder(centre);
        break;
    }
    emitter->setShape(shape);
    // The index keeps names distinct within the effect: "Fire" gives "Fire0" to "Fire4".
    emitter->setName((std::string(name) + std::to_string(i)).c_str());
    emitter->setDirection(vector3df(0.25f, -0.5f, 1.5f));
    emitter->setSpeedVariation(7);
    emitter->setMinParticlesPerSecond(3);
    emitter->setMaxParticlesPerSecond(9);
    // The two ends of each range differ, so a file that swapped minimum and maximum would not
    // compare equal.
    emitter->setSysMinLifeTime(1000);
    emitter->setSysMaxLifeTime(2000);
    emitter->setRestartTimeMin(300);
    emitter->setRestartTimeMax(400);
    emitter->setStartDelay(50);
    emitter->setMaxAngleDegXY(10);
    emitter->setMaxAngleDegYZ(20);
    emitter->setMaxAngleDegXZ(30);
    emitter->setGenerateInterpPos(true);
    emitter->ParticlesType = i;
    emitter->setAxisAlignment(2);
    emitter->setParticleWidth(2.5f);
    emitter->setParticleHeight(0.75f);
    emitter->setInitialRotationZ(45.0f);
    emitter->setMinStartColor(orvane::video::SColor(10, 20, 30, 40));
    emitter->setMaxStartColor(orvane::video::SColor(250, 240, 230, 220));
    emitter->setMinLifeTime(500);
    emitter->setMaxLifeTime(900);
    emitter->setInitialRotMin(-15);
    emitter->setInitialRotMax(15);
    emitter->setTextureCoordinatesSets(2);
    // Index 1 is the second of the two sets asked for just above.
    emitter->setAnimationRegion(1, orvane::core::rectf(0.5f, 0.5f, 1.0f, 1.0f));
    emitter->setTextureAnimationTiles(4, 2);
    // On for emitters 0, 2 and 4, off for 1 and 3. The tiles and the length are set either way, so
    // both states are stored with values beside them.
    emitter->setHasTextureAnimation(i % 2 == 0);
    emitter->setTextureAnimationLength(800);
    emitter->addSound({"whoosh", true, 12, 100, 200, -1});
    emitter->addSound({"crackle", false, 5, 0, 50, -1});
    emitter->createColorAnim()->setNumKeyFrames(2);
    // Only key 1 is given values; key 0 stays as setNumKeyFrames left it.
    emitter->getColorAnim()->setKeyFrame(1, 0.5f, 10, 20, 30, 40);
    emitter->createSizeAnim()->setNumKeyFrames(1);
    emitter->getSizeAnim()->setKeyFrame(0, 0.25f, 2.0f, 3.0f);
    emitter->setAnchorBottomMiddle(true);
    emitter->createDirAnim()->setNumKeyFrames(1);
    emitter->getDirAnim()->setKeyFrame(0, 0.75f, 0.0f, 1.0f, 0.0f);
    // Creating a field and adding it are separate calls. The flags alternate, so two neighbours
    // stored in the wrong order would show.
    emitter->addForceField(emitter->createAttraction(vector3df(1, 2, 3), 4.0f, false, true, false, true));
    emitter->addForceField(emitter->createGravity(vector3df(0, 0, -9.0f), 0.25f, 0.75f));
    emitter->addForceField(emitter->createRotation(vector3df(1, 2, 3), vector3df(4, 5, 6), vector3df(7, 8, 9), 0, 1));
    emitter->addForceField(emitter->createSpin(10, 20, 0.5f, 1.0f));
    // Unlike the three tracks, the influences are not created here, so the emitter must come with
    // them.
    emitter->getCSInfluences()->setLocalWeight(1, 0, 0.5f);
    effect->AddEmitter(emitter);
  }
  return effect;
}

// The fixture's effects with the values of keys 0 and 1 of the colour, size
// and direction tracks zero, as the checked-in project file holds them.
inline std::unique_ptr<CPSEffect> ProjectEffect(const char* name, int firstShape) {
  std::unique_ptr<CPSEffect> effect = RichEffect(name, firstShape);
  for (const cindel::CEmitterInstancePtr& emitter : effect->GetEmitters()) {
    // Colour has two keys and both are cleared; size and direction have one, so the count checks
    // below skip key 1 for them.
    for (int32_t key = 0; key < 2; ++key) {
      float time = 0.0f;
      // Four slots fit the colour, the widest track; what is read into them is dropped.
      float unused[4] = {};
      if (cindel::CPSAnim_Color* colours = emitter->getColorAnim();
          colours && key < colours->getNumKeyFrames()) {
        // The key is read first because setKeyFrame also writes the time: colour key 1 keeps 0.5
        // while 10, 20, 30, 40 become zero.
        colours->getKeyFrame(key, time, unused[0], unused[1], unused[2], unused[3]);
        colours->setKeyFrame(key, time, 0.0f, 0.0f, 0.0f, 0.0f);
      }
      if (cindel::CPSAnim_Size* sizes = emitter->getSizeAnim(); sizes && key < sizes->getNumKeyFrames()) {
        sizes->getKeyFrame(key, time, unused[0], unused[1]);
        sizes->setKeyFrame(key, time, 0.0f, 0.0f);
      }
      if (cindel::CPSAnim_Dir* directions = emitter->getDirAnim();
          directions && key < directions->getNumKeyFrames()) {
        directions->getKeyFrame(key, time, unused[0], unused[1], unused[2]);
        directions->setKeyFrame(key, time, 0.0f, 0.0f, 0.0f);
      }
    }
  }
  return effect;
}

}  // namespace effects_fixture_project
