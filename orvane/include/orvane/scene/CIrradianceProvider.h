// The irradiance at a point, as the global-illumination database answers it
// for shaders; and the global-illumination source the driver asks for a
// box's parameters. The provider answers from the irradiance volume set
// installed in it, zeros without one; no source exists unless one is
// installed.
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

class CIrradianceVolumeSet;

// Seven colours of four floats ("irradiance_car" to "irradiance_cc"), then the
// specular direction and intensity.
struct SIrradiance {
  f32 Colors[7][4] = {};
  f32 SpecularDirection[3] = {};
  f32 SpecularIntensity[3] = {};
};

class CIrradianceProvider : public IReferenceCounted {
 public:
  explicit CIrradianceProvider(IDevice* device);
  ~CIrradianceProvider() override;
  // The shader constants of the installed set's irradiance at the point;
  // zeros without a set.
  void getIrradiance(const core::vector3df& point, SIrradiance& out) const;
  // Null takes the set away.
  void setVolumeSet(CIrradianceVolumeSet* volumes);
  CIrradianceVolumeSet* getVolumeSet() const { return mVolumes.get(); }
  IDevice* getDevice() const { return mDevice; }

 private:
  IDevice* mDevice;
  boost::intrusive_ptr<CIrradianceVolumeSet> mVolumes;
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
