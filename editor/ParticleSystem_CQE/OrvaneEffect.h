// An effect loaded from an engine effect file. The engine has no particle
// system yet, so no such file can be loaded: Create says so and answers null.
#pragma once

#include "ParticlesSystem/EffectInterface.h"

namespace orvane::video {
class IVideoDriver;
}
namespace orvane::collada {
class CColladaFactory;
}

class COrvaneEffect {
 public:
  // Null, with a log line naming the file: engine effect files cannot be
  // loaded yet.
  static IEffectInterface* Create(const char* fileName, orvane::video::IVideoDriver* driver,
                                  orvane::collada::CColladaFactory* factory);
};
