// The irradiance at a point, as the global-illumination database answers it
// for shaders; and the global-illumination source the driver asks for a
// box's parameters. This build has no global-illumination data: the provider
// answers zeros and no source exists unless one is installed.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane {
class IDevice;
}

namespace orvane::scene {

// Seven colours of four floats ("irradiance_car" to "irradiance_cc"), then the
// specular direction and intensity.
struct SIrradiance {
  f32 Colors[7][4] = {};
  f32 SpecularDirection[3] = {};
  f32 SpecularIntensity[3] = {};
};

class CIrradianceProvider : public IReferenceCounted {
 public:
  explicit CIrradianceProvider(IDevice* device) : mDevice(device) {}
  // Zeros: no irradiance volume is loaded in this build.
  void getIrradiance(const core::vector3df& point, SIrradiance& out) const {
    (void)point;
    out = SIrradiance{};
  }
  IDevice* getDevice() const { return mDevice; }

 private:
  IDevice* mDevice;
};

// What global illumination gives a box: basis colours and one hot spot.
struct SGlobalIlluminationParameters {
  f32 BasisColors[3][4] = {};
  core::vector3df HotspotPosition;
  f32 HotspotColor[4] = {};
};

class IGlobalIlluminationSource : public IReferenceCounted {
 public:
  virtual void getParameters(const core::aabbox3df& box, SGlobalIlluminationParameters& out) = 0;
};

}  // namespace orvane::scene
