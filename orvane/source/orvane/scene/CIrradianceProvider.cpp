// The irradiance provider: the installed volume set's irradiance as shader
// constants, zeros without a set.
#include "orvane/scene/CIrradianceProvider.h"

#include "orvane/scene/CIrradianceVolumeSet.h"

namespace orvane::scene {

CIrradianceProvider::CIrradianceProvider(IDevice* device) : mDevice(device) {}

CIrradianceProvider::~CIrradianceProvider() = default;

void CIrradianceProvider::getIrradiance(const core::vector3df& point, SIrradiance& out) const {
  out = SIrradiance{};
  if (mVolumes) evaluateIrradiance(*mVolumes, point).getShaderConstants(out);
}

void CIrradianceProvider::setVolumeSet(CIrradianceVolumeSet* volumes) { mVolumes = volumes; }

}  // namespace orvane::scene
